#include "platform/sys/EndSignals.h"

#include <glib-unix.h>
#include <glib.h>

#include <csignal>
#include <utility>

namespace sys {

namespace {

std::function<void()> g_onEnd;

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

void OnEndSignals(std::function<void()> onEnd) {
    static bool watched = false;
    g_onEnd = std::move(onEnd);
    if (std::exchange(watched, true))
        return;
    // GLib's handler only marks the signal; its source runs on the main loop.
    for (const int signal : {SIGTERM, SIGINT, SIGHUP})
        if (!IgnoredFromTheStart(signal))
            g_unix_signal_add(signal, &Ending, nullptr);
}

} // namespace sys
