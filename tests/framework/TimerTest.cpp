#include "framework/Timer.h"
#include "platform/ak/RunLoop.h"
#include "platform/sys/MonotonicTime.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

// Runs the main loop until `ticks` ticks of a 1 ms helper timer have passed,
// so other timers get the same chance to fire.
void RunForTicks(int ticks) {
    ak::RunLoop loop;
    int seen = 0;
    auto helper = vx::Timer::Make(
        [&](vx::Timer&) {
            if (++seen == ticks)
                loop.Quit();
        },
        1);
    loop.Run();
}

TEST(Timer, FirstTickComesOnTheFirstIteration) {
    int ticks = 0;
    auto timer = vx::Timer::Make([&](vx::Timer&) { ++ticks; }, 100000);
    ak::RunLoop::Iterate(false);
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(static_cast<vx::Timer_impl&>(*timer).IntervalMs(), 100000u);
}

TEST(Timer, OtherTimersTickInANestedLoopWithoutReenteringTheOuterCallback) {
    std::vector<std::string> events;
    bool inOuter = false;
    ak::RunLoop nested;
    int innerTicks = 0;

    auto outer = vx::Timer::Make(
        [&](vx::Timer&) {
            if (inOuter)
                events.push_back("outer re-entered");
            inOuter = true;
            events.push_back("outer");
            if (events.size() == 1)
                nested.Run();
            events.push_back("outer done");
            inOuter = false;
        },
        1);
    auto inner = vx::Timer::Make(
        [&](vx::Timer&) {
            if (!inOuter)
                return;
            events.push_back("inner");
            if (++innerTicks == 3)
                nested.Quit();
        },
        1);
    ak::RunLoop::Iterate(false);

    EXPECT_EQ(events, (std::vector<std::string>{"outer", "inner", "inner", "inner", "outer done"}));
}

TEST(Timer, StopInsideTheCallbackEndsTheTicking) {
    int ticks = 0;
    auto timer = vx::Timer::Make(
        [&](vx::Timer& self) {
            ++ticks;
            self.Stop();
            self.Stop();
        },
        1);
    RunForTicks(10);
    EXPECT_EQ(ticks, 1);
    EXPECT_FALSE(static_cast<vx::Timer_impl&>(*timer).IsRunning());
}

TEST(Timer, NoTickAfterDestruction) {
    int ticks = 0;
    auto timer = vx::Timer::Make([&](vx::Timer&) { ++ticks; }, 1);
    timer.reset();
    RunForTicks(10);
    EXPECT_EQ(ticks, 0);
}

TEST(Timer, LateTicksAreSkippedNotBunched) {
    int ticks = 0;
    auto timer = vx::Timer::Make(
        [&](vx::Timer&) {
            // Blocks for several intervals, as a slow main thread would.
            if (++ticks == 1)
                std::this_thread::sleep_for(std::chrono::milliseconds(60));
        },
        10);
    ak::RunLoop::Iterate(false);
    ASSERT_EQ(ticks, 1);
    // Bunched ticks would all be due now: serve what is due until nothing is.
    while (ak::RunLoop::Iterate(false)) {
    }
    EXPECT_LE(ticks, 2);
}

TEST(Timer, ATickAfterAHeldUpLoopCountsTheIntervalsItMissed) {
    ak::RunLoop loop;
    std::vector<uint32_t> counts;
    auto timer = vx::Timer::Make(
        [&](vx::Timer& self) {
            counts.push_back(self.IntervalsElapsed());
            // The loop is held for six intervals, as a call that waits would.
            if (counts.size() == 1)
                std::this_thread::sleep_for(std::chrono::milliseconds(60));
            if (counts.size() == 2)
                loop.Quit();
        },
        10);
    loop.Run();
    ASSERT_EQ(counts.size(), 2u);
    EXPECT_EQ(counts[0], 1u) << "the first tick missed nothing";
    EXPECT_GE(counts[1], 6u);
}

// Another source holds the loop again and again, so most ticks come late:
// the counts add up to the intervals that passed, not more (rounding each
// late tick up would count one interval twice).
TEST(Timer, LateTicksCountNoMoreIntervalsThanPassed) {
    constexpr int64_t kIntervalNs = 50'000'000;
    ak::RunLoop loop;
    int64_t firstNs = 0;
    int64_t lastNs = 0;
    uint32_t counted = 0;
    int ticks = 0;
    auto timer = vx::Timer::Make(
        [&](vx::Timer& self) {
            lastNs = sys::MonotonicNanoseconds();
            if (ticks++ == 0)
                firstNs = lastNs;
            else
                counted += self.IntervalsElapsed();
            if (ticks == 30)
                loop.Quit();
        },
        50);
    auto holder = vx::Timer::Make(
        [](vx::Timer&) { std::this_thread::sleep_for(std::chrono::milliseconds(80)); }, 185);
    loop.Run();
    // The grid points between the first tick and the last, give or take
    // the one each end may sit in.
    const int64_t passed = lastNs / kIntervalNs - firstNs / kIntervalNs;
    EXPECT_LE(counted, passed + 1);
    EXPECT_GE(counted, uint32_t(ticks - 1));
}

TEST(Timer, EmptyCallbackIsRefused) {
    EXPECT_THROW(vx::Timer::Make({}, 20), std::bad_function_call);
}

TEST(RunLoop, QuitBeforeRunEndsTheRunAtOnce) {
    ak::RunLoop loop;
    loop.Quit();
    loop.Run();
    EXPECT_FALSE(loop.IsRunning());
}

} // namespace
