#include "platform/sys/ProcessLock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace sys {

ProcessLock LockForProcessLife(const std::string& path) {
    // Closed at an exec: a program the editor starts never keeps the lock.
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return {ProcessLockResult::Failed, errno};
    while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        if (error == EINTR)
            continue;
        close(fd);
        return {error == EWOULDBLOCK ? ProcessLockResult::HeldElsewhere : ProcessLockResult::Failed,
                error};
    }
    // The descriptor stays open, and the lock held, until the process ends.
    return {ProcessLockResult::Taken, 0, fd};
}

void LetGo(ProcessLock& lock) {
    if (lock.result != ProcessLockResult::Taken)
        return;
    close(lock.fd);
    lock = {};
}

} // namespace sys
