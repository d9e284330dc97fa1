// A JACK server that stalls (stopped with SIGSTOP) while the host waits on
// it: the port watch's looks go on as the editor's timer makes them, and
// once the server runs again the host finds it with no user action.
#include "framework/host/JackServer.h"
#include "framework/host/JackSession.h"
#include "framework/host/JackWorker.h"
#include "framework/host/PortMatch.h"
#include "tests/framework/host/FakeJackWatch.h"
#include "tests/framework/host/HostJackFixture.h"
#include "tests/support/StoppedProcess.h"
#include "tests/support/Within.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <functional>
#include <thread>
#include <utility>
#include <vector>

using namespace host;
using namespace host::test;
using omnar::test::Within;

namespace {

using StoppedServer = omnar::test::StoppedProcess;

// Whether `end` returns while the server stays stopped; another thread lets
// the server run again after 30 s whatever happened, so an end stuck on it
// returns too.
bool EndsWhileStopped(pid_t server, const std::function<void()>& end) {
    std::atomic<bool> ended{false};
    bool endedWhileStopped = false;
    StoppedServer stopped(server);
    std::thread observer([&] {
        endedWhileStopped = Within(30s, [&] { return ended.load(); });
        stopped.Resume();
    });
    end();
    ended = true;
    observer.join();
    return endedWhileStopped;
}

// What the editor does while the server is stopped.
enum class Stalled {
    Restart,     // the server ended and a new one was started, stopped before it answered
    Listing,     // the running server stopped while devices are listed
    Preferences, // the running server stopped while Preferences applies its choices
};

struct StallCase {
    const char* name;
    Stalled when;
};

void PrintTo(const StallCase& c, std::ostream* os) {
    *os << c.name;
}

class HostJackStall : public HostJackTest, public ::testing::WithParamInterface<StallCase> {
protected:
    // What the editor's timer does each turn: the port watch's look, and a
    // device listing, or the stream and ports opened again, as Preferences
    // makes them.
    void Turn() {
        if (GetParam().when == Stalled::Preferences) {
            mHost->ApplyAudioSettings();
            mHost->OpenMidiPortByName(MidiDirection::Input, mHost->Settings().midiInput);
            mHost->OpenMidiPortByName(MidiDirection::Output, mHost->Settings().midiOutput);
        }
        mHost->RefindMidiPorts();
        if (GetParam().when == Stalled::Listing)
            mHost->ListAudioDevices();
        if (mHost->AudioNotice() == StandaloneHost::kJackStallMessage)
            mStallSaid = true;
    }
    bool mStallSaid = false;
};

} // namespace

TEST_P(HostJackStall, TheLooksGoOnAndTheServerIsFoundOnceItRuns) {
    const StallCase& c = GetParam();
    mClientWait = devsim::test::JackClientWait::Asynchronous;
    ASSERT_NO_FATAL_FAILURE(StartHost({c.name, false, false, false}));
    ASSERT_TRUE(Within(10s, [&] { return mHost->FramesProcessed() > 0; })) << "no audio ran";
    // The main window is on the screen: nothing may freeze it from here on.
    mHost->MainWindowShown();
    if (c.when == Stalled::Restart) {
        mServer->Kill();
        mSim->Kill();
        ASSERT_TRUE(Within(10s, [&] { return mHost->RefindMidiPorts(); }))
            << "the server's end went unnoticed for 10 s";
        ASSERT_NO_FATAL_FAILURE(StartServer());
    }

    // The looks made while the server is stopped are counted by the main
    // thread; another thread waits for enough of them, and for the stop to
    // have lasted past what counts as a stall, then lets the server run again
    // whatever happened, so a look stuck on the server ends too.
    std::atomic<int> looks{0};
    std::atomic<bool> resumed{false};
    bool lookedOn = false;
    {
        StoppedServer stopped(mServer->Pid());
        const auto stoppedAt = Clock::now();
        std::thread observer([&] {
            lookedOn = Within(30s, [&] {
                return looks.load() >= 5 && Clock::now() - stoppedAt > kJackStallBound + 1s;
            });
            stopped.Resume();
            resumed = true;
        });
        while (!resumed.load()) {
            Turn();
            ++looks;
        }
        observer.join();
    }
    EXPECT_TRUE(lookedOn) << "the looks stopped with the server: " << looks.load() << " in 30 s";

    if (c.when == Stalled::Preferences) {
        EXPECT_TRUE(mStallSaid) << "the status row did not say the server does not answer";
    }

    // The stream runs when its count moves between two looks (a stream
    // opened anew counts from nought).
    uint32_t frames = mHost->FramesProcessed();
    EXPECT_TRUE(Within(30s,
                       [&] {
                           Turn();
                           const bool running =
                               std::exchange(frames, mHost->FramesProcessed()) != frames;
                           return running && !mHost->AudioOutputIds().empty() &&
                                  mHost->HasMidiObjects() && mHost->AudioNotice().empty();
                       }))
        << "the server was not found again once it ran; the status row says \""
        << mHost->AudioNotice() << "\"";
    // The pedal, where it stayed, answers through the ports opened again.
    if (c.when != Stalled::Restart) {
        EXPECT_TRUE(ExchangeIdentity(Editor())) << "the pedal did not answer once the server ran";
    }
    EXPECT_EQ(mMessages, std::vector<std::string>{}) << "a box stood for the stall";
    omnar::test::EndsWithin(kHostEndWait, "the host's end", [&] { mHost.reset(); });
}

