#include "framework/host/HostSettings.h"
#include "framework/host/StandaloneHost.h"
#include "tests/e2e/PedalLife.h"
#include "tests/e2e/ProcessMemory.h"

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

namespace e2e {
namespace {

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
        const auto prefs = WaitForWindow("Preferences", kStepWait);
        ASSERT_TRUE(prefs) << "Ctrl+, opened no dialog";
        Keys(*prefs, "Return");
        ASSERT_TRUE(WaitUntil([&] { return !IsShown("Preferences"); }, kStepWait))
            << "OK did not end it";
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
    const fs::path mainThreadCalls = mDir / "jack-main-thread-calls";
    mProgramEnvironment = {std::string("LD_PRELOAD=") + JACK_CALL_WITNESS_PATH,
                           "OMNAR_JACK_MAIN_CALLS=" + mainThreadCalls.string()};
    MidTransfer begun;
    ASSERT_NO_FATAL_FAILURE(StartAndBegin(Transfer::None, nullptr, 0, begun));
    const auto names = MidiNames();
    const auto library = Library();

    KillServerAndPedal();
    // Searching, and a notice beneath says why: no server runs.
    ASSERT_TRUE(WaitUntil(
        [&] {
            const auto lines = Grab(kStatusSearch);
            const auto notice = Grab(kStatusNotice);
            return lines && lines->DifferenceFrom(*begun.searchLines) < 0.01 && notice &&
                   notice->DifferenceFrom(*begun.noNotice) > 0.01;
        },
        kNoticed))
        << "the status row did not go back to searching with a notice after the server's end";
    // The row is drawn from the notice the line is written with; the harness
    // reads the program's stderr on a thread of its own, which may lag.
    EXPECT_TRUE(WaitUntil(
        [&] { return Contains(ProgramStderr(), host::StandaloneHost::kNoJackMessage); }, kNoticed))
        << ProgramStderr();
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
    // Nothing lost or changed; slot 7 switched to its user IR may have
    // fetched that IR from the pedal into the library.
    auto after = Library();
    std::erase_if(after, [&](const auto& file) {
        return !library.contains(file.first) && file.first.find("/User IRs/") != std::string::npos;
    });
    EXPECT_EQ(after, library) << "the library changed";
    EXPECT_EQ(MidiNames(), names) << "settings.ini's MIDI ports changed at the quit";
    // Through the start, the listings, the server's end and return and the
    // quit, the main thread left libjack to the JACK worker.
    EXPECT_TRUE(ReadFile(mainThreadCalls).empty())
        << "libjack called from the program's main thread, or its hooks set again:\n"
        << ReadFile(mainThreadCalls);
}

INSTANTIATE_TEST_SUITE_P(, ServerRestarted,
                         ::testing::Values(ServerCase{"OkAfterItsReturn", false},
                                           ServerCase{"OkWhileItIsDown", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The server ends while the JACK worker is inside a look (a listing a
// server in its end answers late): the program's gone client is closed on
// the worker, once, before the next client is opened there, though the
// stream's close on the main thread comes after that open was asked for.
// libjack frees every client of a process at the next open once one heard
// its server end, so a close after it is a close of freed memory. At the
// quit no port is let go before the client's close takes them: libjack's
// own thread walks the client's ports for the server's latency notices
// meanwhile, unlocked.
class ServerEndsDuringALook : public PedalLife {};

TEST_F(ServerEndsDuringALook, TheGoneClientClosesBeforeTheNextOpen) {
    const fs::path hold = mDir / "hold";
    const fs::path lateCloses = mDir / "late-closes";
    const fs::path unregisters = mDir / "unregisters";
    fs::create_directories(hold);
    mProgramEnvironment = {std::string("LD_PRELOAD=") + JACK_CALL_WITNESS_PATH,
                           "OMNAR_JACK_HOLD=" + hold.string(),
                           "OMNAR_JACK_LATE_CLOSES=" + lateCloses.string(),
                           "OMNAR_JACK_UNREGISTERS=" + unregisters.string()};
    MidTransfer begun;
    ASSERT_NO_FATAL_FAILURE(StartAndBegin(Transfer::None, nullptr, 0, begun));
    ASSERT_TRUE(WaitUntil([&] { return GraphHas("port OmnarControl:out_1"); }, kStepWait))
        << "the stream is not on the server";
    std::ofstream{hold / "hold"};
    ASSERT_TRUE(WaitUntil([&] { return fs::exists(hold / "held"); }, kStepWait))
        << "the JACK worker was asked nothing";
    const std::size_t mark = StderrMark();
    KillServerAndPedal();
    // Said once the gone client is let go and the next open asked for; the
    // stream's close follows in the same turn of the main loop.
    ASSERT_TRUE(WaitUntil(
        [&] { return Contains(ProgramStderr().substr(mark), "the JACK server went away"); },
        kNoticed))
        << ProgramStderr();
    std::ofstream{hold / "release"};
    ASSERT_NO_FATAL_FAILURE(StartServer());
    // On the new server once the worker went through what waited on it.
    const bool back = WaitUntil([&] { return GraphHas("port OmnarControl:out_1"); }, kFoundAgain);
    EXPECT_EQ(ReadFile(lateCloses), "") << "a client closed after a later open";
    ASSERT_TRUE(back) << "the stream did not come back:\n" << ProgramStderr();
    ASSERT_NO_FATAL_FAILURE(ExpectFoundWithOnly({}, *begun.searching));
    const std::string before = ReadFile(unregisters);
    ASSERT_NO_FATAL_FAILURE(QuitAndStopPedal());
    EXPECT_EQ(ReadFile(unregisters), before) << "a port let go at the quit, before the close";
}

// The server (and with it the pedal) ends in the middle of a transfer and
// comes back at once, as a control panel restarts it. The transfer ends in
// its error (a firmware update too, whose loader can no longer answer), and
// the box that says it holds nothing up: with the box left standing, the
// pedal is found again within the usual time.
struct CutCase {
    const char* name;
    Transfer transfer;
    int firmwareBytes; // for an update: the file's size
    int stepsBeforeEnd;
    const char* message;
};

class ServerEndsMidTransfer : public PedalLife, public ::testing::WithParamInterface<CutCase> {};

TEST_P(ServerEndsMidTransfer, TheErrorIsSaidAndThePedalFoundWhileItsBoxStands) {
    const CutCase& c = GetParam();
    MidTransfer begun;
    ASSERT_NO_FATAL_FAILURE(StartAndBegin(Transfer::None, nullptr, 0, begun));
    const std::size_t mark = Trace().size();
    const std::size_t alerts = StderrMark();
    if (c.transfer == Transfer::Firmware) {
        WriteFirmware(FirmwareFile(), c.firmwareBytes);
        ASSERT_NO_FATAL_FAILURE(PressUpdateFirmware());
        ASSERT_TRUE(ChooseFile(FirmwareFile()));
    } else {
        ASSERT_NO_FATAL_FAILURE(BeginTransfer(c.transfer));
    }
    ASSERT_TRUE(WaitForTrace(mark, Step(c.transfer), kTransferWait, c.stepsBeforeEnd))
        << "the transfer did not get going";

    KillServerAndPedal();
    ASSERT_NO_FATAL_FAILURE(StartServer());
    ASSERT_NO_FATAL_FAILURE(LaunchDevice());
    EXPECT_TRUE(WaitForAlert(alerts, kNoticed, c.message))
        << "no \"" << c.message << "\" after the server's end";
    Shot("cut");
    EXPECT_TRUE(WaitForTrace(0, "SettingsDump type 0F", kFoundAgain))
        << "the pedal was not asked for while the box stood";
    ASSERT_TRUE(AnswerBox());
    ASSERT_NO_FATAL_FAILURE(QuitAndStopPedal());
}

INSTANTIATE_TEST_SUITE_P(
    , ServerEndsMidTransfer,
    ::testing::Values(
        CutCase{"Backup", Transfer::Backup, 0, 10,
                "The bank was not backed up: the pedal was disconnected. No file was written."},
        CutCase{"Firmware", Transfer::Firmware, 20000, 25, "Error in update!"}),
    [](const auto& info) { return std::string(info.param.name); });

// The stored audio output is another JACK client (an effects rack) that
// comes back only after the server: each restart finds the pedal again,
// says the missing output while it waits for it (no box), never replaces it
// in settings.ini, and opens the stream on it once it is back. The program's
// memory and /dev/shm use after each restart are recorded. OMNAR_RESTARTS
// sets how many (3 by default; the figures want 20, run by hand).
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
        return GraphHas("connected OmnarControl:out_1 " + RackName() + ":input_1");
    }
    ProcessMemory Memory() const { return ReadProcessMemory(mProgram->Pid()); }

    std::unique_ptr<devsim::test::ChildProcess> mRack;
};

TEST_F(StoredOutputLater, EachRestartKeepsTheStoredOutputAndOpensOnItOnceBack) {
    const char* wanted = std::getenv("OMNAR_RESTARTS");
    const int restarts = wanted ? std::max(1, std::atoi(wanted)) : 3;
    ASSERT_NO_FATAL_FAILURE(SeedPedalAndLibrary(StateDir(), PresetsFolder(), {}));
    ASSERT_NO_FATAL_FAILURE(StartRack());
    ASSERT_TRUE(WaitUntil([&] { return GraphHas("port " + RackName() + ":input_1"); }, kStepWait))
        << "the rack's ports were not listed";
    WriteSettings("outdev=" + RackName() + "\n[midi]\nindev=" + SimOutPort() +
                  "\noutdev=" + SimInPort() + "\n");
    ASSERT_NO_FATAL_FAILURE(LaunchDevice());
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_NO_FATAL_FAILURE(WaitForIdleConnection(0));
    ASSERT_TRUE(WaitUntil([&] { return StreamOnRack(); }, kConnectWait))
        << "the stream is not on the rack:\n"
        << RunTool({"jack_lsp", "-c"}, kToolWait).out;
    const std::string settings = SettingsText();
    const host::HostSettings chosen = host::ReadHostSettings(SettingsPath());
    const ProcessMemory first = Memory();
    std::vector<ProcessMemory> after;
    int foundAgain = 0;
    for (int restart = 1; restart <= restarts; ++restart) {
        SCOPED_TRACE("restart " + std::to_string(restart));
        KillServerAndPedal();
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
            ADD_FAILURE() << "the pedal was not found again";
        // The rack comes back after the server and the pedal.
        ASSERT_NO_FATAL_FAILURE(StartRack());
        EXPECT_TRUE(WaitUntil([&] { return StreamOnRack(); }, kConnectWait))
            << "the stream did not open on the rack once it was back:\n"
            << RunTool({"jack_lsp", "-c"}, kToolWait).out;
        EXPECT_EQ(SettingsText(), settings) << "settings.ini changed";
        // Waited for, the missing output is said on the status row and
        // once on stderr, never in a box that would stand until answered.
        EXPECT_EQ(Count(ProgramStderr(), "The audio device \"" + RackName() + "\" is not there"),
                  restart)
            << ProgramStderr();
        after.push_back(Memory());
        // Said as it goes, so a run ended early still shows its figures.
        const ProcessMemory& now = after.back();
        std::fprintf(stderr,
                     "restart %d: non-shared %ld kB (anonymous %ld kB), /dev/shm mapped %ld kB, "
                     "%ld deleted, /dev/shm used %ld kB, %ld threads\n",
                     restart, now.privateKb, now.rssAnonKb, now.shmMappedKb, now.deletedShared,
                     now.devShmUsedKb, now.threads);
    }
    EXPECT_EQ(Count(AlertsSince(0), "\n"), 0) << AlertsSince(0);
    RecordProperty("found_again", foundAgain);
    RecordProperty("restarts", restarts);
    // Each figure before the first restart, then after each; the non-shared
    // memory is the one whose growth tells what a restart keeps.
    std::string figures;
    for (const auto& [name, figure] :
         {std::pair{"non_shared_kB", &ProcessMemory::privateKb},
          std::pair{"rss_anon_kB", &ProcessMemory::rssAnonKb},
          std::pair{"threads", &ProcessMemory::threads},
          std::pair{"dev_shm_mapped_kB", &ProcessMemory::shmMappedKb},
          std::pair{"deleted_dev_shm_mappings", &ProcessMemory::deletedShared},
          std::pair{"dev_shm_used_kB", &ProcessMemory::devShmUsedKb}}) {
        std::string text = std::to_string(first.*figure);
        for (const ProcessMemory& memory : after)
            text += " " + std::to_string(memory.*figure);
        RecordProperty(name, text);
        figures += std::string("; ") + name + ": " + text;
    }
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
    std::fprintf(stderr, "found again %d of %d%s; libjack lines at each end:%s\n", foundAgain,
                 restarts, figures.c_str(), libjack.c_str());
    ASSERT_NO_FATAL_FAILURE(QuitAndStopPedal());
    mRack->Stop(5s);
    // The quit adds the window's place; the devices stay as they were.
    EXPECT_TRUE(host::ReadHostSettings(SettingsPath()) == chosen)
        << "settings.ini's devices changed at the quit:\n"
        << SettingsText();
}

} // namespace
} // namespace e2e
