// The JACK worker without a server: a call held on a latch stands for one
// stuck on a stalled server, so every case is decided by the latch, not by
// how long anything takes.
#include "framework/host/JackWorker.h"
#include "tests/support/Within.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

using namespace host;
using namespace std::chrono_literals;
using omnar::test::Within;

namespace {

class JackWorkerTest : public ::testing::Test {
protected:
    void SetUp() override { JackWorker::SetPatience(50ms); }
    void TearDown() override {
        Release();
        JackWorker::Settle(60s);
        JackWorker::SetPatience(kJackPatienceAtStart);
    }
    // Holds the worker until Release; true once the hold outran the patience.
    bool Stall() {
        EXPECT_FALSE(JackWorker::Run([held = mHeld] { held.wait(); }));
        return Within(10s, [] { return JackWorker::Stalled(); });
    }
    void Release() {
        if (!std::exchange(mReleased, true))
            mRelease.set_value();
    }

    std::promise<void> mRelease;
    std::shared_future<void> mHeld = mRelease.get_future().share();
    bool mReleased = false;
};

// Records the calls' order and the thread each object ended on.
struct Log {
    std::mutex mutex;
    std::vector<int> order;
    std::thread::id endedOn;
    void Add(int call) {
        const std::lock_guard lock(mutex);
        order.push_back(call);
    }
};

struct Made {
    explicit Made(std::shared_ptr<Log> log) : log(std::move(log)) {}
    ~Made() { log->endedOn = std::this_thread::get_id(); }
    std::shared_ptr<Log> log;
};

} // namespace

TEST_F(JackWorkerTest, WhileStalledAsksFailAtOnceAndHandedCallsComeInTurn) {
    const auto log = std::make_shared<Log>();
    ASSERT_TRUE(Stall()) << "a held call did not count as a stall";
    EXPECT_THROW(JackWorker::Ask([log] { log->Add(1); }), JackNoAnswer);
    EXPECT_THROW(JackWorker::Make<Made>([log] {
                     log->Add(2);
                     return std::make_shared<Made>(log);
                 }),
                 JackNoAnswer);
    JackWorker::Hand([log] { log->Add(3); });
    JackWorker::Hand([log] { log->Add(4); });
    Release();
    JackWorker::Settle(60s);
    EXPECT_FALSE(JackWorker::Stalled());
    // Nothing asked while stalled waits for the server's return.
    EXPECT_EQ(log->order, (std::vector<int>{3, 4}));
}

// The stall begins under the call: the caller gives up, the call ends on the
// worker, and what it made ends there too, never handed to anyone.
TEST_F(JackWorkerTest, AnObjectMadeAfterTheWaitGaveUpEndsOnTheWorker) {
    const auto log = std::make_shared<Log>();
    std::thread::id workerThread;
    EXPECT_THROW(JackWorker::Make<Made>([&workerThread, held = mHeld, log] {
                     workerThread = std::this_thread::get_id();
                     held.wait();
                     return std::make_shared<Made>(log);
                 }),
                 JackNoAnswer);
    Release();
    JackWorker::Settle(60s);
    EXPECT_NE(log->endedOn, std::thread::id()) << "the late object was kept";
    EXPECT_EQ(log->endedOn, workerThread);
    EXPECT_NE(workerThread, std::this_thread::get_id());
}

TEST_F(JackWorkerTest, ACallEndedInTimeGivesItsObjectOrItsError) {
    JackWorker::SetPatience(60s);
    const auto log = std::make_shared<Log>();
    const auto made = JackWorker::Make<Made>([log] { return std::make_shared<Made>(log); });
    EXPECT_NE(made, nullptr);
    EXPECT_THROW(JackWorker::Make<Made>(
                     []() -> std::shared_ptr<Made> { throw std::runtime_error("refused"); }),
                 std::runtime_error);
    EXPECT_THROW(JackWorker::Ask([] { throw std::runtime_error("refused"); }), std::runtime_error);
    EXPECT_THROW(JackWorker::Hand([] { throw std::runtime_error("refused"); }), std::runtime_error);
    JackWorker::Ask([log] { log->Add(1); });
    EXPECT_EQ(log->order, std::vector<int>{1});
}
