#include "tests/support/OwnWrites.h"

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <fcntl.h>
#include <sys/fanotify.h>
#include <unistd.h>

namespace omnar::test {

namespace {

// A change to a name in a watched folder, whatever made it; a folder's own
// state is not looked at.
constexpr std::uint64_t kChanges = FAN_MODIFY | FAN_ATTRIB | FAN_CREATE | FAN_DELETE |
                                   FAN_MOVED_FROM | FAN_MOVED_TO | FAN_ONDIR | FAN_EVENT_ON_CHILD;

std::string Cause(const std::string& what, int error) {
    return what + ": " + std::strerror(error);
}

// A folder as the kernel names it in an event: its handle's type and bytes.
std::string HandleKey(int type, const unsigned char* bytes, std::size_t size) {
    std::string key(reinterpret_cast<const char*>(&type), sizeof type);
    key.append(reinterpret_cast<const char*>(bytes), size);
    return key;
}

// The kernel aligns events to 4 bytes only, less than its structs ask:
// they are copied out, never read in place.
template <typename T>
T At(const char* where) {
    T value;
    std::memcpy(&value, where, sizeof value);
    return value;
}

} // namespace

OwnWrites::OwnWrites(const std::vector<std::string>& folders) {
    // Reporting by folder and name is what a user without privileges may ask
    // for, and it still gives the writer's pid when it is this process.
    mFd = fanotify_init(FAN_CLASS_NOTIF | FAN_REPORT_DFID_NAME | FAN_NONBLOCK | FAN_CLOEXEC,
                        O_RDONLY);
    if (mFd < 0) {
        mUnknown = Cause("the kernel reports no file events here (fanotify)", errno);
        return;
    }
    for (const std::string& folder : folders)
        Watch(folder);
}

OwnWrites::~OwnWrites() {
    if (mFd >= 0)
        close(mFd);
}

void OwnWrites::Watch(const std::string& folder) {
    alignas(file_handle) unsigned char buffer[sizeof(file_handle) + MAX_HANDLE_SZ];
    auto* handle = reinterpret_cast<file_handle*>(buffer);
    handle->handle_bytes = MAX_HANDLE_SZ;
    int mount = 0;
    if (name_to_handle_at(AT_FDCWD, folder.c_str(), handle, &mount, 0) != 0 ||
        fanotify_mark(mFd, FAN_MARK_ADD | FAN_MARK_ONLYDIR, kChanges, AT_FDCWD, folder.c_str()) !=
            0) {
        // A folder gone since it was listed has nothing left to change; one
        // this user cannot read is not listed either.
        if (errno != ENOENT && errno != ENOTDIR && errno != EACCES && mUnknown.empty())
            mUnknown = Cause("cannot watch " + folder, errno);
        return;
    }
    mFolderByHandle[HandleKey(handle->handle_type, handle->f_handle, handle->handle_bytes)] =
        folder;
}

void OwnWrites::Read() {
    if (mFd < 0)
        return;
    alignas(fanotify_event_metadata) char buffer[64 * 1024];
    for (;;) {
        const ssize_t length = read(mFd, buffer, sizeof buffer);
        if (length < 0 && errno == EINTR)
            continue;
        if (length < 0 && errno == EAGAIN)
            return;
        if (length <= 0) {
            if (mUnknown.empty())
                mUnknown = Cause("the file events could not be read", length < 0 ? errno : EIO);
            return;
        }
        for (ssize_t at = 0; at + ssize_t(sizeof(fanotify_event_metadata)) <= length;) {
            const auto event = At<fanotify_event_metadata>(buffer + at);
            if (event.event_len < sizeof event || at + ssize_t(event.event_len) > length)
                break;
            if (event.mask & FAN_Q_OVERFLOW && mUnknown.empty())
                mUnknown = "more files changed than the kernel's queue of file events holds";
            if (event.pid == getpid())
                TakeNames(buffer + at + event.metadata_len, buffer + at + event.event_len);
            at += event.event_len;
        }
    }
}

void OwnWrites::TakeNames(const char* info, const char* end) {
    while (info + sizeof(fanotify_event_info_header) <= end) {
        const auto header = At<fanotify_event_info_header>(info);
        if (header.len == 0)
            return;
        const char* handleAt = info + offsetof(fanotify_event_info_fid, handle);
        if (header.info_type == FAN_EVENT_INFO_TYPE_DFID_NAME &&
            handleAt + sizeof(file_handle) <= end) {
            const auto handle = At<file_handle>(handleAt);
            const auto* bytes =
                reinterpret_cast<const unsigned char*>(handleAt + sizeof(file_handle));
            const auto folder =
                mFolderByHandle.find(HandleKey(handle.handle_type, bytes, handle.handle_bytes));
            const char* name = reinterpret_cast<const char*>(bytes + handle.handle_bytes);
            if (folder != mFolderByHandle.end())
                mWritten.insert(folder->second + "/" + name);
        }
        info += header.len;
    }
}

bool OwnWrites::Wrote(const std::string& path) const {
    for (const std::string& written : mWritten)
        if (path == written || (path.starts_with(written) && path[written.size()] == '/'))
            return true;
    return false;
}

} // namespace omnar::test
