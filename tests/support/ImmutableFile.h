#pragma once

// The immutable flag of a file (chattr +i): the file can then be neither
// written, nor renamed over, nor removed, even by root. Setting it needs root
// and a file system that keeps the flag; tests without both skip.

#include <fcntl.h>
#include <linux/fs.h>
#include <string>
#include <sys/ioctl.h>
#include <unistd.h>
#include <utility>

namespace omnar::test {

// False when the flag could not be changed.
inline bool SetImmutableFlag(const std::string& path, bool on) {
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flags = 0;
    bool done = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    done = done && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    close(fd);
    return done;
}

// Immutable while the object lives, so the test's folder can go afterwards.
class ImmutableFile {
public:
    explicit ImmutableFile(std::string path)
        : mPath(std::move(path)), mHeld(SetImmutableFlag(mPath, true)) {}
    ~ImmutableFile() {
        if (mHeld)
            SetImmutableFlag(mPath, false);
    }
    ImmutableFile(const ImmutableFile&) = delete;
    ImmutableFile& operator=(const ImmutableFile&) = delete;

    bool Held() const { return mHeld; }

private:
    std::string mPath;
    bool mHeld;
};

} // namespace omnar::test