INSTANTIATE_TEST_SUITE_P(, HostJackStall,
                         ::testing::Values(StallCase{"ARestartedServer", Stalled::Restart},
                                           StallCase{"TheDeviceListing", Stalled::Listing},
                                           StallCase{"ThePreferencesApplied",
                                                     Stalled::Preferences}),
                         [](const auto& info) { return std::string(info.param.name); });

// The program ends with its stream running and its ports open while the
// server stalls: the main thread waits for their clients no longer than
// the worker's patience, and they close on the worker once the server runs.
TEST_F(HostJackTest, TheHostsEndWaitsForAStoppedServerNoLongerThanItsPatience) {
    mClientWait = devsim::test::JackClientWait::Asynchronous;
    ASSERT_NO_FATAL_FAILURE(StartHost({"TheHostsEnd", false, false, false}));
    ASSERT_TRUE(Within(10s, [&] { return mHost->FramesProcessed() > 0; })) << "no audio ran";
    ASSERT_TRUE(ExchangeIdentity(Editor())) << "the pedal did not answer";
    mHost->MainWindowShown();
    EXPECT_TRUE(EndsWhileStopped(mServer->Pid(), [&] { mHost.reset(); }))
        << "the host's end waited for the stopped server";
    JackWorker::SetPatience(kJackPatienceAtStart);
    // Every client the host left to the worker leaves the server once it
    // runs. Looked at once the closes ended: a client opened to look, every
    // few milliseconds, would tell the closing clients of each open and close,
    // and libjack can leave a lock taken when a client closes while it is
    // being told (every later open or close in the process then waits on it).
    EXPECT_TRUE(Within(30s, [] { return JackWorker::Idle(); }))
        << "the closes the host handed over did not end once the server ran";
    const std::vector<std::string> clients = ClientsWithPorts();
    EXPECT_TRUE(std::none_of(clients.begin(), clients.end(), [](const std::string& client) {
        return client.starts_with("OmnarControl");
    })) << "the host's clients stayed on the server";
}

// The program's one client, the watch on it, closed at the program's end
// while the server stalls: the main thread waits for it no longer than its
// patience, and the close ends on the worker once the server runs again,
// taking the client off the server.
TEST_F(HostJackTest, TheSessionsEndWaitsForAStoppedServerNoLongerThanItsPatience) {
    ASSERT_NO_FATAL_FAILURE(StartServer());
    auto session = std::make_shared<JackSession>(kProgramClientName);
    auto watch = MakeJackWatch(session);
    ASSERT_TRUE(Within(10s, [&] { return watch->Answers(); })) << "the server went unseen";
    // A port, whose name the server's probe reads without spaces.
    session->OpenMidiPort(JackSession::Side::Input, "midi_in");
    ASSERT_TRUE(GraphHas("port OmnarControl:midi_in")) << "the port was not made";
    JackWorker::SetPatience(kJackPatienceWithWindow);
    EXPECT_TRUE(EndsWhileStopped(mServer->Pid(), [&] {
        watch.reset();
        session.reset();
    })) << "the session's end waited for the stopped server";
    JackWorker::SetPatience(kJackPatienceAtStart);
    EXPECT_TRUE(Within(30s, [] { return JackWorker::Idle(); }))
        << "the close handed to the worker did not end once the server ran";
    EXPECT_FALSE(GraphHas("port OmnarControl:midi_in")) << "the client stayed on the server";
}

