// A JACK server's return as a user's meets the editor: the server started as
// the guide starts it (not synchronous, its own period), killed with the
// pedal and started again, the pedal a moment after it. The editor runs on
// its own timers, as in the program: its poll, its port watch, its replies.
#include "framework/host/PortMatch.h"
#include "tests/framework/host/HostJackReturnsFixture.h"
#include "tests/support/JackServerLines.h"
#include "tests/support/StoppedProcess.h"
#include "tests/support/Within.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

using namespace host;
using namespace host::test;
using omnar::test::JackLine;
using omnar::test::Within;

TEST_F(HostJackReturns, APedalOnAReturnedServerIsTakenAtItsFirstAnswer) {
    mClientWait = devsim::test::JackClientWait::Asynchronous;
    ASSERT_NO_FATAL_FAILURE(StartHost({"return", false, false, false}));
    mHost->MainWindowShown();
    ASSERT_TRUE(RunUntil(60s, [&] { return Synced(); })) << "not connected at the start";

    mServer->Kill();
    mSim->Kill();
    ASSERT_TRUE(RunUntil(30s,
                         [&] {
                             return !Editor().mConnected &&
                                    mHost->AudioNotice() == StandaloneHost::kNoJackMessage;
                         }))
        << "the server's end not acted on; the row says \"" << mHost->AudioNotice() << "\"";
    ASSERT_NO_FATAL_FAILURE(StartServer());
    ASSERT_TRUE(RunUntil(30s, [&] { return mHost->HasMidiObjects(); }))
        << "the returned server not joined";
    Editor().replies.clear();
    ASSERT_NO_FATAL_FAILURE(StartPedal());
    const auto pedal = Clock::now();

    ASSERT_TRUE(RunUntil(60s, [&] { return Synced(); }))
        << "no sync within a minute of the pedal's return; "
        << TraceCount("SettingsRequest type 0F") << " identity requests reached it";
    RecordProperty(
        "found_ms",
        int(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - pedal).count()));
    const int asked = TraceCount("SettingsRequest type 0F");
    const int answered = TraceCount("SettingsDump type 0F");
    // Each answer before the one taken came before it, on the same ports;
    // only a cycle the editor's input missed (the server says so) loses one,
    // and the poll after it asks again.
    const bool inputMissedACycle =
        mServer->StderrText().find(std::string("client = ") + kProgramClientName +
                                   " was not finished") != std::string::npos;
    if (!inputMissedACycle) {
        EXPECT_EQ(IdentityAnswersTaken(), answered) << "identity answers the editor never took";
    }
    EXPECT_LE(asked, inputMissedACycle ? 3 : 2) << "connected only after " << asked << " polls";
    omnar::test::EndsWithin(kHostEndWait, "the host's end", [&] { mHost.reset(); });
}

// A server killed under a connected pedal, the main loop slow: once the
// host has acted on the end, the status row says so at the editor's next
// turn, names no pedal, and stays so (past a whole poll period).
struct LossCase {
    const char* name;
    bool pedalFirst; // the pedal's ports went first, and were found gone
};

class ServerLostOnASlowLoop : public HostJackReturns,
                              public ::testing::WithParamInterface<LossCase> {};

