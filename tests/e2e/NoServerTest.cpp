#include "framework/host/HostSettings.h"
#include "framework/host/StandaloneHost.h"
#include "tests/e2e/PedalLife.h"
#include "tests/support/StoppedProcess.h"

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

// No JACK server at the start, on a machine with no sound card: the main
// window opens, what is missing is said once on the status row and stderr
// (the editor waits for it, so no box stops it), stderr stays quiet while
// the program waits, a server started later is taken with no user action,
// and Ctrl+Q quits.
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
    ASSERT_NO_FATAL_FAILURE(WaitForMainWindow()) << ProgramStderr();
    if (c.boxed) {
        const auto box = WaitForAlert(0, kStepWait);
        ASSERT_TRUE(box) << "nothing said what is missing:\n" << ProgramStderr();
        EXPECT_TRUE(Contains(*box, c.said)) << *box;
        ASSERT_TRUE(AnswerBox());
    } else {
        EXPECT_TRUE(WaitUntil([&] { return Contains(ProgramStderr(), c.said); }, kStepWait))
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
            << "the pedal was not found after the server's start";
    } else {
        const std::string jack = "driver=" + std::to_string(JackDriverIndex()) + "\n";
        EXPECT_TRUE(WaitUntil(
            [&] { return GraphHas("port OmnarControl:out_1") && Contains(SettingsText(), jack); },
            kConnectWait))
            << "the server was not taken after its start:\n"
            << SettingsText() << ProgramStderr();
    }
    Keys("ctrl+q");
    EXPECT_EQ(WaitForExit(kExitWait), 0);
}

INSTANTIATE_TEST_SUITE_P(
    , NoServer,
    ::testing::Values(AbsentCase{"FirstStart", false, host::StandaloneHost::kNoAudioNotice, false},
                      AbsentCase{"JackAndPortsStored", true, "No JACK server is running", false}),
    [](const auto& info) { return std::string(info.param.name); });

// A synchronous server stopped before the editor starts holds the open of
// its client: past any slow taking that is said once, on stderr and on the
// status row, and taken back once the server runs again and the client is
// made; the pedal is found then.
TEST_F(PedalLife, AServerStoppedBeforeTheStartIsSaidNotToAnswerOnce) {
    ASSERT_NO_FATAL_FAILURE(SeedPedalAndLibrary(StateDir(), PresetsFolder(), {}));
    ASSERT_NO_FATAL_FAILURE(StartDevice());
    omnar::test::StoppedProcess stopped(mServer->Pid());
    ASSERT_TRUE(stopped.Stopped(kStepWait)) << "the server did not stop";
    ASSERT_NO_FATAL_FAILURE(Launch());
    ASSERT_NO_FATAL_FAILURE(WaitForMainWindow()) << ProgramStderr();
    const std::string stall = "the JACK server does not answer\n";
    EXPECT_TRUE(WaitUntil([&] { return Contains(ProgramStderr(), stall); }, kStepWait))
        << ProgramStderr();
    // The status row's notice while it stalls, which goes once it answers.
    std::optional<PanelPixels> stalledNotice;
    ASSERT_TRUE(WaitUntil(
        [&] {
            stalledNotice = Grab(kStatusNotice);
            return stalledNotice.has_value();
        },
        kStepWait));
    stopped.Resume();
    EXPECT_TRUE(WaitForTrace(0, "SettingsDump type 0F", kConnectWait))
        << "the pedal was not found once the server ran again:\n"
        << ProgramStderr();
    EXPECT_TRUE(WaitUntil(
        [&] { return Contains(ProgramStderr(), "the JACK server answers again"); }, kStepWait))
        << ProgramStderr();
    EXPECT_TRUE(WaitUntil(
        [&] {
            const auto notice = Grab(kStatusNotice);
            return notice && notice->DifferenceFrom(*stalledNotice) > 0.01;
        },
        kStepWait))
        << "the status row showed no notice of the stall, or kept it";
    EXPECT_EQ(Count(ProgramStderr(), stall), 1) << ProgramStderr();
    Keys("ctrl+q");
    EXPECT_EQ(WaitForExit(kExitWait), 0);
}

} // namespace
} // namespace e2e
