/*
 * Stages a write in a locked temporary beside its target, then publishes it by rename or hard link
 * and syncs the folder. A separate sweep removes temporaries whose writers died. The sweep relies
 * on the lock Create takes: a temporary whose lock it can take has no live writer. Create must
 * come before Commit, and Commit or Discard ends the temporary; the destructor discards whatever
 * is left. ReplacementRefused and ReplacementMode let a caller check the target and copy its mode
 * before staging anything.
 */
#include "platform/sys/StagedFile.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sys {

namespace {

// Removes a file without losing the errno of the failure that made it go.
void RemoveKeepingErrno(const std::string& path) {
    const int error = errno;
    unlink(path.c_str());
    errno = error;
}

} // namespace

std::string FolderOfPath(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    // "dir/f.txt" gives "dir/", and "f.txt" gives "", which callers read as the current folder.
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool SyncFolder(const std::string& folder) {
    // O_DIRECTORY makes a path that is not a folder fail instead of syncing a file.
    const int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = fsync(fd) == 0;
    // errno is saved before close, because close could overwrite the fsync failure.
    const int error = errno;
    close(fd);
    errno = error;
    return synced;
}

bool StagedFile::Create(const std::string& target, mode_t mode) {
    // Dropping any earlier temporary means one object stages at most one file.
    Discard();
    const std::string folder = FolderOfPath(target);
    // Target "dir/f.txt" gives "dir/.f.txt.omnar-tmp-XXXXXX"; mkostemp fills in the Xs and creates
    // the file exclusively.
    std::string path = folder + TemporaryPrefix(target.substr(folder.size())) + "XXXXXX";
    const int fd = mkostemp(path.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    // mkostemp creates the file as 0600, so the requested mode is applied here. If this or the
    // lock fails, the fresh file is removed.
    if (fchmod(fd, mode) != 0 || flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        close(fd);
        errno = error;
        RemoveKeepingErrno(path);
        return false;
    }
    mFd = fd;
    mPath = std::move(path);
    mTarget = target;
    return true;
}

bool StagedFile::Commit(CommitMode mode) {
    // Cleared first, so a refusal from an earlier Commit never leaks into this one. With no open
    // temporary, the result is false and errno is left untouched.
    mTargetRefused = false;
    if (mFd < 0)
        return false;
    bool written = fsync(mFd) == 0;
    int error = errno;
    // A close failure counts only when fsync succeeded, so errno reports the first failure.
    if (close(mFd) != 0 && written) {
        written = false;
        error = errno;
    }
    mFd = -1;
    // Emptying mPath before publishing means a later Discard cannot unlink anything.
    const std::string temporary = std::move(mPath);
    mPath.clear();
    errno = error;
    if (!written) {
        RemoveKeepingErrno(temporary);
        return false;
    }
    // rename swaps the target atomically. link fails with EEXIST when the target exists, which is
    // how kKeepExisting avoids overwriting.
    if (mode == kReplace ? rename(temporary.c_str(), mTarget.c_str()) != 0
                         : link(temporary.c_str(), mTarget.c_str()) != 0) {
        // Any error other than lack of space, quota or I/O is taken as the target refusing.
        mTargetRefused = errno != ENOSPC && errno != EDQUOT && errno != EIO;
        RemoveKeepingErrno(temporary);
        return false;
    }
    // After link, both names point to the same file, so removing the temporary name leaves only
    // the target.
    if (mode == kKeepExisting)
        RemoveKeepingErrno(temporary);
    // The commit succeeds only if the folder sync does, so the new name survives a power cut.
    return SyncFolder(FolderOfPath(mTarget));
}

void StagedFile::Discard() {
    // With nothing staged, Discard does nothing, so repeated calls and the destructor are
    // harmless.
    if (mFd < 0 && mPath.empty())
        return;
    const int error = errno;
    if (mFd >= 0)
        close(mFd);
    mFd = -1;
    if (!mPath.empty())
        unlink(mPath.c_str());
    mPath.clear();
    errno = error;
}

namespace {

// The name of the file a temporary of this shape stages: '.', the name,
// ".omnar-tmp-" and the six letters or digits mkostemp fills in; empty for
// any other name, which may be the user's own.
std::string_view StagedNameOf(std::string_view temporary) {
    constexpr std::string_view kMarker = ".omnar-tmp-";
    constexpr std::size_t kSuffix = 6;
    // The minimum length leaves room for the dot, at least one character of name, the marker and
    // the suffix.
    if (temporary.size() < 2 + kMarker.size() + kSuffix || temporary[0] != '.')
        return {};
    const std::string_view suffix = temporary.substr(temporary.size() - kSuffix);
    const std::size_t marker = temporary.size() - kSuffix - kMarker.size();
    if (temporary.substr(marker, kMarker.size()) != kMarker ||
        !std::all_of(suffix.begin(), suffix.end(),
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }))
        return {};
    // For ".f.txt.omnar-tmp-a1B2c3" (23 characters), marker is 23-6-11=6, giving substr(1,5) =
    // "f.txt".
    return temporary.substr(1, marker - 1);
}

void RemoveAbandoned(const std::string& folder,
                     const std::function<bool(std::string_view name)>& staged) {
    DIR* listing = opendir(folder.empty() ? "." : folder.c_str());
    if (!listing)
        return;
    const int at = dirfd(listing);
    while (const dirent* item = readdir(listing)) {
        const std::string_view name = StagedNameOf(item->d_name);
        if (name.empty() || !staged(name))
            continue;
        // A link is never followed, nor removed: no write makes one.
        const int fd = openat(at, item->d_name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0)
            continue;
        // Only what this user's writes can have left: a regular file of
        // theirs whose writer is gone (its lock free).
        struct stat status {};
        // The lock is taken only when no writer holds it; close releases it after the unlink.
        if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == geteuid() &&
            flock(fd, LOCK_EX | LOCK_NB) == 0)
            unlinkat(at, item->d_name, 0);
        close(fd);
    }
    closedir(listing);
}

} // namespace

void RemoveAbandonedTemporaries(const std::string& folder, bool (*staged)(std::string_view name)) {
    RemoveAbandoned(folder, staged);
}

void RemoveAbandonedTemporariesOf(const std::string& target) {
    const std::string folder = FolderOfPath(target);
    const std::string name = target.substr(folder.size());
    RemoveAbandoned(folder, [&name](std::string_view staged) { return staged == name; });
}

bool ReplacementRefused(const std::string& target) {
    // A link or a special file is replaced by the rename whatever it is.
    struct stat entry {};
    if (lstat(target.c_str(), &entry) != 0 || !S_ISREG(entry.st_mode))
        return false;
    bool refused = false;
    // An immutable or append-only flag refuses the rename even though the folder accepts new
    // files.
    if (const int fd = open(target.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        fd >= 0) {
        int flags = 0;
        refused = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 &&
                  (flags & (FS_IMMUTABLE_FL | FS_APPEND_FL)) != 0;
        close(fd);
    }
    const std::string folder = FolderOfPath(target);
    struct stat parent {};
    const uid_t me = geteuid();
    // In a sticky folder, only the file's owner, the folder's owner or root may replace an entry.
    refused =
        refused || (me != 0 && stat(folder.empty() ? "." : folder.c_str(), &parent) == 0 &&
                    (parent.st_mode & S_ISVTX) != 0 && entry.st_uid != me && parent.st_uid != me);
    if (refused)
        errno = EPERM;
    return refused;
}

mode_t ReplacementMode(const std::string& target, mode_t fallback) {
    struct stat existing {};
    return stat(target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)
               ? existing.st_mode & 07777
               : fallback;
}

} // namespace sys