TEST_P(ServerLostOnASlowLoop, TheStatusRowFollowsTheServer) {
    mClientWait = devsim::test::JackClientWait::Asynchronous;
    ASSERT_NO_FATAL_FAILURE(StartHost({GetParam().name, false, false, false}));
    auto& editor = Editor();
    editor.OpenStatusRow();
    mHost->MainWindowShown();
    ASSERT_TRUE(RunUntil(60s, [&] { return Synced(); })) << "not connected at the start";
    ASSERT_NE(editor.Row().find("DEVICE: "), std::string::npos) << editor.Row();

    if (GetParam().pedalFirst) {
        mSim->Kill();
        ASSERT_TRUE(RunSlowlyUntil(60s, [&] { return !editor.mConnected; }))
            << "the pedal's end went unnoticed";
    }
    mServer->Kill();
    mSim->Kill();
    ASSERT_TRUE(
        RunSlowlyUntil(60s, [&] { return mHost->AudioNotice() == StandaloneHost::kNoJackMessage; }))
        << "the server's end not acted on: \"" << mHost->AudioNotice() << "\"";
    const std::string expected =
        std::string("\nConnecting to the device...\n") + StandaloneHost::kNoJackMessage + "\n";
    const int acted = editor.uiTicks;
    ASSERT_TRUE(RunSlowlyUntil(60s, [&] { return editor.uiTicks >= acted + 2; }));
    EXPECT_EQ(editor.Row(), expected) << "at the turn after the end was acted on";
    int wrong = 0;
    std::string first;
    ASSERT_TRUE(RunSlowlyUntil(120s, [&] {
        if (const std::string row = editor.Row(); row != expected && wrong++ == 0)
            first = row;
        return editor.uiTicks >= acted + 40;
    }));
    EXPECT_EQ(wrong, 0) << "turns whose row was not right, the first:\n" << first;
    omnar::test::EndsWithin(kHostEndWait, "the host's end", [&] { mHost.reset(); });
}

INSTANTIATE_TEST_SUITE_P(, ServerLostOnASlowLoop,
                         ::testing::Values(LossCase{"WithThePedal", false},
                                           LossCase{"AfterThePedal", true}),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {

// Entries of a folder of /proc: a process's descriptors, its threads.
int ProcEntries(const std::string& folder) {
    std::error_code error;
    std::filesystem::directory_iterator entries("/proc/" + folder, error);
    return error ? -1 : int(std::distance(entries, std::filesystem::directory_iterator()));
}

struct SlowCase {
    const char* name;
    // Stopped once a client of this process reaches it (the server's
    // descriptors grow), else at once.
    bool asClientsOpen;
};

class SlowFreshServer : public HostJackReturns, public ::testing::WithParamInterface<SlowCase> {
protected:
    // Stops the fresh server as the row says, the main loop running meanwhile.
    std::unique_ptr<omnar::test::StoppedProcess> StopServer() {
        const pid_t server = mServer->Pid();
        if (!GetParam().asClientsOpen)
            return std::make_unique<omnar::test::StoppedProcess>(server);
        const std::string fds = std::to_string(server) + "/fd";
        const int before = ProcEntries(fds);
        std::unique_ptr<omnar::test::StoppedProcess> stopped;
        std::atomic<bool> done{false};
        std::thread watcher([&] {
            Within(
                30s, [&] { return ProcEntries(fds) > before; }, 1ms);
            stopped = std::make_unique<omnar::test::StoppedProcess>(server);
            done = true;
        });
        RunUntil(60s, [&] { return done.load(); });
        watcher.join();
        return stopped;
    }
};

} // namespace

// Restarts that meet a slow fresh server: stopped for 1 to 6 s just after its
// start, or as the editor's clients open on it. Each end and return is said,
// the pedal found again, and the program's descriptors and threads come back
// to their count. OMNAR_RETURN_CYCLES sets how many (2 by default).
TEST_P(SlowFreshServer, EachReturnIsFollowed) {
    const char* wanted = std::getenv("OMNAR_RETURN_CYCLES");
    const int cycles = wanted ? std::max(1, std::atoi(wanted)) : 2;
    mClientWait = devsim::test::JackClientWait::Asynchronous;
    ASSERT_NO_FATAL_FAILURE(StartHost({GetParam().name, false, false, false}));
    mHost->MainWindowShown();
    ASSERT_TRUE(RunUntil(60s, [&] { return Synced(); })) << "not connected at the start";
    const int fds = ProcEntries("self/fd");
    const int threads = ProcEntries("self/task");
    for (int cycle = 0; cycle < cycles; ++cycle) {
        SCOPED_TRACE("cycle " + std::to_string(cycle));
        testing::internal::CaptureStderr();
        mServer->Kill();
        mSim->Kill();
        const bool ended = RunUntil(60s, [&] {
            return !Editor().mConnected && mHost->AudioNotice() == StandaloneHost::kNoJackMessage;
        });
        ASSERT_NO_FATAL_FAILURE(StartServer());
        {
            const auto stopped = StopServer();
            // The server's stall lasts this long whatever the editor does.
            RunUntil(std::chrono::seconds(1 + cycle % 6), [] { return false; });
        }
        ASSERT_NO_FATAL_FAILURE(StartPedal());
        const auto pedal = Clock::now();
        const bool found = RunUntil(90s, [&] { return Synced(); });
        RecordProperty(
            "found_ms_" + std::to_string(cycle),
            int(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - pedal)
                    .count()));
        const std::string said = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(ended) << "the server's end not acted on:\n" << said;
        EXPECT_NE(said.find("the JACK server went away"), std::string::npos) << said;
        EXPECT_NE(said.find("a JACK server answers again"), std::string::npos) << said;
        ASSERT_TRUE(found) << "the pedal not found again:\n" << said;
    }
    EXPECT_TRUE(RunUntil(
        30s, [&] { return ProcEntries("self/fd") <= fds && ProcEntries("self/task") <= threads; }))
        << ProcEntries("self/fd") << " descriptors (" << fds << " before), "
        << ProcEntries("self/task") << " threads (" << threads << " before)";
    omnar::test::EndsWithin(kHostEndWait, "the host's end", [&] { mHost.reset(); });
}