namespace {

// A stream's callback that counts its cycles in the atomic it is given.
int CountCycle(double*, double*, unsigned, void* cycles) {
    ++*static_cast<std::atomic<int>*>(cycles);
    return 0;
}

} // namespace

// The stream stopped while its server ran, then closed (as the program's
// quit closes it) while the server stalls: the close's wait on the server
// is the worker's, never the main thread's, which waits no longer than its
// patience; once the server runs the stream's ports leave it, and the
// client stays for the other views of it.
TEST_F(HostJackTest, TheStreamsCloseWaitsForAStoppedServerNoLongerThanItsPatience) {
    mClientWait = devsim::test::JackClientWait::Asynchronous;
    ASSERT_NO_FATAL_FAILURE(StartServer());
    std::atomic<int> cycles{0};
    const auto session = std::make_shared<JackSession>(kProgramClientName);
    unsigned frames = 256;
    // A bound, not a speed: the open goes on on the worker past its patience.
    ASSERT_TRUE(Within(30s, [&] {
        try {
            session->OpenAudio({"system", 2, 0}, nullptr, mServerRate, frames, CountCycle, &cycles);
            return true;
        } catch (const JackNoAnswer&) {
            return false;
        }
    })) << "the stream did not open";
    session->RunAudio(true);
    ASSERT_TRUE(Within(10s, [&] { return cycles.load() > 0; })) << "the stream never ran";
    session->RunAudio(false);
    ASSERT_TRUE(GraphHas("port OmnarControl:out_1")) << "the stream's port is not on the server";
    JackWorker::SetPatience(kJackPatienceWithWindow);
    EXPECT_TRUE(EndsWhileStopped(mServer->Pid(), [&] { session->CloseAudio(); }))
        << "the stream's close waited for the stopped server";
    JackWorker::SetPatience(kJackPatienceAtStart);
    EXPECT_TRUE(Within(30s, [] { return JackWorker::Idle(); }))
        << "the close handed to the worker did not end once the server ran";
    EXPECT_FALSE(session->AudioOpen());
    EXPECT_FALSE(GraphHas("port OmnarControl:out_1")) << "the stream's port stayed";
    EXPECT_TRUE(session->Reach()) << "the client went with its stream";
}

// The stream opened while the server stalls (Preferences' OK then): the main
// thread gives up on it within its patience while the ports' making goes on
// on the worker. Once the server runs the stream opens and runs: the ports
// made meanwhile never stand in the way of the stream's own.
TEST_F(HostJackTest, AStreamOpenedWhileTheServerStallsOpensOnceItRuns) {
    mClientWait = devsim::test::JackClientWait::Asynchronous;
    ASSERT_NO_FATAL_FAILURE(StartServer());
    std::atomic<int> cycles{0};
    const auto session = std::make_shared<JackSession>(kProgramClientName);
    ASSERT_TRUE(Within(30s, [&] { return session->Reach(); })) << "the server went unseen";
    const auto open = [&] {
        unsigned frames = 256;
        session->OpenAudio({"system", 2, 0}, nullptr, mServerRate, frames, CountCycle, &cycles);
    };
    JackWorker::SetPatience(kJackPatienceWithWindow);
    {
        StoppedServer stopped(mServer->Pid());
        ASSERT_TRUE(stopped.Stopped(10s)) << "the server did not stop";
        EXPECT_THROW(open(), JackNoAnswer) << "a stream opened on the stopped server";
    }
    std::string refusal;
    EXPECT_TRUE(Within(30s,
                       [&] {
                           try {
                               open();
                               return true;
                           } catch (const JackNoAnswer&) {
                               return false;
                           } catch (const std::exception& e) {
                               refusal = e.what();
                               return false;
                           }
                       }))
        << "the stream did not open once the server ran; the last refusal: " << refusal;
    JackWorker::SetPatience(kJackPatienceAtStart);
    session->RunAudio(true);
    EXPECT_TRUE(Within(10s, [&] { return cycles.load() > 0; })) << "the stream never ran";
    session->CloseAudio();
}

