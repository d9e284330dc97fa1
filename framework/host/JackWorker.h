#pragma once

#include <chrono>
#include <functional>

namespace host {

// The JACK calls that wait on the server (a client's open, activation and
// close) run on one thread of their own, in order: a stalled server holds
// that thread, never the main thread, which waits for a call a bounded time
// and otherwise goes on without its answer (a later look takes it).
class JackWorker {
public:
    // Queues the call and waits for it up to the patience; true when it
    // ended in that time. A call still running goes on to its end, so what
    // it makes is handed over through state it shares with the caller. A
    // call queued behind one that has outrun the patience (the server
    // stalls) is not waited for.
    static bool Run(std::function<void()> call);
    // How long Run waits. Before the main window is up nothing can freeze
    // and the start's answers come before it, as they always have: a long
    // wait. Once it shows, a short one.
    static void SetPatience(std::chrono::milliseconds patience);
};

inline constexpr std::chrono::milliseconds kJackPatienceAtStart{5000};
// Long enough for a live server's open on a loaded machine (a slower answer
// would read as no devices), short enough that a stall shows as a hitch.
inline constexpr std::chrono::milliseconds kJackPatienceWithWindow{1000};

} // namespace host