INSTANTIATE_TEST_SUITE_P(, SlowFreshServer,
                         ::testing::Values(SlowCase{"JustAfterItsStart", false},
                                           SlowCase{"AsTheEditorsClientsOpen", true}),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {

struct StopCase {
    const char* name;
    std::chrono::seconds length;
};

// The main loop's turns, timed each: a turn is one pass of the loop's
// pending work, the editor's timers included.
class ServerStopped : public HostJackReturns, public ::testing::WithParamInterface<StopCase> {
protected:
    bool RunTimedUntil(std::chrono::milliseconds limit, const std::function<bool()>& condition) {
        return Within(limit, [&] {
            for (bool more = true; more;) {
                const auto start = Clock::now();
                more = ak::RunLoop::Iterate(false);
                mLongestTurn = std::max(mLongestTurn, Clock::now() - start);
            }
            return condition();
        });
    }
    Clock::duration mLongestTurn{};
};

} // namespace

// A server stopped under a connected pedal, the editor on its own timers:
// the stall is said once, on stderr and on the status row (over the pedal's
// serial), once the server's cycles have stood still a moment; its end once
// they move, and the row shows the pedal again; the main loop is never held
// for it. The pedal, which may have missed what was sent meanwhile, is asked
// again within a poll period of the end, its connection kept: the poll asks
// only a pedal not connected.
TEST_P(ServerStopped, TheStallAndItsEndAreSaidOnceAndThePedalIsAskedAgain) {
    mClientWait = devsim::test::JackClientWait::Asynchronous;
    ASSERT_NO_FATAL_FAILURE(StartHost({GetParam().name, false, false, false}));
    Editor().OpenStatusRow();
    mHost->MainWindowShown();
    ASSERT_TRUE(RunUntil(120s, [&] { return Editor().Settled(); }))
        << "not connected and synced at the start";
    const std::string rowBefore = Editor().Row();
    ASSERT_NE(rowBefore.find("SERIAL: "), std::string::npos) << rowBefore;
    // What the pedal was asked before the stall's end.
    const int askedBefore = TraceCount("SettingsRequest type 0F");
    testing::internal::CaptureStderr();
    bool stallShown = false;
    {
        omnar::test::StoppedProcess stopped(mServer->Pid());
        const auto until = Clock::now() + GetParam().length;
        RunTimedUntil(GetParam().length + 5s, [&] {
            stallShown |=
                Editor().Row().find(StandaloneHost::kJackStallMessage) != std::string::npos;
            return Clock::now() >= until;
        });
    }
    const bool ended = RunTimedUntil(60s, [&] { return !mHost->JackStalls(); });
    const auto end = Clock::now();
    // A pedal lost meanwhile, and found again, would have been asked by the poll.
    const bool connectedAtEnd = Editor().mConnected;
    bool lostSinceEnd = false;
    const bool asked = RunTimedUntil(30s, [&] {
        lostSinceEnd |= !Editor().mConnected;
        return TraceCount("SettingsRequest type 0F") > askedBefore;
    });
    const auto askedAfter = Clock::now() - end;
    // Past the end, for a second line of either kind to show.
    RunTimedUntil(3s, [] { return false; });
    const std::string said = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(ended) << "the stall's end was not said:\n" << said;
    EXPECT_EQ(LinesSaid(said, "OmnarControl: the JACK server does not answer"), 1) << said;
    EXPECT_EQ(LinesSaid(said, "OmnarControl: the JACK server answers again"), 1) << said;
    EXPECT_TRUE(stallShown) << "the status row did not say the server does not answer";
    EXPECT_EQ(mHost->AudioNotice(), "") << "the status row after the stall";
    EXPECT_LT(mLongestTurn, 500ms)
        << "the main loop was held "
        << std::chrono::duration_cast<std::chrono::milliseconds>(mLongestTurn).count() << " ms";
    ASSERT_TRUE(asked) << "the pedal was not asked again within 30 s of the end";
    if (connectedAtEnd) {
        EXPECT_FALSE(lostSinceEnd) << "the pedal was asked again only once lost and polled for";
    }
    // One poll period: 33 ticks of 100 ms.
    EXPECT_LE(askedAfter, 3300ms)
        << "asked " << std::chrono::duration_cast<std::chrono::milliseconds>(askedAfter).count()
        << " ms after the end";
    testing::internal::CaptureStderr();
    const bool taken = RunUntil(30s, [&] { return Editor().mConnected; });
    const std::string saidLater = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(taken) << "the pedal was not taken again after the stall:\n"
                       << said << "then:\n"
                       << saidLater << TraceCount("SettingsRequest type 0F")
                       << " identity requests reached the pedal, "
                       << TraceCount("SettingsDump type 0F") << " answered";
    EXPECT_TRUE(RunUntil(30s, [&] { return Editor().Row() == rowBefore; }))
        << "the row after the stall:\n"
        << Editor().Row();
    omnar::test::EndsWithin(kHostEndWait, "the host's end", [&] { mHost.reset(); });
}

INSTANTIATE_TEST_SUITE_P(, ServerStopped,
                         ::testing::Values(StopCase{"TenSeconds", 10s},
                                           StopCase{"ThirtySeconds", 30s}),
                         [](const auto& info) { return std::string(info.param.name); });

// A first start on a machine with no sound card, onto a server that was
// started and then stopped before the editor: the server is there, taking
// the editor's client, so it is never said to be absent; nothing is said of
// it unless its cycles are seen to stand still. Once it runs again the audio
// starts with no user action, and the row says nothing more.
TEST_F(HostJackReturns, AFirstStartOntoAStoppedServerNeverCallsItAbsent) {
    mClientWait = devsim::test::JackClientWait::Asynchronous;
    ASSERT_NO_FATAL_FAILURE(StartServer());
    // ALSA with an empty configuration: no sound card, no sequencer.
    ASSERT_NO_FATAL_FAILURE(MakeHost({"FirstStart", false, false, true}));
    std::filesystem::remove(mDir / "config" / "OmnarControl" / "settings.ini");
    testing::internal::CaptureStderr();
    std::vector<std::string> notices;
    const auto noteRow = [&] {
        if (notices.empty() || notices.back() != mHost->AudioNotice())
            notices.push_back(mHost->AudioNotice());
    };
    bool started = false;
    {
        omnar::test::StoppedProcess stopped(mServer->Pid());
        ASSERT_TRUE(stopped.Stopped(10s)) << "the server did not stop";
        started = mHost->StartUp();
        if (started) {
            mHost->ApplyAudioSettings();
            noteRow();
            Editor().OpenStatusRow();
            mHost->MainWindowShown();
            // The stop outlasts what counts as a stall, the editor looking meanwhile.
            const auto stoppedAt = Clock::now();
            RunUntil(60s, [&] {
                noteRow();
                return Clock::now() - stoppedAt > 2 * kJackStallBound + 1s;
            });
        }
    }
    const bool audioRuns = started && RunUntil(60s, [&] {
                               noteRow();
                               return mHost->FramesProcessed() > 0 && mHost->AudioNotice().empty();
                           });
    const std::string said = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(started);
    for (const std::string& notice : notices) {
        EXPECT_TRUE(notice.empty() || notice == StandaloneHost::kJackStallMessage)
            << "the status row said \"" << notice << "\" of a server that is there:\n"
            << said;
    }
    EXPECT_EQ(LinesSaid(said, std::string("OmnarControl: ") + StandaloneHost::kNoAudioNotice), 0)
        << said;
    EXPECT_EQ(LinesSaid(said, "OmnarControl: no JACK server answers; waiting for one"), 0) << said;
    // Nothing said on stderr, so nothing taken back there.
    EXPECT_EQ(LinesSaid(said, std::string("OmnarControl: ") + StandaloneHost::kAudioStartsMessage),
              0)
        << said;
    EXPECT_TRUE(audioRuns) << "the audio did not start once the server ran; the row says \""
                           << mHost->AudioNotice() << "\":\n"
                           << said;
    const std::vector<std::string> drivers = mHost->DriverNames();
    const auto jack = std::find(drivers.begin(), drivers.end(), StandaloneHost::kJackDriverName);
    EXPECT_EQ(mHost->Settings().driver, int(jack - drivers.begin())) << "the server was not taken";
    EXPECT_EQ(mMessages, std::vector<std::string>{});
    omnar::test::EndsWithin(kHostEndWait, "the host's end", [&] { mHost.reset(); });
}

namespace {

struct RoundsCase {
    const char* name;
    devsim::test::JackClientWait wait;
    unsigned periodFrames;
};

// A server ended by SIGTERM (its clients told) and by SIGKILL in turn, started
// as a user starts one: jackd's own client timeout, the rate and period of
// the guide's server (asynchronous) or of a low-latency synchronous one.
class ReturnsOfEitherKind : public HostJackReturns,
                            public ::testing::WithParamInterface<RoundsCase> {
protected:
    // The main loop runs while the server ends on SIGTERM: a client of it
    // that does not answer holds its end up to the client timeout.
    void EndServer(bool kill) {
        if (kill) {
            mServer->Kill();
            return;
        }
        ::kill(mServer->Pid(), SIGTERM);
        RunUntil(devsim::test::kJackServerStopGrace,
                 [&] { return mServer->WaitForExit(0ms).has_value(); });
        mServer->Kill(); // reaps it, or ends it had it not ended
    }

    static constexpr int kSettleSeconds = 10;

    // The seed of a run's pauses: OMNAR_RETURN_SEED replays a run's.
    static uint64_t PauseSeed() {
        if (const char* given = std::getenv("OMNAR_RETURN_SEED"))
            return std::strtoull(given, nullptr, 10);
        return uint64_t(std::chrono::system_clock::now().time_since_epoch().count());
    }

    // The main loop runs until the server has run a second by its own
    // frame count.
    bool ServerRanASecond() {
        const std::optional<uint32_t> from = ServerFrameTime();
        return from && RunUntil(30s, [&] {
                   const std::optional<uint32_t> now = ServerFrameTime();
                   return now && *now - *from >= mServerRate;
               });
    }

    // What the server said from that place in its stderr on.
    std::string ServerSaidSince(std::size_t place) const {
        const std::string said = mServer->StderrText();
        return place < said.size() ? said.substr(place) : std::string();
    }
    // Its lines there that the editor's client or the pedal's had not
    // finished a cycle.
    std::vector<std::string> UnfinishedSince(std::size_t place) const {
        return devsim::test::UnfinishedCycleLines(
            ServerSaidSince(place), [&](const std::string& client) {
                return IsProgramClient(client) || client == SimName();
            });
    }
};

std::string OneALine(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text.empty() ? "none\n" : text;
}

std::string Milliseconds(Clock::duration span) {
    return std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(span).count());
}

} // namespace

