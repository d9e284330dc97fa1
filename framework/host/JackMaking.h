#pragma once

#include "framework/host/JackClients.h"
#include "framework/host/JackServer.h"
#include "framework/host/JackWorker.h"

#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <variant>

namespace host {

// An object made on the JACK worker for what it was asked, and never given
// up for being slow: a look that finds its making under way for the same
// leaves it to end and takes what it made at a later look. On a slow graph
// (a synchronous server waiting on a slow client each cycle) every
// activation takes longer than any wait the window can afford; a making
// dropped and begun again there never ended. A look for something else (a
// stream of other settings, a client for a server that came since) never
// takes what the earlier making made: that making is forsaken.
template <class T, class For = std::monostate>
class JackMaking {
public:
    JackMaking() = default;
    ~JackMaking() { Forsake(); }
    JackMaking(const JackMaking&) = delete;
    JackMaking& operator=(const JackMaking&) = delete;

    // Begins `make` unless a making for `what` is under way, waiting for a
    // new one up to the worker's patience. The object once made, the
    // making's own exception once it failed; JackStillWorking while it runs.
    std::shared_ptr<T> Take(const For& what, std::function<std::shared_ptr<T>()> make);
    std::shared_ptr<T> Take(std::function<std::shared_ptr<T>()> make) {
        return Take(For{}, std::move(make));
    }
    bool UnderWay() const { return mState != nullptr; }
    bool UnderWayFor(const For& what) const { return mState && mFor == what; }
    // What is under way is no longer wanted: it goes on the worker once
    // made, where its client closes unless libjack may have freed it (see
    // JackClients): one of a server gone too, before anything opened after.
    void Forsake();

private:
    struct State {
        std::mutex mutex;
        bool ended = false;
        bool forsaken = false;
        std::shared_ptr<T> made;
        std::exception_ptr error;
    };
    static void Make(State& state, const std::function<std::shared_ptr<T>()>& make);

    std::shared_ptr<State> mState; // main thread only
    For mFor{};                    // what the making under way is for
};

template <class T, class For>
void JackMaking<T, For>::Make(State& state, const std::function<std::shared_ptr<T>()>& make) {
    std::shared_ptr<T> made;
    std::exception_ptr error;
    try {
        made = make();
    } catch (...) {
        error = std::current_exception();
    }
    const std::lock_guard lock(state.mutex);
    state.ended = true;
    if (!state.forsaken) {
        state.made = std::move(made);
        state.error = error;
    } else { // on the worker, before any other open
        CloseOrKeep(std::move(made));
    }
}

template <class T, class For>
std::shared_ptr<T> JackMaking<T, For>::Take(const For& what,
                                            std::function<std::shared_ptr<T>()> make) {
    if (mState && !(mFor == what))
        Forsake();
    if (!mState) {
        mState = std::make_shared<State>();
        mFor = what;
        JackWorker::Run([state = mState, make = std::move(make)] { Make(*state, make); });
    }
    {
        const std::lock_guard lock(mState->mutex);
        if (!mState->ended)
            throw JackStillWorking();
    }
    const auto state = std::exchange(mState, nullptr);
    if (state->error)
        std::rethrow_exception(state->error);
    return std::move(state->made);
}

template <class T, class For>
void JackMaking<T, For>::Forsake() {
    const auto state = std::exchange(mState, nullptr);
    if (!state)
        return;
    std::shared_ptr<T> made;
    {
        const std::lock_guard lock(state->mutex);
        state->forsaken = true;
        made = std::move(state->made);
    }
    if (made)
        JackWorker::Hand([made = std::move(made)]() mutable { CloseOrKeep(std::move(made)); });
}

} // namespace host
