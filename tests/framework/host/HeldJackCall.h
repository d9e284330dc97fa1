#pragma once

#include "framework/host/JackWorker.h"
#include "tests/support/Within.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <utility>

namespace host::test {

// A call on the JACK worker that runs until the test lets it go, as a
// client's open holds the worker on a server slow to take it.
class HeldJackCall {
public:
    HeldJackCall() = default;
    ~HeldJackCall() {
        Release();
        JackWorker::Settle(std::chrono::seconds(30));
    }
    HeldJackCall(const HeldJackCall&) = delete;
    HeldJackCall& operator=(const HeldJackCall&) = delete;

    // Queues the call unless it was begun, and waits for it as the program
    // waits for an open: the worker's patience. One that outran it leaves
    // the worker taken for stalled from here on, as such an open does.
    void Begin() {
        if (std::exchange(mBegun, true))
            return;
        const bool ended = JackWorker::Run([gate = mGate] {
            std::unique_lock lock(gate->mutex);
            gate->released.wait(lock, [&] { return gate->free; });
            gate->ended = true;
        });
        if (!ended)
            omnar::test::Within(std::chrono::seconds(10), [] { return JackWorker::Stalled(); });
    }
    bool Ended() const {
        const std::lock_guard lock(mGate->mutex);
        return mGate->ended;
    }
    void Release() {
        const std::lock_guard lock(mGate->mutex);
        mGate->free = true;
        mGate->released.notify_all();
    }

private:
    struct Gate {
        std::mutex mutex;
        std::condition_variable released;
        bool free = false;
        bool ended = false;
    };
    std::shared_ptr<Gate> mGate = std::make_shared<Gate>();
    bool mBegun = false;
};

} // namespace host::test
