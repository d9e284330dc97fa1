// Preloaded into the program by a test, it writes what the program asks of
// libjack that may meet a freed client or a thread of libjack's own:
// - OMNAR_JACK_MAIN_CALLS: each call that reaches a client's state from the
//   process's main thread, once a function. libjack may free every client of
//   a process while one thread opens a client; the program makes its calls
//   on its JACK worker and in its client's callbacks alone. The ring
//   buffer's functions hold no client and are left out. libjack's hooks (its
//   message functions, its thread maker) are read unguarded by its threads:
//   one set again once a client's open has begun, on any thread, is written
//   too.
// - OMNAR_JACK_LATE_CLOSES: each close of a client opened before a later
//   open began. libjack frees every client of a process at the next open
//   once one heard its server end: the close after it is of freed memory.
// - OMNAR_JACK_UNREGISTERS: each port let go, a line a call.
// And it holds the JACK worker where a test asks (OMNAR_JACK_HOLD, a
// folder): once the file "hold" is there, the worker's next call writes
// "held" and waits for "release", as a call a server in its end answers
// late.

#include <jack/jack.h>
#include <jack/thread.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace {

enum Call : unsigned {
    kClientOpen,
    kClientClose,
    kActivate,
    kDeactivate,
    kConnect,
    kDisconnect,
    kPortDisconnect,
    kPortRegister,
    kPortUnregister,
    kGetPorts,
    kPortByName,
    kFrameTime,
    kLastFrameTime,
    kBufferSize,
    kSampleRate,
    kClientName,
    kCallCount,
    // Hooks: written when set after an open began, whichever thread sets them.
    kSetError = kCallCount,
    kSetInfo,
    kSetThreadCreator,
    kNameCount
};

constexpr const char* kNames[kNameCount] = {"jack_client_open",
                                            "jack_client_close",
                                            "jack_activate",
                                            "jack_deactivate",
                                            "jack_connect",
                                            "jack_disconnect",
                                            "jack_port_disconnect",
                                            "jack_port_register",
                                            "jack_port_unregister",
                                            "jack_get_ports",
                                            "jack_port_by_name",
                                            "jack_frame_time",
                                            "jack_last_frame_time",
                                            "jack_get_buffer_size",
                                            "jack_get_sample_rate",
                                            "jack_get_client_name",
                                            "jack_set_error_function after a client's open",
                                            "jack_set_info_function after a client's open",
                                            "jack_set_thread_creator after a client's open"};

std::atomic<bool> gWritten[kNameCount];
std::atomic<bool> gOpenBegun{false};

// A line at the end of the file the variable names, if it names one.
void WriteLine(const char* variable, const char* text) {
    const char* path = std::getenv(variable);
    if (!path)
        return;
    const int fd = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    char line[160];
    const int length = snprintf(line, sizeof line, "%s: %s\n", program_invocation_short_name, text);
    if (length > 0) {
        const ssize_t ignored = write(fd, line, size_t(length));
        (void)ignored;
    }
    close(fd);
}

void Write(Call call) {
    if (!gWritten[call].exchange(true))
        WriteLine("OMNAR_JACK_MAIN_CALLS", kNames[call]);
}

bool OnWorker() {
    char name[16] = {};
    prctl(PR_GET_NAME, name);
    return std::strcmp(name, "jack-worker") == 0;
}

bool Exists(const std::string& path) {
    return access(path.c_str(), F_OK) == 0;
}

// Once, on the worker, while the test asks: bounded, so a test that fails
// before its release leaves no program held.
std::atomic<bool> gHeld{false};

void HoldIfAsked() {
    const char* folder = std::getenv("OMNAR_JACK_HOLD");
    if (!folder || gHeld.load() || !OnWorker() || !Exists(std::string(folder) + "/hold") ||
        gHeld.exchange(true))
        return;
    const int fd =
        open((std::string(folder) + "/held").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0)
        close(fd);
    const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(5);
    while (!Exists(std::string(folder) + "/release") && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

// Each client open, by the opens begun before it.
struct Opened {
    jack_client_t* client;
    unsigned long before;
};
std::mutex gOpensGuard;
unsigned long gOpensBegun = 0;
Opened gOpened[64];

unsigned long OpenBegins() {
    const std::lock_guard lock(gOpensGuard);
    return gOpensBegun++;
}

void Opens(jack_client_t* client, unsigned long before) {
    const std::lock_guard lock(gOpensGuard);
    for (Opened& opened : gOpened)
        if (!opened.client) {
            opened = {client, before};
            return;
        }
}

// Whether an open began after the client's own.
bool ClosesAfterALaterOpen(jack_client_t* client) {
    const std::lock_guard lock(gOpensGuard);
    for (Opened& opened : gOpened)
        if (opened.client == client) {
            const bool late = gOpensBegun > opened.before + 1;
            opened.client = nullptr;
            return late;
        }
    return false;
}

void Witness(Call call) {
    HoldIfAsked();
    if (syscall(SYS_gettid) == getpid())
        Write(call);
}

// A hook set after an open began, on any thread.
void WitnessHook(Call hook) {
    if (gOpenBegun.load())
        Write(hook);
}

template <class Function>
Function Next(Call call) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, kNames[call]));
}

} // namespace

