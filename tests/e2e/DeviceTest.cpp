#include "tests/devsim/ClientArrivals.h"
#include "tests/e2e/ProgramSession.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

// The program against devsim on the private JACK server, on the ports
// settings.ini names.
namespace e2e {
namespace {

namespace fs = std::filesystem;

int SlotFiles(const fs::path& folder) {
    std::error_code ignored;
    int count = 0;
    for (const auto& entry : fs::directory_iterator(folder, ignored))
        count += entry.path().extension() == ".dat";
    return count;
}

// The library fills with all 128 presets while each step of the sync comes
// within the harness's bound.
bool SyncsEveryPreset(const fs::path& folder) {
    return WaitWhileMoving([&] { return SlotFiles(folder) == 128; },
                           [&] { return SlotFiles(folder); });
}

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST_F(ProgramTest, FirstRunFindsTheDeviceAndSyncsEveryPreset) {
    ASSERT_NO_FATAL_FAILURE(StartDevice());
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_TRUE(WaitUntil(
        [&] { return Contains(Trace(), "reply 'I'") || Contains(Trace(), "SettingsDump"); },
        kStepWait))
        << "no identity exchange";
    Shot("connected");
    ASSERT_TRUE(SyncsEveryPreset(PresetsFolder()))
        << "the sync stood still at " << SlotFiles(PresetsFolder()) << " presets";
    Shot("synced");
    Keys("ctrl+q");
    EXPECT_EQ(WaitForExit(kExitWait), 0);
    EXPECT_TRUE(Contains(Trace(), "EditorClosed"));
}

// A second start with the library in place asks for the checksums and the
// current preset only: no other slot is fetched again.
TEST_F(ProgramTest, RestartWithAWholeLibrarySyncsNoSlot) {
    ASSERT_NO_FATAL_FAILURE(StartDevice());
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_TRUE(SyncsEveryPreset(PresetsFolder()));
    Keys("ctrl+q");
    ASSERT_EQ(WaitForExit(kExitWait), 0);
    const std::size_t before = Trace().size();
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    const auto requests = [&] { return Count(Trace().substr(before), "PresetDumpRequest"); };
    ASSERT_TRUE(WaitUntil([&] { return requests() >= 1; }, kStepWait))
        << "the current preset was not asked for";
    // The current preset is asked for after the checksums decided on a sync,
    // so a slot fetch would have come before it; the device's answer and the
    // editor's goodbye give later requests their room.
    ASSERT_TRUE(
        WaitUntil([&] { return Contains(Trace().substr(before), "PresetDump reply"); }, kStepWait))
        << Trace().substr(before);
    Keys("ctrl+q");
    EXPECT_EQ(WaitForExit(kExitWait), 0);
    ASSERT_TRUE(Contains(Trace().substr(before), "EditorClosed"));
    EXPECT_EQ(requests(), 1) << Trace().substr(before);
}

// Only one program at a time should talk to the pedal. A second editor on the
// same settings folder calls the first one's window forward and ends with 0;
// where it cannot call it (its line gone), it waits for the first to let go,
// says in a box that the other holds the settings and ends with 1 at the
// box's OK. Either way it opens no JACK client, so the pedal hears nothing
// from it, and the first runs on.
TEST_F(ProgramTest, ASecondEditorOnTheSameSettingsEndsWithoutOpeningAPort) {
    ASSERT_NO_FATAL_FAILURE(StartDevice());
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_TRUE(WaitUntil([&] { return Contains(Trace(), "SettingsDump"); }, kStepWait))
        << "the first editor did not reach the pedal";
    devsim::test::ClientArrivals arrivals(mServerName + "-arrivals", mDir);
    ASSERT_TRUE(arrivals.Listening());

    for (const bool called : {true, false}) {
        SCOPED_TRACE(called ? "the first called forward" : "the first cannot be called");
        if (!called)
            fs::remove(fs::path(SettingsPath()).parent_path() / "editor.sock");
        const auto second = LaunchAnother(called ? "second-omnarcontrol" : "third-omnarcontrol");
        ASSERT_TRUE(second);
        const auto said = [&] {
            return Contains(second->StderrText(),
                            called ? "already running" : "has not let go of them yet, or runs");
        };
        std::optional<int> ended;
        ASSERT_TRUE(WaitUntil(
            [&] {
                ended = second->WaitForExit(0ms);
                return said() || ended ||
                       Contains(second->StderrText(), "ready: main window shown");
            },
            kReadyWait));
        EXPECT_TRUE(said()) << "the second editor did not say the first runs:\n"
                            << second->StderrText();
        if (called) {
            ended = second->WaitForExit(kExitWait);
            EXPECT_TRUE(WaitUntil([&] { return Contains(ProgramStderr(), "raised: main window"); },
                                  kStepWait))
                << "the first editor's window was not brought forward";
        } else if (said() && !ended) {
            const auto box = mX.WaitForWindow("OmnarControl", second->Pid(), kReadyWait);
            ASSERT_TRUE(box) << "no box from the second editor";
            EXPECT_TRUE(WaitUntil([&] { return mX.ShowsContent(*box); }, kStepWait));
            Keys(*box, "Return");
            ended = second->WaitForExit(kExitWait);
        }
        if (!ended)
            second->Stop(kExitWait);
        EXPECT_EQ(ended, called ? 0 : 1) << second->StderrText();
        EXPECT_EQ(arrivals.Arrived(), std::vector<std::string>{})
            << "JACK clients came while the second editor ran";
    }

    EXPECT_FALSE(WaitForExit(0ms)) << "the first editor ended";
    Keys("ctrl+q");
    EXPECT_EQ(WaitForExit(kExitWait), 0);
}

} // namespace
} // namespace e2e
