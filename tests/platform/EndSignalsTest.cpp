#include "platform/sys/EndSignals.h"
#include "platform/ak/RunLoop.h"
#include "tests/support/Within.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// The main loop run until the callback has run the times, within a bound.
bool PumpedUntil(const int& asked, int times) {
    return omnar::test::Within(10s, [&] {
        while (ak::RunLoop::Iterate(false)) {
        }
        return asked >= times;
    });
}

// Each signal that asks the program to end reaches it on its main loop, and
// the process lives on to end as its quit ends it; one its starter ignored
// (as nohup ignores SIGHUP) stays ignored.
TEST(EndSignals, EachRunsOnTheMainLoopButOneIgnoredFromTheStart) {
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGHUP, SIG_IGN);
    int asked = 0;
    sys::OnEndSignals([&] { ++asked; });
    const auto pumped = [&](int times) { return PumpedUntil(asked, times); };
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(std::string("signal ") + std::to_string(signal));
        const int before = asked;
        ASSERT_EQ(raise(signal), 0);
        // raise() returns after the handler ran: the callback waits for the loop.
        EXPECT_EQ(asked, before) << "the callback ran inside the signal handler";
        EXPECT_TRUE(pumped(before + 1));
        EXPECT_EQ(asked, before + 1);
    }
    // Raised before SIGTERM, SIGHUP would have been taken by SIGTERM's turn.
    const int before = asked;
    ASSERT_EQ(raise(SIGHUP), 0);
    ASSERT_EQ(raise(SIGTERM), 0);
    EXPECT_EQ(asked, before) << "the callback ran inside the signal handler";
    EXPECT_TRUE(pumped(before + 1));
    EXPECT_EQ(asked, before + 1) << "the ignored SIGHUP was taken";
}

// Held back from the program's first moment, before anything hears them,
// the end signals wait; once they are heard, one that came meanwhile runs on
// the main loop, once, as one sent later does. One the starter held back
// itself stays held back. In a process of its own: the handling is set once
// a process.
TEST(EndSignalsDeathTest, OneHeldBackFromTheStartRunsOnceOnTheMainLoop) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto run = [] {
        for (const int signal : {SIGTERM, SIGINT, SIGHUP})
            std::signal(signal, SIG_DFL);
        sigset_t starters;
        sigemptyset(&starters);
        sigaddset(&starters, SIGINT);
        sigprocmask(SIG_BLOCK, &starters, nullptr);
        sys::HoldEndSignalsUntilHeard();
        kill(getpid(), SIGTERM);
        kill(getpid(), SIGINT);
        int asked = 0;
        sys::OnEndSignals([&] { ++asked; });
        const auto pumped = [&](int times) { return PumpedUntil(asked, times); };
        if (!pumped(1))
            std::_Exit(2); // the held SIGTERM was lost
        // A later signal's turn comes after any the first could still bring.
        kill(getpid(), SIGHUP);
        if (!pumped(2) || asked != 2)
            std::_Exit(3); // taken twice, or the starter's SIGINT taken
        sigset_t pending;
        sigpending(&pending);
        std::_Exit(sigismember(&pending, SIGINT) ? 0 : 4); // the starter's hold undone
    };
    EXPECT_EXIT(run(), ::testing::ExitedWithCode(0), "");
}

} // namespace