// The MIDI objects made while the watch still takes a server for there but
// none is (it ended, or has not started): their own clients' opens failed.
// A later look must not open a client on the main thread, which a server
// that runs and then stalls would hold; once it runs again the objects are
// made, on the worker.
TEST_F(HostJackTest, MidiObjectsWhoseOpenFailedNeverWaitOnAStoppedServerFromTheMainThread) {
    mConfig.emplace("XDG_CONFIG_HOME", (mDir / "config").string());
    mData.emplace("XDG_DATA_HOME", (mDir / "data").string());
    std::filesystem::create_directories(mDir / "config" / "OmnarControl");
    std::ofstream(mDir / "config" / "OmnarControl" / "settings.ini")
        << "[midi]\nindev=off\noutdev=off\n";
    HostOptions options = EditorOptions();
    options.midiApiOrder = {MidiApi::Jack};
    options.audio = std::make_shared<FakeAudioSystem>(std::make_shared<FakeAudioState>());
    // A watch that answers though no server runs yet.
    options.jack = std::make_shared<FakeJackWatch>(std::make_shared<FakeJackState>());
    mHost = std::make_unique<StandaloneHost>(std::move(options));
    ASSERT_TRUE(mHost->StartUp());
    mHost->MainWindowShown();

    ASSERT_NO_FATAL_FAILURE(StartServer());
    EXPECT_TRUE(EndsWhileStopped(mServer->Pid(), [&] {
        mHost->RefindMidiPorts();
        mHost->ListMidiPorts();
    })) << "a look waited for the stopped server";
    EXPECT_TRUE(Within(30s, [&] {
        mHost->RefindMidiPorts();
        return mHost->HasMidiObjects() && JackWorker::Idle();
    })) << "no MIDI objects once the server ran again";
    JackWorker::SetPatience(kJackPatienceAtStart);
}

namespace {

// Lines of `said` that end in `line`.
int LinesEndingIn(const std::string& said, const std::string& line) {
    int count = 0;
    for (size_t at = said.find(line + "\n"); at != std::string::npos;
         at = said.find(line + "\n", at + 1))
        ++count;
    return count;
}

} // namespace

// Preferences' OK (its settings unchanged: the MIDI ports opened again)
// while the server is stopped, then the port watch's looks for the stall's
// length, which lasts until the host takes it for one: stderr says the stall
// once, however many looks meet it, and once that the server answers again.
TEST_F(HostJackTest, AStallAfterPreferencesOkIsSaidOnceAndItsEndOnce) {
    mClientWait = devsim::test::JackClientWait::Asynchronous;
    ASSERT_NO_FATAL_FAILURE(StartHost({"stall said", false, false, false}));
    ASSERT_TRUE(Within(10s, [&] { return mHost->FramesProcessed() > 0; })) << "no audio ran";
    mHost->MainWindowShown();
    testing::internal::CaptureStderr();
    // Looks enough for the ports to be listed, and the stored ones opened
    // again, several times over (a look in five lists without news).
    constexpr int kLooks = 30;
    EXPECT_TRUE(EndsWhileStopped(mServer->Pid(), [&] {
        mHost->OpenMidiPortByName(MidiDirection::Input, mHost->Settings().midiInput);
        mHost->OpenMidiPortByName(MidiDirection::Output, mHost->Settings().midiOutput);
        int looks = 0;
        EXPECT_TRUE(Within(20s, [&] {
            mHost->RefindMidiPorts();
            return ++looks >= kLooks && mHost->JackStalls();
        })) << "the stall was not taken for one in 20 s of looks";
    })) << "the looks waited for the stopped server";
    // The stall's end is said once the cycles have run normally a while.
    const bool found = Within(30s, [&] {
        mHost->RefindMidiPorts();
        return mHost->MidiOutput() && mHost->MidiOutput()->IsPortOpen() && !mHost->JackStalls();
    });
    const std::string said = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(found) << "the ports were not opened again, or the stall's end not said, once "
                          "the server ran:\n"
                       << said;
    EXPECT_EQ(LinesEndingIn(said, "the JACK server does not answer"), 1)
        << "over " << kLooks << " looks:\n"
        << said;
    EXPECT_EQ(LinesEndingIn(said, "the JACK server answers again"), 1) << said;
    EXPECT_TRUE(ExchangeIdentity(Editor())) << "the pedal did not answer once the server ran";
    omnar::test::EndsWithin(kHostEndWait, "the host's end", [&] { mHost.reset(); });
}
