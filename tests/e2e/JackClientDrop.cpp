// Preloaded into the program by a test: on SIGUSR2 the JACK server drops every
// client the program has open but its watch, and runs on, as it drops a
// client whose request channel hung up. It tells those clients nothing of
// their own, as a loaded server was seen to do. The watch stays: what the
// server does to the program's clients reaches the program only through it.
//
// Each JACK client's request channel is the socket it connects to the server
// while libjack opens it; shutting that socket down is all the server needs.

#include <jack/jack.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <dlfcn.h>
#include <mutex>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int kSlots = 64;

struct Slot {
    std::atomic<jack_client_t*> client{nullptr};
    std::atomic<int> fd{-1};
};

Slot gSlots[kSlots];
std::mutex gGuard;
thread_local bool tOpening = false;
thread_local int tRequestFd = -1;

void Drop(int) {
    const int saved = errno;
    int dropped = 0;
    for (Slot& slot : gSlots) {
        const int fd = slot.fd.load();
        if (slot.client.load() && fd >= 0 && shutdown(fd, SHUT_RDWR) == 0)
            ++dropped;
    }
    char line[] = "jack-client-drop: 0 clients dropped\n";
    line[18] = static_cast<char>('0' + (dropped < 10 ? dropped : 9));
    const ssize_t ignored = write(STDERR_FILENO, line, sizeof line - 1);
    (void)ignored;
    errno = saved;
}

[[gnu::constructor]] void Install() {
    struct sigaction action = {};
    action.sa_handler = &Drop;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGUSR2, &action, nullptr);
}

template <class Function>
Function Next(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" {

int connect(int fd, const sockaddr* address, socklen_t length) {
    static const auto next = Next<int (*)(int, const sockaddr*, socklen_t)>("connect");
    const int result = next(fd, address, length);
    if (result == 0 && tOpening && tRequestFd < 0 && address->sa_family == AF_UNIX)
        tRequestFd = fd;
    return result;
}

jack_client_t* jack_client_open(const char* name, jack_options_t options, jack_status_t* status,
                                ...) {
    static const auto next =
        Next<jack_client_t* (*)(const char*, jack_options_t, jack_status_t*, ...)>(
            "jack_client_open");
    tOpening = true;
    tRequestFd = -1;
    jack_client_t* client = next(name, options, status);
    tOpening = false;
    if (!client || tRequestFd < 0 || std::strstr(name, "Watch"))
        return client;
    const std::lock_guard lock(gGuard);
    for (Slot& slot : gSlots) {
        if (slot.client.load())
            continue;
        slot.fd = tRequestFd;
        slot.client = client;
        break;
    }
    return client;
}

int jack_client_close(jack_client_t* client) {
    static const auto next = Next<int (*)(jack_client_t*)>("jack_client_close");
    {
        const std::lock_guard lock(gGuard);
        for (Slot& slot : gSlots) {
            if (slot.client.load() != client)
                continue;
            slot.client = nullptr;
            slot.fd = -1;
        }
    }
    return next(client);
}
}
