#include "platform/sys/EndSignals.h"
#include "platform/ak/RunLoop.h"
#include "tests/support/Within.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <string>

namespace {

using namespace std::chrono_literals;

// Each signal that asks the program to end reaches it on its main loop, and
// the process lives on to end as its quit ends it; one its starter ignored
// (as nohup ignores SIGHUP) stays ignored.
TEST(EndSignals, EachRunsOnTheMainLoopButOneIgnoredFromTheStart) {
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGHUP, SIG_IGN);
    int asked = 0;
    sys::OnEndSignals([&] { ++asked; });
    const auto pumped = [&](int times) {
        return omnar::test::Within(10s, [&] {
            while (ak::RunLoop::Iterate(false)) {
            }
            return asked >= times;
        });
    };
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

} // namespace