// The editor synced to the pedal; the server, and the pedal with it, ended
// and started again, round after round, by SIGTERM and SIGKILL in turn, each
// after a pause drawn as a user's: the server 0.2 to 3 s after its end, the
// pedal up to 2 s after the server answers. Each round the pedal is asked
// for its sync within 30 s of its return; once the server has then run a
// second, the editor has one client on it, under its name, and neither its
// client nor the pedal's leaves a cycle unfinished until the next end.
// OMNAR_RETURN_ROUNDS sets how many rounds (10 by default), OMNAR_RETURN_SEED
// the pauses' seed (the log gives each run's).
TEST_P(ReturnsOfEitherKind, ThePedalIsSyncedAfterEachReturn) {
    const char* wanted = std::getenv("OMNAR_RETURN_ROUNDS");
    const int rounds = wanted ? std::max(1, std::atoi(wanted)) : 10;
    const uint64_t seed = PauseSeed();
    std::fprintf(stderr, "the returns' pauses: OMNAR_RETURN_SEED=%llu\n",
                 static_cast<unsigned long long>(seed));
    RecordProperty("return_seed", std::to_string(seed));
    std::mt19937_64 random(seed);
    std::uniform_int_distribution<int> serverPause(200, 3000);
    std::uniform_int_distribution<int> pedalPause(0, 2000);
    mClientWait = GetParam().wait;
    mServerRate = 48000;
    mServerPeriod = GetParam().periodFrames;
    mClientTimeout = std::nullopt;
    ASSERT_NO_FATAL_FAILURE(StartHost({GetParam().name, false, false, false}));
    mHost->MainWindowShown();
    ASSERT_TRUE(RunUntil(60s, [&] { return Synced(); })) << "not synced at the start";
    testing::internal::CaptureStderr();
    std::string lost;
    std::string syncedAfter;
    std::string story;
    Clock::duration slowest{};
    // A loaded machine may wake a client late now and then; a client the
    // program no longer serves misses every cycle. The return has settled
    // at the first second of the server's cycles in which neither the
    // editor's client nor devsim's missed one, looked for up to ten seconds.
    const auto settles = [&](const std::string& round) {
        std::vector<std::string> missed;
        for (int second = 0; second < kSettleSeconds; ++second) {
            const std::size_t from = mServer->StderrText().size();
            if (!ServerRanASecond())
                return false;
            const std::vector<std::string> unfinished = UnfinishedSince(from);
            if (unfinished.empty())
                return true;
            missed.insert(missed.end(), unfinished.begin(), unfinished.end());
        }
        ADD_FAILURE() << "round " << round << ": no second of the server without a missed cycle"
                      << " in " << kSettleSeconds << " s:\n"
                      << OneALine(missed);
        return false;
    };
    for (int round = 1; round <= rounds; ++round) {
        const bool kill = round % 2 == 0;
        const std::string what = std::to_string(round) + (kill ? " (SIGKILL)" : " (SIGTERM)");
        SCOPED_TRACE("round " + what);
        const auto serverAfter = std::chrono::milliseconds(serverPause(random));
        const auto pedalAfter = std::chrono::milliseconds(pedalPause(random));
        ASSERT_NO_FATAL_FAILURE(EndServer(kill));
        mSim->Kill();
        const auto ended = Clock::now();
        // How long the editor took to let the pedal go, once it did.
        std::optional<Clock::duration> noticed;
        const auto watching = [&](std::function<bool()> done) {
            return [&, done] {
                if (!noticed && !Editor().mConnected)
                    noticed = Clock::now() - ended;
                return done();
            };
        };
        // As a user restarts it, whether the editor has acted on the end or
        // not: it may meet the returned server before the pedal's ports.
        RunUntil(std::chrono::duration_cast<std::chrono::milliseconds>(ended + serverAfter -
                                                                       Clock::now()),
                 watching([] { return false; }));
        ASSERT_NO_FATAL_FAILURE(StartServer());
        RunUntil(pedalAfter, watching([] { return false; }));
        ASSERT_NO_FATAL_FAILURE(StartPedal());
        const auto pedal = Clock::now();
        const bool synced = RunUntil(30s, watching([&] { return noticed && Synced(); }));
        ASSERT_TRUE(noticed) << "the server's end not acted on";
        const auto after = Clock::now() - pedal;
        syncedAfter += " " + (synced ? Milliseconds(after) : std::string("-"));
        slowest = synced ? std::max(slowest, after) : slowest;
        // Whatever the editor holds, the rounds go on.
        if (!synced)
            lost += "\nround " + what + ": " +
                    std::to_string(TraceCount("SettingsRequest type 0F")) +
                    " identity requests answered, none taken" +
                    (UnfinishedSince(0).empty() ? "" : "; the server waited on a client");
        const std::vector<std::string> clients = ProgramClientsOnServer();
        EXPECT_EQ(clients, std::vector<std::string>{kProgramClientName})
            << "the editor's clients on the server after the return";
        const bool settled = settles(what);
        std::string named;
        for (const std::string& client : clients)
            named += " \"" + client + "\"";
        story += "round " + what + ": end acted on after " + Milliseconds(*noticed) +
                 " ms, server after " + std::to_string(serverAfter.count()) + " ms, pedal " +
                 std::to_string(pedalAfter.count()) + " ms after it, " +
                 (synced ? "synced after " + Milliseconds(after) + " ms" : "not synced") +
                 "; the editor's clients:" + (named.empty() ? " none" : named) +
                 (settled ? "" : "; never settled") + "\n";
    }
    const std::string said = testing::internal::GetCapturedStderr();
    // What was said goes on to the log, a sanitizer's report with it.
    std::fputs(said.c_str(), stderr);
    RecordProperty("synced_ms_after_each_return", syncedAfter);
    std::fprintf(stderr, "%sthe returns' pauses: OMNAR_RETURN_SEED=%llu\n", story.c_str(),
                 static_cast<unsigned long long>(seed));
    std::fprintf(stderr, "synced after each return (ms):%s (slowest %s)\n", syncedAfter.c_str(),
                 Milliseconds(slowest).c_str());
    EXPECT_TRUE(lost.empty()) << "the pedal not synced within 30 s of its return:" << lost;
    // Each return is one end and one answer; a server that answers again is
    // never then said to be absent until it ends once more.
    const std::vector<JackLine> lines = omnar::test::JackServerLines(said);
    EXPECT_EQ(omnar::test::Count(lines, JackLine::WentAway), rounds);
    EXPECT_EQ(omnar::test::Count(lines, JackLine::Back), rounds);
    for (std::size_t i = 1; i < lines.size(); ++i)
        EXPECT_FALSE(lines[i - 1] == JackLine::Back && lines[i] == JackLine::NoServer)
            << "no server said of one that answered: " << omnar::test::Describe(lines);
    omnar::test::EndsWithin(kHostEndWait, "the host's end", [&] { mHost.reset(); });
}

INSTANTIATE_TEST_SUITE_P(
    , ReturnsOfEitherKind,
    ::testing::Values(RoundsCase{"Synchronous", devsim::test::JackClientWait::Synchronous, 256},
                      RoundsCase{"Asynchronous", devsim::test::JackClientWait::Asynchronous, 1024}),
    [](const auto& info) { return std::string(info.param.name); });
