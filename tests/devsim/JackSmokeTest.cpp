// devsim on real JACK MIDI ports: a private JACK server with the dummy driver,
// the simulator, and this test as the editor's stand-in.

#include "framework/host/JackSession.h"
#include "tests/devsim/GoldenVectors.h"
#include "tests/devsim/JackServerFixture.h"
#include "tests/devsim/MidiInbox.h"
#include "tests/support/Within.h"

#include <gtest/gtest.h>
#include <jack/jack.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <span>
#include <sstream>
#include <thread>

using namespace devsim::test;
using namespace std::chrono_literals;

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

std::string FileText(const fs::path& path) {
    std::stringstream text;
    text << std::ifstream(path).rdbuf();
    return text.str();
}

using JackSmoke = JackServerTest;

// The editor's side of a devsim's ports, in this process, through one JACK
// client carrying both, as the editor's own.
class EditorStandIn {
public:
    using Side = host::JackSession::Side;

    EditorStandIn(const std::string& server, const std::string& sim) : mSession(server + "-test") {
        host::JackMidiReader& input = mSession.Input();
        input.IgnoreTypes(false, true, true);
        input.Set(&devsim::MidiInbox::Deliver, &mReceived);
        if (!omnar::test::Within(30s, [&] { return mSession.Reach(); }))
            return;
        const std::vector<std::string> ports = MidiPorts();
        const auto listed = [&](const std::string& port) {
            return std::find(ports.begin(), ports.end(), port) != ports.end();
        };
        if (listed(sim + ":midi_out") && listed(sim + ":midi_in")) {
            mSession.OpenMidiPort(Side::Input, "from_sim", sim + ":midi_out");
            mSession.OpenMidiPort(Side::Output, "to_sim", sim + ":midi_in");
            mConnected = true;
        }
    }
    // Nothing is delivered into the inbox once the stand-in goes, though
    // its client's close may outlast the worker's patience.
    ~EditorStandIn() { mSession.Input().Cancel(); }
    EditorStandIn(const EditorStandIn&) = delete;
    EditorStandIn& operator=(const EditorStandIn&) = delete;

    bool Connected() const { return mConnected; }
    // The clients on the server, by name, whose ports' names begin with `sim`.
    std::set<std::string> ClientsNamed(const std::string& sim) {
        std::set<std::string> clients;
        for (const std::string& port : MidiPorts())
            if (port.starts_with(sim))
                clients.insert(port.substr(0, port.find(':')));
        return clients;
    }

    // The first reply to the messages sent. A loaded machine makes the dummy
    // driver overrun, and JACK drops the MIDI of an overrun cycle; the editor
    // retries, so the stand-in does too. Replies to earlier tries are drained
    // before each new one.
    devsim::Bytes Exchange(std::initializer_list<std::span<const unsigned char>> sent) {
        for (int attempt = 0; attempt < 5; ++attempt) {
            while (mReceived.Take(0ms)) {
            }
            for (const auto message : sent) {
                mSession.Output().Send(message);
            }
            if (auto reply = mReceived.Take(1s)) {
                return *reply;
            }
        }
        return {};
    }
    // The oldest message devsim sent, waiting at most timeout for one.
    std::optional<devsim::Bytes> Received(std::chrono::milliseconds timeout) {
        return mReceived.Take(timeout);
    }

private:
    // Every MIDI port on the server, by full name.
    std::vector<std::string> MidiPorts() { return mSession.Ports(JACK_DEFAULT_MIDI_TYPE, 0); }

    devsim::MidiInbox mReceived; // before the session, which delivers to it
    host::JackSession mSession;
    bool mConnected = false;
};

// Whether JACK's table of servers has a row naming the server.
bool ServerTableLists(const std::string& server) {
    return FileText(kJackServerTable).find(server) != std::string::npos;
}

} // namespace

