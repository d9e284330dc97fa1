#pragma once

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>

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
    // A call has outrun the patience and still runs: the server stalls.
    static bool Stalled();
    // How long the call under way has run; zero while none runs.
    static std::chrono::milliseconds RunningFor();
    // Waits until every queued call has ended, or the running one has run
    // for `limit`: at the program's end the clients handed over leave the
    // server before the process does, unless it stalls.
    static void Settle(std::chrono::milliseconds limit);
    // No call queued or under way.
    static bool Idle();

    // A call whose outcome the caller needs: its exception is thrown here,
    // and JackNoAnswer when it did not end in time. While the worker is
    // stalled it is not queued at all: a look repeated on each timer turn
    // would pile up calls for the server's return.
    static void Ask(std::function<void()> call);
    // A call that must come in its turn (a close, a release): queued even
    // while the worker is stalled, waited for up to the patience, and its
    // exception thrown here when it ended in that time.
    static void Hand(std::function<void()> call);
    // A call that must come in its turn and that nobody waits for (a gone
    // server's client let go): queued even while the worker is stalled.
    static void Queue(std::function<void()> call);
};

// The server did not answer within the worker's patience.
class JackNoAnswer : public std::runtime_error {
public:
    JackNoAnswer() : std::runtime_error("the JACK server does not answer") {}

protected:
    explicit JackNoAnswer(const char* what) : std::runtime_error(what) {}
};

// What the server was asked is still under way on the worker (see
// JackMaking): it goes on, and a later look takes its outcome.
class JackStillWorking : public JackNoAnswer {
public:
    JackStillWorking() : JackNoAnswer("the JACK server has not yet done what it was asked") {}
};

inline constexpr std::chrono::milliseconds kJackPatienceAtStart{5000};
// A stall never holds the window longer than this, under half a second; a
// slower open goes on on the worker and is taken at a later look.
inline constexpr std::chrono::milliseconds kJackPatienceWithWindow{450};
// A server whose cycles stood still this long stalls: said then, not at
// every slow answer of a loaded machine.
inline constexpr std::chrono::milliseconds kJackStallBound{2000};
// An open of the program's client held this long is no slow taking (a
// loaded machine's, or a slow graph's, takes seconds): the server does not
// answer, and is said to, as a stall.
inline constexpr std::chrono::milliseconds kJackOpenHeldBound{10000};
// A stall ends once the server's cycles have followed each other within the
// bound this long: a synchronous server that gives up waiting on a held graph
// runs a quick cycle or two between held ones.
inline constexpr std::chrono::milliseconds kJackStallEndSpan = 2 * kJackStallBound;

} // namespace host
