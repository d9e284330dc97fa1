#pragma once

#include <string>

namespace sys {

// A lock on a file that lasts as long as the process: one process holds it
// at a time, and the system lets it go at the process's end, a crash or a
// kill included, so nothing stale is ever left to clear. The file is made
// when missing and never removed (another process may be about to take it).
// Taken once per process and path: a second take in the same process finds
// it held. A process done with what the lock guards may let it go earlier.
enum class ProcessLockResult { Taken, HeldElsewhere, Failed };

struct ProcessLock {
    ProcessLockResult result = ProcessLockResult::Failed;
    int error = 0; // errno of a failure
    int fd = -1;   // the descriptor holding a taken lock
};

ProcessLock LockForProcessLife(const std::string& path);
// Lets a taken lock go at once; nothing for any other.
void LetGo(ProcessLock& lock);

} // namespace sys
