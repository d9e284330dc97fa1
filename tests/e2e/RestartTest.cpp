#include "framework/host/HostSettings.h"
#include "framework/host/StandaloneHost.h"
#include "tests/e2e/FaultFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

// The pedal's own life: switched off (devsim killed with SIGKILL, its ports
// gone) and on again under the same name and memory, idle or in the middle of
// a transfer, and switched on only after the program started. Each time the
// program finds it again by itself, fetches only what its library lacks and
// keeps the MIDI port names the user chose.
namespace e2e {
namespace {

// From the pedal's ready line to its identity reply.
constexpr auto kFoundAgain = 10s;
// From the pedal's end to the program's noticing it: the server drops a
// client that died without closing after its client timeout (5 s).
constexpr auto kNoticed = 30s;

class PedalLife : public FaultTest {
protected:
    // A synchronous server would stall for ten client timeouts per client
    // killed; nothing here needs its lossless cycles.
    PedalLife() { mClientWait = devsim::test::JackClientWait::Asynchronous; }

    std::pair<std::string, std::string> MidiNames() const {
        const host::HostSettings settings = host::ReadHostSettings(SettingsPath());
        return {settings.midiInput, settings.midiOutput};
    }

    // The pedal back, or on for the first time: found within 10 s with no
    // user action, only the stale slots and the current preset fetched, and
    // the status row showing it.
    void ExpectFoundWithOnly(const std::vector<int>& stale, const PanelPixels& searching) {
        ASSERT_NO_FATAL_FAILURE(LaunchDevice());
        ASSERT_TRUE(WaitForTrace(0, "SettingsDump type 0F", kFoundAgain))
            << "the pedal was not found within 10 s of its start";
        ASSERT_NO_FATAL_FAILURE(WaitForIdleConnection(0, kSyncWait));
        // A request the watchdog repeats counts once.
        std::set<int> asked;
        const std::string trace = Trace();
        const std::string request = "PresetDumpRequest ";
        for (auto at = trace.find(request); at != std::string::npos;
             at = trace.find(request, at + 1))
            asked.insert(std::atoi(trace.c_str() + at + request.size()));
        std::set<int> others = asked;
        for (const int slot : stale) {
            EXPECT_EQ(others.erase(slot), 1u) << "stale slot " << slot << " was not fetched";
        }
        EXPECT_LE(others.size(), 1u) << "more fetched than the stale slots and the current preset";
        EXPECT_TRUE(WaitUntil(
            [&] {
                const auto row = Grab(kStatusRow);
                return row && row->DifferenceFrom(searching) > 0.0;
            },
            10s))
            << "the status row did not show the device within 10 s";
    }
};

struct RestartCase {
    const char* name;
    Transfer transfer;
    int stepsBeforeKill;
    // The box that tells the user the transfer ended, or nothing.
    const char* message;
    // A pedal fault that holds the transfer long enough to be met in its middle.
    const char* slowing = nullptr;
};

class PedalRestarted : public PedalLife, public ::testing::WithParamInterface<RestartCase> {};

TEST_P(PedalRestarted, IsFoundAgainWithNoUserAction) {
    const RestartCase& c = GetParam();
    MidTransfer begun;
    ASSERT_NO_FATAL_FAILURE(StartAndBegin(c.transfer, c.slowing, c.stepsBeforeKill, begun));
    const std::optional<PanelPixels>& searching = begun.searching;
    const auto names = MidiNames();

    const std::size_t killed = StderrMark();
    mSim->Kill();
    if (c.message) {
        EXPECT_TRUE(WaitForAlert(killed, kNoticed, c.message))
            << "no \"" << c.message << "\" within 30 s of the pedal's end";
        ASSERT_TRUE(AnswerBox());
    }
    ASSERT_TRUE(WaitUntil(
        [&] {
            const auto row = Grab(kStatusRow);
            return row && row->DifferenceFrom(*searching) < 0.01;
        },
        kNoticed))
        << "the status row did not go back to searching within 30 s of the pedal's end";
    Shot("pedal-off");
    // What the library lacks now is all a new connection may fetch.
    const std::vector<int> stale = SlotsDiffering(StateDir(), PresetsFolder());
    ASSERT_NO_FATAL_FAILURE(ExpectFoundWithOnly(stale, *searching));
    Shot("pedal-back");
    EXPECT_EQ(MidiNames(), names) << "settings.ini's MIDI ports changed";
    ASSERT_NO_FATAL_FAILURE(QuitAndStopPedal());
    EXPECT_EQ(SlotsDiffering(StateDir(), PresetsFolder()), std::vector<int>{});
    ExpectLibraryWhole();
    EXPECT_EQ(MidiNames(), names) << "settings.ini's MIDI ports changed at the quit";
}

INSTANTIATE_TEST_SUITE_P(, PedalRestarted,
                         ::testing::Values(RestartCase{"Idle", Transfer::None, 0, nullptr},
                                           RestartCase{"MidSync", Transfer::Sync, 8, nullptr},
                                           RestartCase{"MidBackup", Transfer::Backup, 10,
                                                       "Communication error!"},
                                           // The pedal's readiness for the rest comes 2 s late, so
                                           // the end meets the upload after its first part.
                                           RestartCase{"MidIRUpload", Transfer::IRUpload, 1,
                                                       "Communication error!", "delay=2000:60"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The program first, its stored ports not there yet: it keeps them, says it
// is looking, and connects once the pedal is switched on.
TEST_F(PedalLife, StartedBeforeThePedalConnectsOnceItIsOn) {
    const std::vector<int> stale = {5, 77};
    ASSERT_NO_FATAL_FAILURE(SeedPedalAndLibrary(StateDir(), PresetsFolder(), stale));
    WriteSettings("[midi]\nindev=" + SimOutPort() + "\noutdev=" + SimInPort() + "\n");
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    const auto searching = Grab(kStatusRow);
    ASSERT_TRUE(searching);
    const std::pair<std::string, std::string> names = {SimOutPort(), SimInPort()};
    EXPECT_EQ(MidiNames(), names) << "the missing ports were not kept";
    Shot("before-the-pedal");
    ASSERT_NO_FATAL_FAILURE(ExpectFoundWithOnly(stale, *searching));
    Shot("pedal-on");
    EXPECT_EQ(MidiNames(), names);
    ASSERT_NO_FATAL_FAILURE(QuitAndStopPedal());
    EXPECT_EQ(SlotsDiffering(StateDir(), PresetsFolder()), std::vector<int>{});
    ExpectLibraryWhole();
    EXPECT_EQ(MidiNames(), names) << "settings.ini's MIDI ports changed at the quit";
}

// The editor quit and started again while the pedal runs on one JACK server:
// the server hands the new editor's ports the slots the old one freed, so a
// port opened by its place in a list made before the editor's own ports
// existed may be the editor's own. Each start must reach the pedal.
TEST_F(PedalLife, RestartedWhileThePedalRunsReachesItEachTime) {
    ASSERT_NO_FATAL_FAILURE(SeedPedalAndLibrary(StateDir(), PresetsFolder(), {}));
    WriteSettings("[midi]\nindev=" + SimOutPort() + "\noutdev=" + SimInPort() + "\n");
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_NO_FATAL_FAILURE(LaunchDevice());
    ASSERT_NO_FATAL_FAILURE(WaitForIdleConnection(0, kSyncWait));
    const auto names = MidiNames();
    for (int start = 2; start <= 3; ++start) {
        Keys("ctrl+q");
        ASSERT_EQ(WaitForExit(kExitWait), 0) << "Ctrl+Q did not end the program with 0";
        const std::size_t mark = Trace().size();
        ASSERT_NO_FATAL_FAILURE(StartProgram());
        EXPECT_TRUE(WaitForTrace(mark, "SettingsDump type 0F", kConnectWait))
            << "start " << start << " did not reach the pedal within 15 s:\n"
            << RunTool({"jack_lsp", "-c"}, 5s).out;
        EXPECT_EQ(MidiNames(), names) << "settings.ini's MIDI ports changed at start " << start;
    }
    ASSERT_NO_FATAL_FAILURE(QuitAndStopPedal());
    EXPECT_EQ(MidiNames(), names) << "settings.ini's MIDI ports changed at the quit";
}

// The JACK server's own life: killed with the pedal, as restarting it from a
// control panel ends both, and started again under its name. The program
// finds the pedal again by itself, Preferences > OK neither crashes it nor
// costs the connection, whether pressed while the server is down or after,
// and the library and the chosen ports stay as they were.
struct ServerCase {
    const char* name;
    bool okWhileDown;
};

class ServerRestarted : public PedalLife, public ::testing::WithParamInterface<ServerCase> {
protected:
    // File > Preferences..., then OK by Return; the program lives on.
    void PreferencesOk() {
        Keys("ctrl+comma");
        const auto prefs = WaitForWindow("Preferences", 20s);
        ASSERT_TRUE(prefs) << "Ctrl+, opened no dialog";
        Keys(*prefs, "Return");
        ASSERT_TRUE(WaitUntil([&] { return !IsShown("Preferences"); }, 10s)) << "OK did not end it";
        ASSERT_FALSE(mProgram->WaitForExit(0ms).has_value()) << "the program ended at OK:\n"
                                                             << ProgramStderr();
    }

    std::map<std::string, std::string> Library() const {
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(DataFolder()))
            if (entry.is_regular_file())
                files[entry.path().string()] = ReadFile(entry.path());
        return files;
    }
};

TEST_P(ServerRestarted, ThePedalIsFoundAgainAndNothingIsLost) {
    MidTransfer begun;
    ASSERT_NO_FATAL_FAILURE(StartAndBegin(Transfer::None, nullptr, 0, begun));
    const auto names = MidiNames();
    const auto library = Library();

    mSim->Kill();
    mServer->Kill();
    ASSERT_TRUE(WaitUntil(
        [&] {
            const auto row = Grab(kStatusRow);
            return row && row->DifferenceFrom(*begun.searching) < 0.01;
        },
        kNoticed))
        << "the status row did not go back to searching within 30 s of the server's end";
    Shot("server-gone");
    if (GetParam().okWhileDown) {
        ASSERT_NO_FATAL_FAILURE(PreferencesOk());
    }

    ASSERT_NO_FATAL_FAILURE(StartServer());
    const auto back = std::chrono::steady_clock::now();
    ASSERT_NO_FATAL_FAILURE(ExpectFoundWithOnly({}, *begun.searching));
    RecordProperty("found_again_ms", int(std::chrono::duration_cast<std::chrono::milliseconds>(
                                             std::chrono::steady_clock::now() - back)
                                             .count()));
    Shot("server-back");
    ASSERT_NO_FATAL_FAILURE(PreferencesOk());
    EXPECT_TRUE(ChooseSlot7UserResponse()) << "the pedal is not reached after OK";
    EXPECT_EQ(MidiNames(), names) << "settings.ini's MIDI ports changed";
    ASSERT_NO_FATAL_FAILURE(QuitAndStopPedal());
    EXPECT_EQ(Library(), library) << "the library changed";
    EXPECT_EQ(MidiNames(), names) << "settings.ini's MIDI ports changed at the quit";
}

INSTANTIATE_TEST_SUITE_P(, ServerRestarted,
                         ::testing::Values(ServerCase{"OkAfterItsReturn", false},
                                           ServerCase{"OkWhileItIsDown", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The stored audio output is another JACK client (an effects rack) that
// comes back only after the server: each restart finds the pedal again,
// says the missing output once in the whole run, never replaces it in
// settings.ini, and opens the stream on it once it is back. The program's
// non-shared memory after each restart is recorded. OMNAR_RESTARTS sets
// how many (3 by default; the figures want 20, run by hand).
class StoredOutputLater : public PedalLife {
protected:
    std::string RackName() const { return mServerName + "-rack"; }
    void StartRack() {
        std::string error;
        mRack = devsim::test::ChildProcess::Start({"jack_thru", RackName()},
                                                  (mDir / "rack.err").string(), error);
        ASSERT_TRUE(mRack) << error;
    }
    // The program's stream is wired to the rack's inputs.
    bool StreamOnRack() const {
        const std::string graph = RunTool({"jack_lsp", "-c"}, 5s).out;
        return Contains(graph, "OmnarControl:out_1\n   " + RackName() + ":input_1");
    }
    long NonSharedKilobytes() const {
        std::ifstream status("/proc/" + std::to_string(mProgram->Pid()) + "/status");
        for (std::string line; std::getline(status, line);)
            if (line.starts_with("RssAnon:"))
                return std::atol(line.c_str() + 8);
        return -1;
    }

    std::unique_ptr<devsim::test::ChildProcess> mRack;
};

TEST_F(StoredOutputLater, EachRestartKeepsTheStoredOutputAndOpensOnItOnceBack) {
    const char* wanted = std::getenv("OMNAR_RESTARTS");
    const int restarts = wanted ? std::max(1, std::atoi(wanted)) : 3;
    ASSERT_NO_FATAL_FAILURE(SeedPedalAndLibrary(StateDir(), PresetsFolder(), {}));
    ASSERT_NO_FATAL_FAILURE(StartRack());
    ASSERT_TRUE(WaitUntil([&] { return Contains(RunTool({"jack_lsp"}, 5s).out, RackName()); }, 10s))
        << "the rack's ports were not listed within 10 s";
    WriteSettings("outdev=" + RackName() + "\n[midi]\nindev=" + SimOutPort() +
                  "\noutdev=" + SimInPort() + "\n");
    ASSERT_NO_FATAL_FAILURE(LaunchDevice());
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_NO_FATAL_FAILURE(WaitForIdleConnection(0, kSyncWait));
    ASSERT_TRUE(WaitUntil([&] { return StreamOnRack(); }, kConnectWait))
        << "the stream is not on the rack:\n"
        << RunTool({"jack_lsp", "-c"}, 5s).out;
    const std::string settings = SettingsText();
    const host::HostSettings chosen = host::ReadHostSettings(SettingsPath());
    const long first = NonSharedKilobytes();
    std::vector<long> after;
    int foundAgain = 0;
    for (int restart = 1; restart <= restarts; ++restart) {
        SCOPED_TRACE("restart " + std::to_string(restart));
        mSim->Kill();
        mServer->Kill();
        mRack->Stop(5s);
        ASSERT_TRUE(WaitUntil(
            [&] { return Count(ProgramStderr(), "the JACK server went away") >= restart; },
            kNoticed))
            << "the server's end went unnoticed";
        ASSERT_NO_FATAL_FAILURE(StartServer());
        ASSERT_NO_FATAL_FAILURE(LaunchDevice()); // its trace starts afresh
        ASSERT_TRUE(WaitUntil(
            [&] { return Count(ProgramStderr(), "a JACK server answers again") >= restart; },
            kNoticed))
            << "the server's return went unnoticed";
        if (WaitForTrace(0, "SettingsDump type 0F", kConnectWait))
            ++foundAgain;
        else
            ADD_FAILURE() << "the pedal was not found again within 15 s";
        // The rack comes back after the server and the pedal.
        ASSERT_NO_FATAL_FAILURE(StartRack());
        EXPECT_TRUE(WaitUntil([&] { return StreamOnRack(); }, kConnectWait))
            << "the stream did not open on the rack once it was back:\n"
            << RunTool({"jack_lsp", "-c"}, 5s).out;
        EXPECT_EQ(SettingsText(), settings) << "settings.ini changed";
        if (restart == 1) {
            const auto said = WaitForAlert(0, kBoxWait, RackName());
            EXPECT_TRUE(said) << "the missing output was not said";
            if (said) {
                ASSERT_TRUE(AnswerBox());
            }
        }
        after.push_back(NonSharedKilobytes());
    }
    EXPECT_EQ(Count(AlertsSince(0), "\n"), 1) << AlertsSince(0);
    RecordProperty("found_again", foundAgain);
    RecordProperty("restarts", restarts);
    std::string memory = std::to_string(first);
    for (const long kilobytes : after)
        memory += " " + std::to_string(kilobytes);
    RecordProperty("non_shared_kB", memory);
    // libjack's own lines at each end: those before each "went away" since the last return.
    std::string libjack;
    {
        std::istringstream lines(ProgramStderr());
        int said = 0;
        for (std::string line; std::getline(lines, line);) {
            if (Contains(line, "the JACK server went away")) {
                libjack += " " + std::to_string(said);
                said = 0;
            } else if (Contains(line, "a JACK server answers again")) {
                said = 0;
            } else if (!line.empty() && !line.starts_with("OmnarControl") &&
                       !line.starts_with("alert:")) {
                ++said;
            }
        }
    }
    RecordProperty("libjack_lines_at_each_end", libjack);
    std::fprintf(stderr, "found again %d of %d; non-shared kB: %s; libjack lines at each end:%s\n",
                 foundAgain, restarts, memory.c_str(), libjack.c_str());
    ASSERT_NO_FATAL_FAILURE(QuitAndStopPedal());
    mRack->Stop(5s);
    // The quit adds the window's place; the devices stay as they were.
    EXPECT_TRUE(host::ReadHostSettings(SettingsPath()) == chosen)
        << "settings.ini's devices changed at the quit:\n"
        << SettingsText();
}

// No JACK server at the start, on a machine with no sound card: the main
// window opens, what is missing is said once (a first start says it in the
// status row: the editor's job is MIDI, so no box stops it), stderr stays
// quiet while the program waits, a server started later is taken with no
// user action, and Ctrl+Q quits.
struct AbsentCase {
    const char* name;
    bool portsStored; // settings.ini names JACK and the pedal's ports; else a first start
    const char* said;
    bool boxed; // said in a box, else on the status row (and stderr)
};

class NoServer : public PedalLife, public ::testing::WithParamInterface<AbsentCase> {};

TEST_P(NoServer, WhatIsMissingIsSaidOnceAndALaterServerIsTaken) {
    const AbsentCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(SeedPedalAndLibrary(StateDir(), PresetsFolder(), {}));
    mServer->Stop(5s);
    mServer.reset();
    if (c.portsStored)
        WriteSettings("[midi]\nindev=" + SimOutPort() + "\noutdev=" + SimInPort() + "\n");
    else
        fs::remove(SettingsPath());
    ASSERT_NO_FATAL_FAILURE(Launch());
    const auto main = WaitForWindow("OmnarControl", 20s);
    ASSERT_TRUE(main) << "no main window within 20 s:\n" << ProgramStderr();
    mWindow = *main;
    if (c.boxed) {
        const auto box = WaitForAlert(0, 20s);
        ASSERT_TRUE(box) << "nothing said what is missing:\n" << ProgramStderr();
        EXPECT_TRUE(Contains(*box, c.said)) << *box;
        ASSERT_TRUE(AnswerBox());
    } else {
        EXPECT_TRUE(WaitUntil([&] { return Contains(ProgramStderr(), c.said); }, 20s))
            << ProgramStderr();
    }
    // Half a minute of looking for a server says a few lines at most.
    EXPECT_FALSE(WaitUntil([&] { return Count(ProgramStderr(), "\n") >= 20; }, 30s))
        << ProgramStderr();
    EXPECT_EQ(Count(AlertsSince(0), "\n"), c.boxed ? 1 : 0) << AlertsSince(0);
    ASSERT_NO_FATAL_FAILURE(StartServer());
    if (c.portsStored) {
        ASSERT_NO_FATAL_FAILURE(LaunchDevice());
        EXPECT_TRUE(WaitForTrace(0, "SettingsDump type 0F", kConnectWait))
            << "the pedal was not found within 15 s of the server's start";
    } else {
        const std::string jack = "driver=" + std::to_string(JackDriverIndex()) + "\n";
        EXPECT_TRUE(WaitUntil(
            [&] {
                return Contains(RunTool({"jack_lsp"}, 5s).out, "OmnarControl:out_1") &&
                       Contains(SettingsText(), jack);
            },
            kConnectWait))
            << "the server was not taken within 15 s of its start:\n"
            << SettingsText() << ProgramStderr();
    }
    Keys("ctrl+q");
    EXPECT_EQ(WaitForExit(kExitWait), 0);
}

INSTANTIATE_TEST_SUITE_P(
    , NoServer,
    ::testing::Values(AbsentCase{"FirstStart", false, host::StandaloneHost::kNoAudioNotice, false},
                      AbsentCase{"JackAndPortsStored", true, "No JACK server is running", true}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace e2e
