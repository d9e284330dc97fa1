#pragma once

#include "framework/host/JackServer.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

namespace host::test {

// A JACK server as the host's watch sees it, set by the test.
struct FakeJackState {
    std::atomic<bool> answers{true};
    std::atomic<uint64_t> news{0};
    std::atomic<uint64_t> departures{0};
    std::atomic<int> tries{0};
    std::atomic<uint64_t> acted{0};
    // How long the server's cycles have stood still (a server stopped).
    std::atomic<std::chrono::milliseconds> still{};
    // The watch's own client still sees the server's cycles.
    std::atomic<bool> cycling{false};
    // The last departure was libjack freeing the program's clients, the
    // server running on.
    std::atomic<bool> lost{false};
    // Runs at each look, before the answer: a server's end may land there.
    std::function<void()> onLook;
};

class FakeJackWatch : public IJackWatch {
public:
    explicit FakeJackWatch(std::shared_ptr<FakeJackState> state) : mState(std::move(state)) {}
    bool Answers() override {
        ++mState->tries;
        if (mState->onLook)
            mState->onLook();
        // As the real watch: nothing opened before every departure is acted on.
        return mState->answers.load() && mState->departures.load() == mState->acted.load();
    }
    uint64_t News() const override { return mState->news.load(); }
    uint64_t Departures() const override { return mState->departures.load(); }
    void ActedOn(uint64_t departures) override { mState->acted = departures; }
    // As the real watch: an end it heard itself is not counted twice.
    void Departed() override {
        if (mState->departures.load() == mState->acted.load())
            ++mState->departures;
    }
    bool ClientsLost() const override { return mState->lost.load(); }
    std::chrono::milliseconds CyclesStillFor() override { return mState->still.load(); }
    bool CycledSince(std::chrono::steady_clock::time_point) const override {
        return mState->cycling.load() && mState->departures.load() == mState->acted.load();
    }

private:
    std::shared_ptr<FakeJackState> mState;
};

} // namespace host::test
