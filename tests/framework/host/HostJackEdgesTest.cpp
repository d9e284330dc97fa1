// What the editor says of the JACK server at the edges of a stall: a server
// that ends while it stands still, a graph whose every cycle is held from
// the editor's start on, and one held before the editor's first cycle. Each
// case compares the whole run of lines said with what the server did.
#include "tests/framework/host/HostJackSlowGraphFixture.h"
#include "tests/support/JackServerLines.h"
#include "tests/support/StoppedProcess.h"

#include <csignal>

using namespace host;
using namespace host::test;
using omnar::test::JackLine;

namespace {

class HostJackEdges : public HostJackSlowGraph {
protected:
    // The host on the graph as it stands, its window shown, on its timers.
    void StartEditor() {
        ASSERT_NO_FATAL_FAILURE(MakeHost({"edges", false, false, false}));
        mHost->StartUp();
        mHost->ApplyAudioSettings();
        mHost->MainWindowShown();
    }

    static std::string Told(const std::string& said) {
        return "said of the server: " + omnar::test::Describe(omnar::test::JackServerLines(said)) +
               "\n" + said;
    }
};

} // namespace

// A server stopped long enough to be said to stand still, then ended by
// SIGTERM (its clients told) and started again: its end is the stall's end,
// said as an end alone, and its return as a return.
TEST_F(HostJackEdges, AServerThatEndsWhileItStandsStillIsSaidToHaveGoneAlone) {
    ASSERT_NO_FATAL_FAILURE(StartHost({"edges", false, false, false}));
    mHost->MainWindowShown();
    ASSERT_TRUE(RunUntil(60s, [&] { return Synced(); })) << "not synced at the start";
    testing::internal::CaptureStderr();
    bool stalled = false;
    {
        omnar::test::StoppedProcess stopped(mServer->Pid());
        stalled = RunUntil(30s, [&] { return mHost->JackStalls(); });
        ::kill(mServer->Pid(), SIGTERM);
    }
    const bool ended = RunUntil(devsim::test::kJackServerStopGrace,
                                [&] { return mServer->WaitForExit(0ms).has_value(); });
    mServer->Kill();
    mSim->Kill();
    const bool left = RunUntil(30s, [&] { return !Editor().mConnected; });
    ASSERT_NO_FATAL_FAILURE(StartServer());
    ASSERT_NO_FATAL_FAILURE(StartPedal());
    const bool synced = RunUntil(60s, [&] { return Synced(); });
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(stalled) << "the stopped server was not said to stand still:\n" << said;
    EXPECT_TRUE(ended) << "the server did not end on SIGTERM";
    EXPECT_TRUE(left) << "the server's end not acted on:\n" << said;
    EXPECT_TRUE(synced) << "the pedal not synced after the return:\n" << said;
    // The row's notice that no server runs follows the end, as at any end.
    EXPECT_EQ(omnar::test::JackServerLines(said),
              (std::vector<JackLine>{JackLine::Stall, JackLine::WentAway, JackLine::NoServer,
                                     JackLine::Back}))
        << Told(said);
    omnar::test::EndsWithin(kHostEndWait, "the host's end", [&] { mHost.reset(); });
}

namespace {

class HeldStart : public HostJackEdges,
                  public ::testing::WithParamInterface<std::chrono::milliseconds> {};

} // namespace

// The editor started on a synchronous server whose graph a slow client
// holds each cycle: five seconds, about as long as jackd waits on its graph
// before it refuses a client, or six, past that wait (the editor's first
// opens are refused). The server runs, slowly, and is never said to be
// absent; the stall is said once, and its end once the slow client left.
TEST_P(HeldStart, SaysTheStallOnceAndItsEnd) {
    ASSERT_NO_FATAL_FAILURE(StartServer());
    ASSERT_NO_FATAL_FAILURE(StartLongPedal());
    ASSERT_NO_FATAL_FAILURE(HoldGraph(GetParam()));
    testing::internal::CaptureStderr();
    ASSERT_NO_FATAL_FAILURE(StartEditor());
    const bool stalled = RunUntil(60s, [&] { return mHost->JackStalls(); });
    const bool heldOn = RunHeldCycles(3);
    ASSERT_NO_FATAL_FAILURE(FreeGraph());
    const bool normal =
        RunUntil(30s, [&] { return !mHost->JackStalls() && mHost->FramesProcessed() > 0; });
    const bool connected = RunUntil(30s, [&] { return Editor().mConnected; });
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(stalled) << "the slow graph was not said to stand still:\n" << said;
    EXPECT_TRUE(heldOn) << "the slow client held no 3 cycles";
    EXPECT_TRUE(normal) << "the stall's end was not said, or the audio did not start:\n" << said;
    EXPECT_TRUE(connected) << "the pedal was not found once the graph was normal:\n" << said;
    EXPECT_EQ(omnar::test::JackServerLines(said),
              (std::vector<JackLine>{JackLine::Stall, JackLine::StallEnd}))
        << Told(said);
    omnar::test::EndsWithin(kHostEndWait, "the host's end", [&] { mHost.reset(); });
}

INSTANTIATE_TEST_SUITE_P(, HeldStart, ::testing::Values(5000ms, 6000ms), [](const auto& info) {
    return std::to_string(info.param.count() / 1000) + "SecondsACycle";
});

// A graph held from before the editor's client ran any cycle: its making,
// and its first cycle, wait on the held cycle, and nothing moves, which is a
// stall as much as cycles that stopped.
TEST_F(HostJackEdges, AGraphHeldBeforeTheFirstCycleIsSaidToStandStill) {
    constexpr auto kHold = 20000ms;
    constexpr auto kStallSaidWithin = 12000ms;
    ASSERT_NO_FATAL_FAILURE(StartServer());
    ASSERT_NO_FATAL_FAILURE(StartLongPedal());
    ASSERT_NO_FATAL_FAILURE(HoldGraph(kHold));
    testing::internal::CaptureStderr();
    const auto start = Clock::now();
    ASSERT_NO_FATAL_FAILURE(StartEditor());
    // Within the first held cycle: a few seconds, the editor's start on a
    // held graph included.
    const bool stalled = RunUntil(std::chrono::duration_cast<std::chrono::milliseconds>(
                                      start + kStallSaidWithin - Clock::now()),
                                  [&] { return mHost->JackStalls(); });
    const bool cycled = mHost->FramesProcessed() > 0;
    const auto stalledAfter = Clock::now() - start;
    ASSERT_NO_FATAL_FAILURE(FreeGraph());
    const bool normal =
        RunUntil(30s, [&] { return !mHost->JackStalls() && mHost->FramesProcessed() > 0; });
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(stalled)
        << "a graph held before the first cycle was not said to stand still "
        << "(looked for "
        << std::chrono::duration_cast<std::chrono::milliseconds>(stalledAfter).count() << " ms):\n"
        << said;
    EXPECT_FALSE(cycled) << "the graph ran a cycle before the stall was said";
    EXPECT_TRUE(normal) << "the stall's end was not said, or the audio did not start:\n" << said;
    EXPECT_EQ(omnar::test::JackServerLines(said),
              (std::vector<JackLine>{JackLine::Stall, JackLine::StallEnd}))
        << Told(said);
    omnar::test::EndsWithin(kHostEndWait, "the host's end", [&] { mHost.reset(); });
}
