#include "framework/host/HostSettings.h"
#include "framework/host/StandaloneHost.h"
#include "tests/e2e/PedalLife.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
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

// The pedal switched off and on again, idle or mid-transfer, switched on
// after the program, and the program restarted while the pedal runs.
namespace e2e {
namespace {

struct RestartCase {
    const char* name;
    Transfer transfer;
    int stepsBeforeOff;
    // The box that tells the user the transfer ended, or nothing.
    const char* message;
    // A pedal fault that holds the transfer long enough to be met in its middle.
    const char* slowing = nullptr;
};

class PedalRestarted : public PedalLife, public ::testing::WithParamInterface<RestartCase> {};

TEST_P(PedalRestarted, IsFoundAgainWithNoUserAction) {
    const RestartCase& c = GetParam();
    MidTransfer begun;
    ASSERT_NO_FATAL_FAILURE(StartAndBegin(c.transfer, c.slowing, c.stepsBeforeOff, begun));
    const std::optional<PanelPixels>& searching = begun.searching;
    const auto names = MidiNames();

    const std::size_t off = StderrMark();
    ASSERT_NO_FATAL_FAILURE(SwitchPedalOff());
    if (c.message) {
        EXPECT_TRUE(WaitForAlert(off, kNoticed, c.message))
            << "no \"" << c.message << "\" after the pedal's end, within the harness's wait";
        ASSERT_TRUE(AnswerBox());
    }
    ASSERT_TRUE(WaitUntil(
        [&] {
            const auto row = Grab(kStatusRow);
            return row && row->DifferenceFrom(*searching) < 0.01;
        },
        kNoticed))
        << "the status row did not go back to searching after the pedal's end, within the "
           "harness's wait";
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

INSTANTIATE_TEST_SUITE_P(
    , PedalRestarted,
    ::testing::Values(
        RestartCase{"Idle", Transfer::None, 0, nullptr},
        RestartCase{"MidSync", Transfer::Sync, 8, nullptr},
        RestartCase{"MidBackup", Transfer::Backup, 10,
                    "The bank was not backed up: the pedal was disconnected. No file was written."},
        // The pedal's readiness for the rest comes 2 s late, so
        // the end meets the upload after its first part.
        RestartCase{"MidIRUpload", Transfer::IRUpload, 1, "Communication error!", "delay=2000:60"}),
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
    ASSERT_NO_FATAL_FAILURE(WaitForIdleConnection(0));
    const auto names = MidiNames();
    for (int start = 2; start <= 3; ++start) {
        Keys("ctrl+q");
        ASSERT_EQ(WaitForExit(kExitWait), 0) << "Ctrl+Q did not end the program with 0";
        const std::size_t mark = Trace().size();
        ASSERT_NO_FATAL_FAILURE(StartProgram());
        EXPECT_TRUE(WaitForTrace(mark, "SettingsDump type 0F", kConnectWait))
            << "start " << start << " did not reach the pedal:\n"
            << RunTool({"jack_lsp", "-c"}, kToolWait).out;
        EXPECT_EQ(MidiNames(), names) << "settings.ini's MIDI ports changed at start " << start;
    }
    ASSERT_NO_FATAL_FAILURE(QuitAndStopPedal());
    EXPECT_EQ(MidiNames(), names) << "settings.ini's MIDI ports changed at the quit";
}

// The JACK server drops the program's clients and runs on, as a loaded
// server was seen to do, and tells them nothing; the pedal stays. The program
// finds its own ports gone and reaches the pedal again by itself, its chosen
// ports kept.
// The connections between the editor and the pedal's ports cut in a
// patchbay (jack_disconnect) are joined again at the port watch's look, as
// the ports are looked for once a second, and said.
TEST_F(PedalLife, ConnectionsCutInAPatchbayAreJoinedAgain) {
    ASSERT_NO_FATAL_FAILURE(Start({}));
    ASSERT_NO_FATAL_FAILURE(WaitForIdleConnection(0));
    // The probe's question, tab-separated: the editor's port names hold spaces.
    const std::string input = "connected\t" + SimOutPort() + "\tOmnarControl:To OmnarControl";
    const std::string output = "connected\tOmnarControl:From OmnarControl\t" + SimInPort();
    ASSERT_TRUE(GraphHas(input) && GraphHas(output)) << "the editor was not joined to the pedal";
    ASSERT_NO_FATAL_FAILURE(Patch(false));
    EXPECT_TRUE(WaitUntil([&] { return GraphHas(input) && GraphHas(output); }, kStepWait))
        << "the connections stayed cut:\n"
        << ProgramStderr();
    EXPECT_EQ(Count(ProgramStderr(), " was cut; joined it again"), 2) << ProgramStderr();
    Keys("ctrl+q");
    EXPECT_EQ(WaitForExit(kExitWait), 0);
}

TEST_F(PedalLife, ClientsDroppedByARunningServerReachThePedalAgain) {
    ASSERT_NO_FATAL_FAILURE(SeedPedalAndLibrary(StateDir(), PresetsFolder(), {}));
    WriteSettings("[midi]\nindev=" + SimOutPort() + "\noutdev=" + SimInPort() + "\n");
    ASSERT_NO_FATAL_FAILURE(LaunchDevice());
    setenv("LD_PRELOAD", JACK_CLIENT_DROP_PATH, 1);
    StartProgram();
    unsetenv("LD_PRELOAD");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_NO_FATAL_FAILURE(WaitForIdleConnection(0));
    const auto names = MidiNames();

    const std::size_t mark = Trace().size();
    const std::size_t said = StderrMark();
    ASSERT_EQ(kill(mProgram->Pid(), SIGUSR2), 0);
    ASSERT_TRUE(WaitUntil([&] { return Contains(ProgramStderr().substr(said), "clients dropped"); },
                          kStepWait))
        << "the preloaded library did not answer the signal";
    ASSERT_FALSE(Contains(ProgramStderr().substr(said), ": 0 clients dropped"));
    EXPECT_TRUE(WaitForTrace(mark, "SettingsDump type 0F", kConnectWait))
        << "the pedal was not reached again:\n"
        << RunTool({"jack_lsp", "-c"}, kToolWait).out;
    EXPECT_EQ(MidiNames(), names) << "settings.ini's MIDI ports changed";
    ASSERT_NO_FATAL_FAILURE(QuitAndStopPedal());
}

// A firmware image leaves one chunk a tick with no answer awaited: only the
// pedal's ports leaving, or a server that takes nothing more, can tell the
// send that nobody takes it. Switched off, the pedal closes its ports: the
// error comes at once. Killed, the pedal leaves a synchronous server waiting
// on its client for ten client timeouts before its ports go: the send holds,
// and ends in the error, without running on into the server. Either way the
// figure never counts chunks the pedal did not get.
struct FirmwareCutCase {
    const char* name;
    bool killed;
    // Parts the pedal's ports may take that its trace never shows: one more
    // on its way, and a last line a killed pedal did not write or one a
    // switched-off pedal had not read at SIGTERM. Switched off, devsim stops
    // reading at SIGTERM but its ports go only once its state is saved: the
    // parts taken in that gap are counted from the figures said before its
    // end, so that a figure said after it counts against the page.
    int unlogged;
};

class FirmwareSendCut : public PedalLife, public ::testing::WithParamInterface<FirmwareCutCase> {
protected:
    // The highest "firmware: N %" figure the program gave between the marks.
    int HighestFigure(std::size_t from, std::size_t to) const {
        const std::string said = ProgramStderr().substr(from, to - from);
        int highest = -1;
        const std::string word = "firmware: ";
        for (auto at = said.find(word); at != std::string::npos; at = said.find(word, at + 1))
            highest = std::max(highest, std::atoi(said.c_str() + at + word.size()));
        return highest;
    }
};

TEST_P(FirmwareSendCut, TheSendEndsInItsErrorAndNeverCountsOn) {
    const FirmwareCutCase& c = GetParam();
    MidTransfer begun;
    ASSERT_NO_FATAL_FAILURE(StartAndBegin(Transfer::None, nullptr, 0, begun));
    const std::size_t mark = Trace().size();
    // 96 chunks, near ten seconds of sending.
    WriteFirmware(FirmwareFile(), 20000);
    ASSERT_NO_FATAL_FAILURE(PressUpdateFirmware());
    ASSERT_TRUE(ChooseFile(FirmwareFile()));
    ASSERT_TRUE(WaitForTrace(mark, "FirmwareChunk", kTransferWait, 25))
        << "the send did not get going";

    const std::size_t off = StderrMark();
    if (c.killed)
        mSim->Kill();
    else
        ASSERT_NO_FATAL_FAILURE(SwitchPedalOff());
    // Each figure said until the pedal's end is a part its ports took.
    const int takenUnread = c.killed ? 0 : Count(ProgramStderr().substr(off), "firmware: ");
    // How soon is the machine's affair; that the send stopped counting shows
    // in the figure below.
    const auto error = WaitForAlert(off, kNoticed, "Error in update!");
    const std::size_t said = StderrMark();
    ASSERT_TRUE(error) << "no \"Error in update!\" after the pedal's end";
    // What the pedal got, by its trace.
    const std::string got = TraceSince(mark);
    const auto sizeAt = got.find("packed size ");
    ASSERT_NE(sizeAt, std::string::npos) << "the pedal got no FirmwareStart";
    const int packed = std::atoi(got.c_str() + sizeAt + 12);
    ASSERT_GT(packed, 0);
    const int unlogged = c.unlogged + takenUnread;
    const int parts = Count(got, "FirmwareStart") + Count(got, "FirmwareChunk") + unlogged;
    const int most = std::min(parts * 240, packed) * 100 / packed;
    const int shown = HighestFigure(off, said);
    EXPECT_LE(shown, most) << "the page showed " << shown << " % after the pedal's end; the pedal "
                           << "got " << parts - unlogged << " chunks, and " << takenUnread
                           << " more as it saved its state";
    Shot("cut");
    ASSERT_TRUE(AnswerBox());
    Keys("ctrl+q");
    EXPECT_EQ(WaitForExit(kExitWait), 0) << "Ctrl+Q did not end the program with 0";
}

INSTANTIATE_TEST_SUITE_P(, FirmwareSendCut,
                         ::testing::Values(FirmwareCutCase{"SwitchedOff", false, 2},
                                           FirmwareCutCase{"KilledOnAWaitingServer", true, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace e2e
