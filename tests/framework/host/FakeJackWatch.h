#pragma once

#include "framework/host/JackServer.h"

#include <atomic>
#include <memory>

namespace host::test {

// A JACK server as the host's watch sees it, set by the test.
struct FakeJackState {
    std::atomic<bool> answers{true};
    std::atomic<uint64_t> news{0};
    std::atomic<uint64_t> departures{0};
    std::atomic<int> tries{0};
};

class FakeJackWatch : public IJackWatch {
public:
    explicit FakeJackWatch(std::shared_ptr<FakeJackState> state) : mState(std::move(state)) {}
    bool Answers() override {
        ++mState->tries;
        return mState->answers.load();
    }
    uint64_t News() const override { return mState->news.load(); }
    uint64_t Departures() const override { return mState->departures.load(); }

private:
    std::shared_ptr<FakeJackState> mState;
};

} // namespace host::test
