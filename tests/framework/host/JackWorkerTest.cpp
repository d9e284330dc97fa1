// The JACK worker without a server: a call held on a latch stands for one
// stuck on a stalled server, so every case is decided by the latch, not by
// how long anything takes.
#include "framework/host/JackWorker.h"
#include "framework/host/JackMaking.h"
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
    bool held = true; // libjack still holds the made object's client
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

// A made object with a JACK client, which libjack may have freed.
struct MadeClient : Made {
    using Made::Made;
    bool Closable() const { return log->held; }
};

} // namespace

TEST_F(JackWorkerTest, WhileStalledAsksFailAtOnceAndHandedCallsComeInTurn) {
    const auto log = std::make_shared<Log>();
    ASSERT_TRUE(Stall()) << "a held call did not count as a stall";
    EXPECT_THROW(JackWorker::Ask([log] { log->Add(1); }), JackNoAnswer);
    JackWorker::Hand([log] { log->Add(3); });
    JackWorker::Hand([log] { log->Add(4); });
    Release();
    JackWorker::Settle(60s);
    EXPECT_FALSE(JackWorker::Stalled());
    // Nothing asked while stalled waits for the server's return.
    EXPECT_EQ(log->order, (std::vector<int>{3, 4}));
}

// A making slower than the wait, as every activation is on a slow graph:
// each look finds it under way until it ends, and the look after takes what
// it made. It is made once, never dropped and begun again.
TEST_F(JackWorkerTest, AMakingSlowerThanTheWaitIsTakenOnceItEnds) {
    const auto log = std::make_shared<Log>();
    const auto make = [held = mHeld, log] {
        log->Add(1);
        held.wait();
        return std::make_shared<Made>(log);
    };
    JackMaking<Made> making;
    for (int look = 0; look < 3; ++look)
        EXPECT_THROW(making.Take(make), JackNoAnswer) << "look " << look;
    EXPECT_TRUE(making.UnderWay());
    Release();
    std::shared_ptr<Made> made;
    EXPECT_TRUE(Within(10s, [&] {
        try {
            made = making.Take(make);
            return true;
        } catch (const JackNoAnswer&) {
            return false;
        }
    })) << "the making was not taken once it ended";
    EXPECT_NE(made, nullptr);
    EXPECT_FALSE(making.UnderWay());
    EXPECT_EQ(log->order, std::vector<int>{1}) << "made more than once";
}

// A making is taken only by a look for what it was begun for. A look for
// something else (a stream of other settings, a client of a server come
// since) forsakes it and begins its own: it never takes what the first made,
// which ends on the worker, handed to no one.
TEST_F(JackWorkerTest, AMakingIsTakenOnlyByALookForWhatItWasBegunFor) {
    struct MadeFor : Made {
        MadeFor(std::shared_ptr<Log> log, int what) : Made(std::move(log)), what(what) {}
        const int what;
    };
    const struct {
        const char* name;
        int second;                // what the look after the first is for
        std::vector<int> makings;  // begun, in order
        bool firstEndsOnTheWorker; // what the first made, never handed over
    } cases[] = {
        {"a look for the same", 1, {1}, false},
        {"a look for something else", 2, {1, 2}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::promise<void> release;
        const auto held = release.get_future().share();
        const auto log = std::make_shared<Log>();
        std::thread::id workerThread;
        const auto make = [&workerThread, held, log](int what) {
            return [&workerThread, held, log, what] {
                workerThread = std::this_thread::get_id();
                log->Add(what);
                held.wait();
                return std::make_shared<MadeFor>(log, what);
            };
        };
        JackMaking<MadeFor, int> making;
        EXPECT_THROW(making.Take(1, make(1)), JackStillWorking);
        EXPECT_THROW(making.Take(c.second, make(c.second)), JackStillWorking);
        EXPECT_TRUE(making.UnderWayFor(c.second));
        EXPECT_EQ(making.UnderWayFor(1), c.second == 1);
        release.set_value();
        std::shared_ptr<MadeFor> made;
        EXPECT_TRUE(Within(10s, [&] {
            try {
                made = making.Take(c.second, make(c.second));
                return true;
            } catch (const JackStillWorking&) {
                return false;
            }
        })) << "the making was not taken once it ended";
        JackWorker::Settle(60s);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->what, c.second) << "took what a making for something else made";
        EXPECT_EQ(log->order, c.makings);
        if (c.firstEndsOnTheWorker) {
            EXPECT_EQ(log->endedOn, workerThread) << "the first making's object was kept";
        }
    }
}

// A making no longer wanted (another stream asked for, the host's end, its
// server gone) ends on the worker, and what it made ends there too, in turn
// before anything queued after, never handed to anyone: forsaken while under
// way or once made. One whose client libjack may have freed is kept, never
// called.
TEST_F(JackWorkerTest, AForsakenMakingsObjectEndsOnTheWorkerOrIsKept) {
    for (const bool held : {true, false}) {
        for (const bool made : {false, true}) {
            SCOPED_TRACE(std::string(held ? "its client held" : "its client maybe freed") +
                         (made ? ", forsaken once made" : ", forsaken under way"));
            std::promise<void> release;
            const auto wait = release.get_future().share();
            const auto log = std::make_shared<Log>();
            log->held = held;
            std::thread::id workerThread;
            JackMaking<MadeClient> making;
            EXPECT_THROW(making.Take([&workerThread, wait, log] {
                workerThread = std::this_thread::get_id();
                wait.wait();
                return std::make_shared<MadeClient>(log);
            }),
                         JackNoAnswer);
            if (made) {
                release.set_value();
                JackWorker::Settle(60s);
            }
            making.Forsake();
            if (!made)
                release.set_value();
            JackWorker::Settle(60s);
            EXPECT_NE(workerThread, std::this_thread::get_id());
            if (held) {
                EXPECT_EQ(log->endedOn, workerThread) << "the forsaken object was kept";
            } else {
                EXPECT_EQ(log->endedOn, std::thread::id()) << "a client maybe freed was closed";
            }
        }
    }
}

TEST_F(JackWorkerTest, ACallEndedInTimeGivesItsObjectOrItsError) {
    JackWorker::SetPatience(60s);
    const auto log = std::make_shared<Log>();
    JackMaking<Made> making;
    EXPECT_NE(making.Take([log] { return std::make_shared<Made>(log); }), nullptr);
    EXPECT_THROW(
        making.Take([]() -> std::shared_ptr<Made> { throw std::runtime_error("refused"); }),
        std::runtime_error);
    EXPECT_FALSE(making.UnderWay()) << "a failed making is not taken again";
    EXPECT_THROW(JackWorker::Ask([] { throw std::runtime_error("refused"); }), std::runtime_error);
    EXPECT_THROW(JackWorker::Hand([] { throw std::runtime_error("refused"); }), std::runtime_error);
    JackWorker::Ask([log] { log->Add(1); });
    EXPECT_EQ(log->order, std::vector<int>{1});
}
