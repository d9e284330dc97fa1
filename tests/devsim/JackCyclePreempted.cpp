// Preloaded into devsim by a test: as devsim's client closes, a cycle of its
// output is under way, held where it has cleared its port's buffer until the
// close itself begins, as a cycle preempted on a loaded machine may be. What
// that cycle reads next must still be there.

#include <jack/jack.h>
#include <jack/midiport.h>

#include <cstdint>
#include <ctime>
#include <dlfcn.h>
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

enum Stage : int { kRunning, kAwaitingCycle, kCycleHeld, kOutputClosing };

// A futex word: each side sleeps on it until the other moves it on.
int gStage = kRunning;

// Far above the cycle's period and the second a close may wait: reached
// only when devsim stopped cycling or closing, which the test then shows.
constexpr long kWaitBoundSeconds = 20;

bool Move(Stage from, Stage to) {
    int expected = from;
    const bool moved = __atomic_compare_exchange_n(&gStage, &expected, to, false, __ATOMIC_SEQ_CST,
                                                   __ATOMIC_SEQ_CST);
    if (moved)
        syscall(SYS_futex, &gStage, FUTEX_WAKE_PRIVATE, INT32_MAX, nullptr, nullptr, 0);
    return moved;
}

void WaitWhile(Stage stage) {
    timespec deadline;
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    deadline.tv_sec += kWaitBoundSeconds;
    while (__atomic_load_n(&gStage, __ATOMIC_SEQ_CST) == stage) {
        timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        timespec left{deadline.tv_sec - now.tv_sec, deadline.tv_nsec - now.tv_nsec};
        if (left.tv_nsec < 0) {
            --left.tv_sec;
            left.tv_nsec += 1000000000L;
        }
        if (left.tv_sec < 0)
            return;
        syscall(SYS_futex, &gStage, FUTEX_WAIT_PRIVATE, stage, &left, nullptr, 0);
    }
}

} // namespace

// Called by an output's process callback alone, before it reads what it sends.
extern "C" void jack_midi_clear_buffer(void* buffer) {
    static const auto next =
        reinterpret_cast<void (*)(void*)>(dlsym(RTLD_NEXT, "jack_midi_clear_buffer"));
    next(buffer);
    if (Move(kAwaitingCycle, kCycleHeld))
        WaitWhile(kCycleHeld);
}

// The close waits for a cycle to be held first, then lets it go on as it
// begins: that cycle ends inside the close.
extern "C" int jack_client_close(jack_client_t* client) {
    static const auto next =
        reinterpret_cast<int (*)(jack_client_t*)>(dlsym(RTLD_NEXT, "jack_client_close"));
    if (Move(kRunning, kAwaitingCycle))
        WaitWhile(kAwaitingCycle);
    __atomic_store_n(&gStage, kOutputClosing, __ATOMIC_SEQ_CST);
    syscall(SYS_futex, &gStage, FUTEX_WAKE_PRIVATE, INT32_MAX, nullptr, nullptr, 0);
    return next(client);
}