#define OMNAR_WITNESSED(call, result, name, params, args)                                          \
    extern "C" result name params {                                                                \
        static const auto next = Next<result(*) params>(call);                                     \
        Witness(call);                                                                             \
        return next args;                                                                          \
    }

// The server's name is the one variadic argument libjack reads.
extern "C" jack_client_t* jack_client_open(const char* name, jack_options_t options,
                                           jack_status_t* status, ...) {
    using Open = jack_client_t* (*)(const char*, jack_options_t, jack_status_t*, ...);
    static const auto next = Next<Open>(kClientOpen);
    Witness(kClientOpen);
    gOpenBegun = true;
    const unsigned long before = OpenBegins();
    jack_client_t* client = nullptr;
    if (!(options & JackServerName)) {
        client = next(name, options, status);
    } else {
        va_list rest;
        va_start(rest, status);
        const char* server = va_arg(rest, const char*);
        va_end(rest);
        client = next(name, options, status, server);
    }
    if (client)
        Opens(client, before);
    return client;
}

extern "C" int jack_client_close(jack_client_t* client) {
    static const auto next = Next<int (*)(jack_client_t*)>(kClientClose);
    Witness(kClientClose);
    if (ClosesAfterALaterOpen(client))
        WriteLine("OMNAR_JACK_LATE_CLOSES", "jack_client_close after a later jack_client_open");
    return next(client);
}

extern "C" int jack_port_unregister(jack_client_t* client, jack_port_t* port) {
    static const auto next = Next<int (*)(jack_client_t*, jack_port_t*)>(kPortUnregister);
    Witness(kPortUnregister);
    WriteLine("OMNAR_JACK_UNREGISTERS", kNames[kPortUnregister]);
    return next(client, port);
}
OMNAR_WITNESSED(kActivate, int, jack_activate, (jack_client_t * c), (c))
OMNAR_WITNESSED(kDeactivate, int, jack_deactivate, (jack_client_t * c), (c))
OMNAR_WITNESSED(kConnect, int, jack_connect, (jack_client_t * c, const char* a, const char* b),
                (c, a, b))
OMNAR_WITNESSED(kDisconnect, int, jack_disconnect,
                (jack_client_t * c, const char* a, const char* b), (c, a, b))
OMNAR_WITNESSED(kPortDisconnect, int, jack_port_disconnect, (jack_client_t * c, jack_port_t* p),
                (c, p))
OMNAR_WITNESSED(kPortRegister, jack_port_t*, jack_port_register,
                (jack_client_t * c, const char* n, const char* t, unsigned long f, unsigned long b),
                (c, n, t, f, b))
OMNAR_WITNESSED(kGetPorts, const char**, jack_get_ports,
                (jack_client_t * c, const char* n, const char* t, unsigned long f), (c, n, t, f))
OMNAR_WITNESSED(kPortByName, jack_port_t*, jack_port_by_name, (jack_client_t * c, const char* n),
                (c, n))
OMNAR_WITNESSED(kFrameTime, jack_nframes_t, jack_frame_time, (const jack_client_t* c), (c))
OMNAR_WITNESSED(kLastFrameTime, jack_nframes_t, jack_last_frame_time, (const jack_client_t* c), (c))
OMNAR_WITNESSED(kBufferSize, jack_nframes_t, jack_get_buffer_size, (jack_client_t * c), (c))
OMNAR_WITNESSED(kSampleRate, jack_nframes_t, jack_get_sample_rate, (jack_client_t * c), (c))
OMNAR_WITNESSED(kClientName, char*, jack_get_client_name, (jack_client_t * c), (c))

#define OMNAR_HOOK(hook, name, type)                                                               \
    extern "C" void name(type function) {                                                          \
        static const auto next = reinterpret_cast<void (*)(type)>(dlsym(RTLD_NEXT, #name));        \
        WitnessHook(hook);                                                                         \
        next(function);                                                                            \
    }

using MessageFunction = void (*)(const char*);
OMNAR_HOOK(kSetError, jack_set_error_function, MessageFunction)
OMNAR_HOOK(kSetInfo, jack_set_info_function, MessageFunction)
OMNAR_HOOK(kSetThreadCreator, jack_set_thread_creator, jack_thread_creator_t)