TEST_F(JackSmoke, IdentityRequestOverJackGetsTheGoldenReply) {
    ASSERT_NO_FATAL_FAILURE(StartServer());
    const std::string name = mServerName + "-sim";
    const fs::path stateDir = mDir / "state";
    const fs::path logPath = mDir / "devsim.log";
    ASSERT_NO_FATAL_FAILURE(
        StartDevsim({"--name", name, "--state", stateDir.string(), "--log", logPath.string()}));
    const auto ready = mSim->ReadLine(kDevsimReadyWait);
    ASSERT_TRUE(ready) << "no ready line within a minute";
    EXPECT_EQ(*ready, "devsim ready: in " + name + ":midi_in out " + name + ":midi_out");

    {
        // Closed before TearDown stops the server.
        EditorStandIn editor(mServerName, name);
        ASSERT_TRUE(editor.Connected());
        // One client carries both ports: a server's return cannot leave
        // one of them unserved.
        EXPECT_EQ(editor.ClientsNamed(name), std::set<std::string>{name});

        const auto identity = editor.Exchange({golden::kIdentityRequest});
        ASSERT_FALSE(identity.empty()) << "no reply to five tries of a second each";
        EXPECT_EQ(identity, std::vector<unsigned char>(std::begin(golden::kIdentityReply),
                                                       std::end(golden::kIdentityReply)));

        // An edit stored on the pedal outlives the simulator in its state folder.
        const auto stored = editor.Exchange({golden::kParamChangeLevel100, golden::kStoreToSlot9});
        ASSERT_EQ(stored.size(), 267u) << "no preset dump after the store";
        EXPECT_EQ(stored[7], 9);
    }

    EXPECT_EQ(mSim->Stop(5s), 0) << "SIGTERM should end devsim cleanly";
    std::ifstream slot(stateDir / "Presets" / "010.dat", std::ios::binary);
    std::vector<char> image(256);
    ASSERT_TRUE(slot.read(image.data(), 256)) << "slot 9 was not saved";
    EXPECT_EQ(image[34], 100);
    const std::string log = FileText(logPath);
    EXPECT_NE(log.find("SettingsRequest type 0F"), std::string::npos) << log;
    EXPECT_NE(log.find("PresetDump reply slot 9"), std::string::npos) << log;
}

// No server runs here: JACK_NO_START_SERVER keeps the clients from starting one.
// A knob turned on the pedal reaches the editor's port; a bad line is named
// on stderr and the next still runs; save writes the state folder before exit.
TEST_F(JackSmoke, CommandLinesTurnAKnobAndSaveTheState) {
    ASSERT_NO_FATAL_FAILURE(StartServer());
    ASSERT_NO_FATAL_FAILURE(StartNamedDevsim());
    {
        EditorStandIn editor(mServerName, SimName());
        ASSERT_TRUE(editor.Connected());
        // As in the exchange above, an overrun cycle can lose a message: turn again.
        std::vector<unsigned char> turned;
        for (int attempt = 0; attempt < 5 && turned.empty(); ++attempt) {
            ASSERT_TRUE(mSim->WriteLine("turn 5 99"));
            turned = editor.Received(1s).value_or(devsim::Bytes{});
        }
        EXPECT_EQ(turned, (std::vector<unsigned char>{0xF0, 0x00, 0x51, 0x21, 0x05, 0x51, 0x0C, 5,
                                                      99, 0xF7}));
    }
    ASSERT_TRUE(mSim->WriteLine("turn 5"));
    ASSERT_TRUE(mSim->WriteLine("save"));
    EXPECT_EQ(mSim->ReadLine(10s), "devsim saved");
    EXPECT_TRUE(fs::exists(mDir / "state" / "Presets" / "128.dat")) << "saved before exit";
    EXPECT_NE(mSim->StderrText().find("devsim: turn 5: turn takes"), std::string::npos)
        << mSim->StderrText();
    EXPECT_EQ(mSim->Stop(5s), 0);
}

TEST_F(JackSmoke, ExitCodesTellBadOptionsAndMissingPorts) {
    ASSERT_NO_FATAL_FAILURE(StartDevsim({"--gap-ms", "never"}));
    EXPECT_EQ(mSim->WaitForExit(10s), 2);

    ASSERT_NO_FATAL_FAILURE(StartDevsim({"--name", mServerName + "-lonely"}));
    EXPECT_EQ(mSim->WaitForExit(kDevsimReadyWait), 3);
    EXPECT_EQ(mSim->StderrText(),
              "devsim: no JACK server is running (JACK_DEFAULT_SERVER=" + mServerName + ")\n")
        << "one line, none of JACK's own";
}

// True once the process holds SIGTERM blocked, as devsim does from just
// before it waits for its ports: a signal then waits for the loop to take it.
bool BlocksSigterm(int pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("SigBlk:", 0) == 0)
            return (std::stoull(line.substr(7), nullptr, 16) >> (SIGTERM - 1)) & 1;
    return false;
}

