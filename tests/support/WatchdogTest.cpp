/*
 * Checks EndsWithin both ways: a quick step runs its action once and returns. A step that waits
 * forever on a promise nobody fulfils ends the program, which EXPECT_EXIT runs apart, with
 * kStepHung and the step named on stderr.
 */
#include "tests/support/Watchdog.h"

#include <gtest/gtest.h>

#include <future>

namespace {

using namespace std::chrono_literals;
using omnar::test::EndsWithin;

TEST(Watchdog, AStepThatEndsReturnsAndOneThatHangsEndsTheProgramNamingIt) {
    int ran = 0;
    EndsWithin(60s, "a quick step", [&] { ++ran; });
    EXPECT_EQ(ran, 1);

    EXPECT_EXIT(EndsWithin(1s, "the host's end",
                           [] {
                               std::promise<void> never;
                               never.get_future().wait();
                           }),
                ::testing::ExitedWithCode(omnar::test::kStepHung),
                "the host's end did not end within 1 s");
}

} // namespace
