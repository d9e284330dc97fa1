#pragma once

#include <functional>
#include <string>

namespace sys {

// A running program's line for its later starts: a socket at a path of its
// folder that a later start connects to, asking it to come forward. Only the
// holder of the folder's process lock listens (ProcessLock.h), so a socket
// file left by a crash is taken over; nothing else is ever said on it.

// Listens at the path from now until the process ends; each call runs
// onCall on the main loop. False, errno set, when it cannot listen (a path
// too long for a socket's name, a folder it may not write).
bool ListenForCalls(const std::string& path, std::function<void()> onCall);

// True when a program listening at the path took the call.
bool CallRunningInstance(const std::string& path);

} // namespace sys
