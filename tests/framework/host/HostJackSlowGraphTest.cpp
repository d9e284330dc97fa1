// A synchronous JACK server whose graph one slow client holds 2.5 s or 4 s a
// cycle (with a burst of short cycles between held ones), as a loaded
// machine's server was seen to run: every client's activation
// and close waits for such cycles, and so does every MIDI message. The
// editor runs on its own timers, at the program's start or across a return
// of the server: what it started on the server is waited for and kept, the
// slow graph is said once, and the pedal behind it is asked and found.
#include "tests/devsim/ClientArrivals.h"
#include "tests/framework/host/HostJackSlowGraphFixture.h"
#include "tests/support/JackServerLines.h"
#include "tests/support/Within.h"

using namespace host;
using namespace host::test;
using omnar::test::JackLine;
using omnar::test::Within;

namespace {

// The identity poll's period: 33 ticks of 100 ms.
constexpr auto kPollPeriod = std::chrono::milliseconds(3300);

struct GraphCase {
    const char* name;
    bool atStart; // the program starts on the slow graph, else the server returns as one
    // How long each cycle is held: past the stall bound the graph stands
    // still between cycles, and is said to once; within it every open still
    // takes longer than the window's wait, but the server answers, and
    // nothing is said.
    std::chrono::milliseconds heldCycle;
    // Short cycles after each held one, as a synchronous server under load
    // that gives up waiting on the graph runs between held ones: no end of
    // the stall.
    int quickCycles = 0;
    bool StandsStill() const { return heldCycle > kJackStallBound; }
    // What the editor says of the server from the graph's hold on: a return
    // is said first, once the server takes a client; the stall once, and
    // its end once the graph is normal again, whatever quick cycles a
    // synchronous server that gives up waiting on the graph runs between
    // held ones.
    std::vector<JackLine> Said() const {
        std::vector<JackLine> said;
        if (!atStart)
            said.push_back(JackLine::Back);
        if (StandsStill())
            said.insert(said.end(), {JackLine::Stall, JackLine::StallEnd});
        return said;
    }
    // The pedal's first request and answer go through the editor's clients'
    // activations, each a cycle or two of the graph.
    std::chrono::milliseconds AskedWithin() const { return std::max(45000ms, 18 * heldCycle); }
};

void PrintTo(const GraphCase& c, std::ostream* os) {
    *os << c.name;
}

class SlowGraph : public HostJackSlowGraph, public ::testing::WithParamInterface<GraphCase> {
protected:
    int IdentityRequests() { return TraceCount("SettingsRequest type 0F"); }
    static constexpr int kHeldCyclesOnceIdle = 4;
};

} // namespace

TEST_P(SlowGraph, APedalBehindItIsAskedAndFoundOnceItIsNormal) {
    const Row row{GetParam().name, false, false, false};
    if (GetParam().atStart) {
        ASSERT_NO_FATAL_FAILURE(StartServer());
    } else {
        ASSERT_NO_FATAL_FAILURE(StartHost(row));
        mHost->MainWindowShown();
        ASSERT_TRUE(RunUntil(120s, [&] { return Editor().Settled(); }))
            << "not connected and synced at the start";
        mServer->Kill();
        mSim->Kill();
        ASSERT_TRUE(RunUntil(60s, [&] { return !Editor().mConnected; }))
            << "the server's end not acted on";
        ASSERT_NO_FATAL_FAILURE(StartServer());
    }
    ASSERT_NO_FATAL_FAILURE(StartLongPedal());
    devsim::test::ClientArrivals registrations(mServerName + "-counter", mDir);
    ASSERT_TRUE(registrations.Listening());
    ASSERT_NO_FATAL_FAILURE(HoldGraph(GetParam().heldCycle, GetParam().quickCycles));

    testing::internal::CaptureStderr();
    if (GetParam().atStart) {
        ASSERT_NO_FATAL_FAILURE(MakeHost(row));
        mHost->StartUp();
        mHost->ApplyAudioSettings();
        mHost->MainWindowShown();
    }
    const bool asked = RunUntil(GetParam().AskedWithin(), [&] { return IdentityRequests() > 0; });
    // The graph held on with nothing asked of the server, only the watch's
    // cycles to tell.
    const bool idle =
        RunUntil(std::max(60000ms, 15 * GetParam().heldCycle), [] { return JackWorker::Idle(); });
    const bool heldOn = RunHeldCycles(kHeldCyclesOnceIdle);
    ASSERT_NO_FATAL_FAILURE(FreeGraph());
    const auto normal = Clock::now();
    const bool connected = RunUntil(30s, [&] { return Editor().mConnected; });
    const auto connectedAfter = Clock::now() - normal;
    // The stall's end said, when it was, and the audio running: no line of
    // this graph is left to come.
    const bool settled =
        RunUntil(30s, [&] { return !mHost->JackStalls() && mHost->FramesProcessed() > 0; });
    const std::string said = testing::internal::GetCapturedStderr();

    EXPECT_TRUE(idle) << "the editor's calls on the server still went on a minute after it asked";
    EXPECT_TRUE(heldOn) << "the slow client held no " << kHeldCyclesOnceIdle << " cycles";
    EXPECT_TRUE(asked)
        << "the pedal was not asked within "
        << std::chrono::duration_cast<std::chrono::seconds>(GetParam().AskedWithin()).count()
        << " s of a slow graph:\n"
        << said;
    EXPECT_EQ(registrations.Count(kProgramClientName), 1)
        << "registrations of the editor's client:\n"
        << said;
    const std::vector<JackLine> lines = omnar::test::JackServerLines(said);
    EXPECT_EQ(lines, GetParam().Said())
        << "said of the server: " << omnar::test::Describe(lines) << "\n"
        << said;
    EXPECT_TRUE(settled) << "the stall's end was not said, or the audio did not start:\n" << said;
    ASSERT_TRUE(connected) << "the pedal not found within 30 s of a normal graph:\n" << said;
    EXPECT_LE(connectedAfter, kPollPeriod)
        << "found " << std::chrono::duration_cast<std::chrono::milliseconds>(connectedAfter).count()
        << " ms after the graph was normal again";
    omnar::test::EndsWithin(kHostEndWait, "the host's end", [&] { mHost.reset(); });
}

// Five seconds a cycle is about as long as jackd waits on its graph before
// it refuses a client: a start there may see its client refused and made
// again, and still says the stall once and takes it back; a return there
// holds the making past the stall bound, and is said before the stall.
INSTANTIATE_TEST_SUITE_P(
    , SlowGraph,
    ::testing::Values(GraphCase{"AtTheStart", true, 2500ms}, GraphCase{"AtAReturn", false, 2500ms},
                      GraphCase{"SlowerThanTheWaitAtAReturn", false, 700ms},
                      GraphCase{"FourSecondsWithBurstsAtAReturn", false, 4000ms, 2},
                      GraphCase{"FiveSecondsAtTheStart", true, 5000ms},
                      GraphCase{"FiveSecondsAtAReturn", false, 5000ms}),
    [](const auto& info) { return std::string(info.param.name); });
