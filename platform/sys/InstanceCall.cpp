#include "platform/sys/InstanceCall.h"

#include <glib-unix.h>
#include <glib.h>

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <utility>

namespace sys {

namespace {

bool SocketAddress(const std::string& path, sockaddr_un& address) {
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof address.sun_path) {
        errno = ENAMETOOLONG;
        return false;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

struct Listener {
    int fd;
    std::function<void()> onCall;
};

gboolean TakeCalls(gint fd, GIOCondition, gpointer data) {
    const auto* listener = static_cast<const Listener*>(data);
    bool called = false;
    // Every call waiting is taken; they all ask the same.
    for (int caller; (caller = accept4(fd, nullptr, nullptr, SOCK_CLOEXEC)) >= 0;) {
        close(caller);
        called = true;
    }
    if (called && listener->onCall)
        listener->onCall();
    return G_SOURCE_CONTINUE;
}

} // namespace

bool ListenForCalls(const std::string& path, std::function<void()> onCall) {
    sockaddr_un address;
    if (!SocketAddress(path, address))
        return false;
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    // A socket file of an earlier run that ended without removing it.
    unlink(path.c_str());
    if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        listen(fd, 4) != 0) {
        const int error = errno;
        close(fd);
        errno = error;
        return false;
    }
    // Kept with the socket until the process ends.
    auto* listener = new Listener{fd, std::move(onCall)};
    g_unix_fd_add(fd, G_IO_IN, &TakeCalls, listener);
    return true;
}

bool CallRunningInstance(const std::string& path) {
    sockaddr_un address;
    if (!SocketAddress(path, address))
        return false;
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const bool taken =
        connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return taken;
}

} // namespace sys
