#include "platform/sys/EndSignals.h"

#include <glib-unix.h>
#include <glib.h>

#include <csignal>
#include <pthread.h>
#include <utility>

namespace sys {

namespace {

constexpr int kEndSignals[] = {SIGTERM, SIGINT, SIGHUP};

std::function<void()> g_onEnd;
// The end signals held back since the start, by this program rather than
// its starter: written before any other thread runs, read on the main thread.
sigset_t g_heldBack;

gboolean Ending(gpointer) {
    if (g_onEnd)
        g_onEnd();
    return G_SOURCE_CONTINUE;
}

bool IgnoredFromTheStart(int signal) {
    struct sigaction now {};
    return sigaction(signal, nullptr, &now) == 0 && now.sa_handler == SIG_IGN;
}

} // namespace

void HoldEndSignalsUntilHeard() {
    sigset_t ends;
    sigemptyset(&ends);
    for (const int signal : kEndSignals)
        sigaddset(&ends, signal);
    sigset_t before;
    if (sigprocmask(SIG_BLOCK, &ends, &before) != 0)
        return;
    for (const int signal : kEndSignals)
        if (!sigismember(&before, signal))
            sigaddset(&g_heldBack, signal);
}

void OnEndSignals(std::function<void()> onEnd) {
    static bool watched = false;
    g_onEnd = std::move(onEnd);
    if (std::exchange(watched, true))
        return;
    // GLib's handler only marks the signal; its source runs on the main loop.
    for (const int signal : kEndSignals)
        if (!IgnoredFromTheStart(signal))
            g_unix_signal_add(signal, &Ending, nullptr);
    // One that came while they were held back reaches GLib's handler here.
    pthread_sigmask(SIG_UNBLOCK, &g_heldBack, nullptr);
    sigemptyset(&g_heldBack);
}

} // namespace sys