TEST_F(JackSmoke, SignalEndsDevsimWhileItWaitsForPorts) {
    ASSERT_NO_FATAL_FAILURE(StartDevsim({"--name", mServerName + "-waiting"}));
    const auto deadline = Clock::now() + 10s;
    while (!BlocksSigterm(mSim->Pid()) && Clock::now() < deadline)
        std::this_thread::sleep_for(5ms);
    ASSERT_TRUE(BlocksSigterm(mSim->Pid())) << "devsim did not reach its wait within 10 s";
    const std::optional<int> status = mSim->Stop(5s);
    ASSERT_TRUE(status) << "devsim ignored SIGTERM while it waited for its ports";
    EXPECT_EQ(*status, 0) << "the wait takes the signal and ends cleanly";
}

// Closing a JACK client can wait for good on libjack's own thread while its
// server is being stopped: devsim still ends once its state is saved, rather
// than leave a harness waiting on it.
TEST_F(JackSmoke, AClientCloseThatNeverReturnsStillEndsDevsimWithItsStateSaved) {
    ASSERT_NO_FATAL_FAILURE(StartServer());
    const fs::path stateDir = mDir / "state";
    std::string error;
    mSim = ChildProcess::Start({"env", std::string("LD_PRELOAD=") + JACK_CLOSE_HANGS_PATH,
                                DEVSIM_PATH, "--exit-after", "60", "--name", SimName(), "--state",
                                stateDir.string()},
                               (mDir / "devsim.err").string(), error);
    ASSERT_TRUE(mSim) << error;
    ASSERT_TRUE(mSim->ReadLine(kDevsimReadyWait)) << "no ready line within a minute";
    // A bound far above the few seconds devsim gives the close.
    const std::optional<int> status = mSim->Stop(60s);
    ASSERT_TRUE(status) << "devsim hung in its JACK client's close until it was killed";
    EXPECT_EQ(*status, 0) << "the state was saved: nothing was lost";
    EXPECT_TRUE(fs::exists(stateDir / "Presets" / "128.dat")) << "saved before the close";
    EXPECT_NE(mSim->StderrText().find("devsim: closing its JACK ports did not end within"),
              std::string::npos)
        << mSim->StderrText();
}

// A cycle of devsim's output under way at its stop, held across its ports'
// close by a preloaded library as a loaded machine preempts it, reads nothing
// the close freed: devsim ends cleanly at every stop, having answered before.
TEST_F(JackSmoke, AnOutputCycleHeldAcrossTheStopReadsNothingFreed) {
    ASSERT_NO_FATAL_FAILURE(StartServer());
    // Freed memory is overwritten, as a block the allocator hands out again is.
    const char* asan = std::getenv("ASAN_OPTIONS");
    const std::string asanOptions =
        std::string("ASAN_OPTIONS=") + (asan ? asan : "") + ":max_free_fill_size=4096";
    for (int stop = 1; stop <= 3; ++stop) {
        SCOPED_TRACE("stop " + std::to_string(stop));
        std::string error;
        mSim = ChildProcess::Start({"env", std::string("LD_PRELOAD=") + JACK_CYCLE_PREEMPTED_PATH,
                                    asanOptions, DEVSIM_PATH, "--exit-after", "60", "--name",
                                    SimName()},
                                   (mDir / "devsim.err").string(), error);
        ASSERT_TRUE(mSim) << error;
        ASSERT_TRUE(mSim->ReadLine(kDevsimReadyWait)) << "no ready line within a minute";
        EditorStandIn editor(mServerName, SimName());
        ASSERT_TRUE(editor.Connected());
        EXPECT_EQ(editor.Exchange({golden::kIdentityRequest}),
                  std::vector<unsigned char>(std::begin(golden::kIdentityReply),
                                             std::end(golden::kIdentityReply)));
        // A bound far above the seconds devsim gives its ports' close.
        const std::optional<int> status = mSim->Stop(30s);
        ASSERT_TRUE(status) << "devsim did not end within 30 s";
        const std::string said = mSim->StderrText();
        ASSERT_TRUE(*status == 0 && said.empty())
            << "devsim ended with " << *status << ", saying:\n"
            << said;
    }
}

// A killed server keeps its row in JACK's table of eight: freed, the table
// never fills with the rows of servers that tests killed.
TEST_F(JackSmoke, AKilledServersRowIsFreed) {
    ASSERT_NO_FATAL_FAILURE(StartServer());
    mServer->Kill();
    ASSERT_TRUE(ServerTableLists(mServerName)) << "the killed server left no row to free";
    std::string error;
    ASSERT_TRUE(FreeServerRow(mServerName, mDir, error)) << error;
    EXPECT_FALSE(ServerTableLists(mServerName)) << "the killed server's row stayed taken";
}
