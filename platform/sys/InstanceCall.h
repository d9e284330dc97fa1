#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace sys {

// A running program's line for its later starts: a socket at a path that a
// later start connects to, asking it to come forward. While the program
// starts it answers each call at once, from the moment it listens, and comes
// forward on its main loop once that runs (its start may hold it a while);
// once started, it answers when it has come forward, so a program whose main
// loop hangs answers nothing, as a stopped one does. Only the holder of the
// folder's process lock listens (ProcessLock.h), so a socket nobody answers
// on is a crash's leftover and is taken over; anything else at the path is
// left alone. Either end takes only a peer of this user's, and a call goes
// only to a socket of this user's standing at the path itself, never through
// a link.

class CallListener {
public:
    virtual ~CallListener() = default;
    // The program has started: from now on a call is answered only once the
    // main loop brought it forward.
    virtual void AnswerOnceForward() = 0;
};

// Listens at the path until the listener is destroyed, which closes the
// socket and removes its file (when the file is still its own); each call is
// answered as said above, and onCall (when given) runs on the main loop, once
// for the calls that came before it could run. Null,
// errno set, when it cannot listen: EEXIST when something other than a
// socket of this user's stands at the path, EADDRINUSE for a socket another
// program serves (all kept), ENAMETOOLONG for a path too long for a socket's
// name, or why the socket could not be made there.
std::unique_ptr<CallListener> ListenForCalls(const std::string& path, std::function<void()> onCall);

enum class CallAnswer {
    Answered,      // the running program came forward
    NobodyListens, // no socket, or one nobody serves: no program, or one ending
    NoAnswer,      // a program listens but did not answer within the patience
};

// Calls the program listening at the path and waits up to the patience for
// its answer; never longer.
CallAnswer CallRunningInstance(const std::string& path, std::chrono::milliseconds patience);

} // namespace sys
