/*
 * Unit tests drive the editor through a DeviceRig, a rig with a simulated pedal and host, and
 * check what it does on idle ticks and host commands. They cover preset stepping, blinking,
 * restoring the preset number, queued message boxes, rebuilding the library, the manual, closing,
 * audio and the IR list. Most tests set the editor's member flags and counters directly and then
 * call OnIdle tick by tick, so each expectation is a tick count. Host commands are followed by
 * rig.Step or rig.Steps so that the messages and boxes they queue are processed before the checks.
 */
#include "tests/device/DeviceRig.h"
#include "tests/support/TempImageFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace {

using namespace omnar::test;

// Parameter index passed to SetValue; a value of 1 makes the panel show each preset number one
// higher than it is stored.
constexpr int kPatchOffset = 91;
// The box as the panel records it: text, caption, OK and Cancel.
constexpr const char* kRebuildQuestion =
    "Rebuild Local Library fetches every preset of the local library again from the pedal; a "
    "file the pedal cannot send whole is kept. Continue? Rebuild Local Library 1";
// Box text shown after OK when no backup is running.
constexpr const char* kRebuilding =
    "The pedal's presets are being fetched again; a file the pedal cannot send whole is kept.";
// Box text for command 3 when the rig was never connected.
constexpr const char* kNotRebuilt = "The local library was not rebuilt: the pedal is not "
                                    "connected.";
// Box text shown after OK while a backup transfer is still running.
constexpr const char* kRebuiltAfterTransfer = "The pedal's presets are fetched again once the "
                                              "running transfer ends; a file the pedal cannot "
                                              "send whole is kept.";

// The ticks (1-based) on which the preset number changed.
std::vector<int> StepTicks(RigEditor& editor, int ticks) {
    // Collects tick numbers, not preset numbers, so a test can check the spacing of repeats.
    std::vector<int> stepped;
    for (int t = 1; t <= ticks; ++t) {
        // Taken before each OnIdle so that any change on that tick is counted, whichever direction
        // the step went.
        const int before = editor.mPresetNumber;
        editor.OnIdle();
        if (editor.mPresetNumber != before)
            stepped.push_back(t);
    }
    return stepped;
}

// Starting at -20, the first repeat comes on tick 24, then one every 4 ticks up to 40, then one
// every tick: nine steps take 11 to 20.
TEST(Idle, AHeldButtonWaitsThenRepeatsThenRuns) {
    DeviceRig rig;
    RigEditor& editor = *rig.editor;
    // The button steps once itself and starts the counter at -20.
    editor.mPresetNumber = 11;
    editor.mRepeatTicks = -20;
    editor.mPresetUpHeld = true;
    EXPECT_EQ(StepTicks(editor, 44), (std::vector<int>{24, 28, 32, 36, 40, 41, 42, 43, 44}));
    EXPECT_EQ(editor.mPresetNumber, 20);
}

// Each case uses a fresh rig so that held flags and the offset do not carry over between cases.
TEST(Idle, StepsWrapAndShowThePatchOffset) {
    struct Case {
        int from;
        bool up;
        int offset;
        int to;
        const char* shown;
    };
    const Case cases[] = {
        {127, true, 0, 0, "00"},   {0, false, 0, 127, "127"}, {127, true, 1, 0, "01"},
        {0, false, 1, 127, "128"}, {4, true, 0, 5, "05"},
    };
    for (const Case& c : cases) {
        DeviceRig rig;
        RigEditor& editor = *rig.editor;
        editor.SetValue(kPatchOffset, c.offset);
        editor.mPresetNumber = c.from;
        // A counter of 20 makes the very first OnIdle step, so one tick is enough for each case.
        editor.mRepeatTicks = 20;
        (c.up ? editor.mPresetUpHeld : editor.mPresetDownHeld) = true;
        editor.OnIdle();
        EXPECT_EQ(editor.mPresetNumber, c.to);
        EXPECT_EQ(editor.TagText(1), c.shown);
    }
}

TEST(Idle, ThePresetNumberComesBackOnThe61stTick) {
    DeviceRig rig;
    RigEditor& editor = *rig.editor;
    editor.mPresetNumber = 5;
    editor.mPresetNumberRestorePending = true;
    editor.mPresetNumberRestoreTicks = 0;
    // Opens the panel so that tag 1 exists and TagText can read it.
    rig.editor->Panel();
    int shownAt = 0;
    // The loop stops on the first tick that shows "05", so shownAt is the first match and not the
    // last.
    for (int t = 1; t <= 70 && !shownAt; ++t) {
        editor.OnIdle();
        if (editor.TagText(1) == "05")
            shownAt = t;
    }
    EXPECT_EQ(shownAt, 61);
    EXPECT_FALSE(editor.mPresetNumberRestorePending);
}

TEST(Idle, StoreAndRecallBlinkAndStop) {
    struct Case {
        bool store;
        // Store hides for 6 of its 8 ticks and recall for 12 of its 16, so recall blinks at half
        // the rate.
        std::string hiddenFirstPeriod; // one letter a tick: h hidden, s shown
        int stopTick;                  // the tick that ends the blink once armed
    };
    // 81 is ten 8-tick periods plus one and 161 is ten 16-tick periods plus one.
    const Case cases[] = {{true, "sshhhhhh", 81}, {false, "sssshhhhhhhhhhhh", 161}};
    for (const Case& c : cases) {
        DeviceRig rig;
        RigEditor& editor = *rig.editor;
        // A reference, so the loop below sees the editor clear the flag when the blink stops.
        bool& pending = c.store ? editor.mStorePending : editor.mRecallPending;
        pending = true;
        // Panel() opens the graphics that the rig created, so the number control is found by its
        // tag.
        vx::ui::IControl* number = editor.Panel().FindControlByTag(1);
        std::string seen;
        for (std::size_t t = 0; t < c.hiddenFirstPeriod.size(); ++t) {
            editor.OnIdle();
            seen += number->IsHidden() ? 'h' : 's';
        }
        EXPECT_EQ(seen, c.hiddenFirstPeriod);
        // Armed at the start of a period, the countdown moves once a period.
        editor.mBlinkStopArmed = true;
        editor.mBlinkStopTicks = 0;
        int stoppedAt = 0;
        for (int t = 1; t <= 400 && !stoppedAt; ++t) {
            editor.OnIdle();
            if (!pending)
                stoppedAt = t;
        }
        EXPECT_EQ(stoppedAt, c.stopTick);
        // The number must be visible once stopped, even if the stop falls in a hidden part of a
        // period.
        EXPECT_FALSE(number->IsHidden());
    }
}

// While the panel is closed, OnIdle clears the pending flag without showing the box; setting the
// flag again after opening shows the same kept text.
TEST(Idle, AMessageLeftWhileClosedIsNeverShown) {
    // false builds the rig with the panel closed.
    DeviceRig rig(false);
    rig.editor->mPendingMessage = "Unknown file format.";
    rig.editor->mMessagePending = true;
    rig.editor->OnIdle();
    rig.editor->OpenPanel();
    rig.editor->OnIdle();
    EXPECT_TRUE(rig.MessageBoxes().empty());
    rig.editor->mMessagePending = true;
    rig.editor->OnIdle();
    EXPECT_EQ(rig.MessageBoxes(), std::vector<std::string>{"Unknown file format."});
}

TEST(HostCommands, EachCommandDoesItsOwnWork) {
    struct Case {
        int command;
        std::vector<Bytes> sent;
        bool pollAfter;
        std::vector<std::string> boxes;
    };
    // Only command 1 leaves the editor connected, only command 2 sends bytes, and all commands
    // except 1 and 2 enable polling; command 6 gets no file dialog answer, so its save is
    // cancelled.
    const Case cases[] = {
        {1, {}, false, {}},
        {2, {{0xF0, 0x00, 0x51, 0x21, 0x05, 0x55, 0x0C, 0x00, 0xF7}}, false, {}},
        {3, {}, true, {kRebuildQuestion, kNotRebuilt}},
        {4, {}, true, {}},
        {6, {}, true, {}}, // the save prompt cancelled
        {7, {}, true, {}},
        {8, {}, true, {}},
    };
    for (const Case& c : cases) {
        // Tags each failure with its command number, since every case shares one loop.
        SCOPED_TRACE(c.command);
        DeviceRig rig;
        rig.editor->OnHostRequestingMessage(c.command);
        rig.Step();
        EXPECT_EQ(rig.sent, c.sent);
        EXPECT_EQ(rig.editor->mPollEnabled, c.pollAfter);
        EXPECT_EQ(rig.editor->mConnected, c.command == 1);
        // No command may leave a backup running, including 6 when its prompt is cancelled.
        EXPECT_FALSE(rig.editor->mBackupActive);
        EXPECT_EQ(rig.MessageBoxes(), c.boxes);
    }
}

// Connected with a whole library: Cancel keeps every file; on OK the pedal
// is asked who answers, at once or once a backup under way has ended, and
// only then are the pedal's checksums asked for, which refill the library by
// a sync that replaces each file only by a dump that came whole; the box
// says which. No file is deleted, and the panel's unsaved edit, which the
// pedal plays, stays either way.
TEST(HostCommands, RebuildingTheLibraryAsksFirstAndRefillsItFromThePedal) {
    struct Case {
        const char* what;
        vx::ui::EMsgBoxResult answer;
        bool backingUp;
        std::vector<std::string> boxes;
    };
    const Case cases[] = {
        {"cancelled", vx::ui::EMsgBoxResult::Cancel, false, {kRebuildQuestion}},
        {"idle", vx::ui::EMsgBoxResult::OK, false, {kRebuildQuestion, kRebuilding}},
        {"mid-backup",
         vx::ui::EMsgBoxResult::OK,
         true,
         {kRebuildQuestion, kRebuiltAfterTransfer, "Finished successfully!"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const bool agreed = c.answer == vx::ui::EMsgBoxResult::OK;
        DeviceRig rig;
        // Rebuilding needs a connected pedal and a library already full of preset files.
        ASSERT_TRUE(rig.Connect());
        const std::string ir = rig.home.UserIRFolder() + "004.dat";
        std::filesystem::create_directories(rig.home.UserIRFolder());
        // A user IR file the pedal never sends; it has to survive the rebuild in every case.
        WriteFile(ir, Bytes(2436, 1));
        // An unsaved panel edit, checked at the end to stay unchanged.
        const double edited = rig.EditParam(0);
        if (c.backingUp) {
            // Queues the file dialog answer so that command 6 starts a backup instead of being
            // cancelled.
            rig.editor->Panel().fileDialogAnswers.push_back(rig.home.Folder() + "/bank.z3b");
            rig.editor->OnHostRequestingMessage(6);
            rig.Steps(5);
        }
        // Preset 5 changed on the pedal since: its file fetched again shows it.
        rig.pedal.MutableState().presets[5][2] = 'R';
        // Consumed by the rebuild question box, so OK or Cancel decides the case.
        rig.editor->Panel().messageBoxAnswers = {c.answer};
        // Marks where the rebuild's own messages to the pedal begin in rig.sent.
        const std::size_t from = rig.sent.size();
        rig.editor->OnHostRequestingMessage(3);
        EXPECT_TRUE(FileExists(ir)) << "deleted";
        EXPECT_TRUE(FileExists(rig.PresetFile(5)));
        // Who answers is asked at once, unless a backup runs.
        const auto& leaving = rig.host.output->messages;
        EXPECT_EQ(
            std::count_if(leaving.begin(), leaving.end(),
                          [](const Bytes& m) { return CommandOf(m) == 0x0555 && m[7] == 0x0F; }),
            agreed && !c.backingUp ? 1 : 0);
        if (!agreed) {
            // Gives a cancelled rebuild time to send something, so an empty send list means
            // nothing was sent.
            rig.Steps(5);
            EXPECT_EQ(rig.sent.size(), from) << "nothing asked of the pedal";
            EXPECT_EQ(rig.MessageBoxes(), c.boxes);
            continue;
        }
        // Waits at most 1200 steps for all 128 preset files to exist, preset 5 to carry the
        // changed byte, and both sync and backup to have ended.
        ASSERT_TRUE(rig.RunUntil(
            [&] {
                for (int slot = 0; slot < 128; ++slot)
                    if (!FileExists(rig.PresetFile(slot)))
                        return false;
                return ReadFile(rig.PresetFile(5))[2] == 'R' && !rig.editor->mSlotSyncActive &&
                       !rig.editor->mBackupActive;
            },
            1200))
            << "the library was not refilled";
        EXPECT_EQ(rig.MessageBoxes(), c.boxes);
        rig.Steps(10);
        EXPECT_EQ(rig.editor->GetParam(0)->CurrentValue(), edited) << "the edit was taken back";
        // Compares the whole file with the pedal's state, so a partial or stale dump fails the
        // test.
        EXPECT_EQ(ReadFile(rig.PresetFile(5)),
                  Bytes(rig.pedal.State().presets[5].begin(), rig.pedal.State().presets[5].end()));
        EXPECT_TRUE(rig.editor->mConnected);
        EXPECT_TRUE(FileExists(ir)) << "an IR file the pedal never sent was deleted";
    }
}

TEST(HostCommands, AboutNeedsThePanel) {
    DeviceRig closed(false);
    // With no panel open the host's about request is refused.
    EXPECT_FALSE(closed.editor->OnHostRequestingAboutBox());
    DeviceRig open;
    EXPECT_TRUE(open.editor->OnHostRequestingAboutBox());
}

// With no program to show it, a box names where the manual is.
TEST(HostCommands, TheManualGoesToTheLauncherAndAMissingOneIsNoError) {
    // Runs in a temporary working directory, so the manual is looked for only there.
    vx::test::TempImageFolder folder;
    const std::string cwd = std::filesystem::current_path().string();
    ASSERT_EQ(chdir(folder.Folder().c_str()), 0);
    DeviceRig rig;
    std::vector<std::string> launched;
    bool viewer = true;
    rig.editor->mOpenDocument = [&](const std::string& path) {
        launched.push_back(path);
        return viewer;
    };
    // A missing manual still returns true, launches nothing and shows no box.
    EXPECT_TRUE(rig.editor->OnHostRequestingManual());
    EXPECT_TRUE(launched.empty());
    // Four bytes are enough; the editor only passes the path to mOpenDocument.
    WriteFile(folder.Folder() + "/Vorlix_ZQTR_OM_XN1.pdf", {'%', 'P', 'D', 'F'});
    EXPECT_TRUE(rig.editor->OnHostRequestingManual());
    EXPECT_TRUE(rig.MessageBoxes().empty());
    // The launcher now reports failure, which must give one box naming the path.
    viewer = false;
    EXPECT_TRUE(rig.editor->OnHostRequestingManual());
    // Restored before the ASSERTs below, because a failing ASSERT returns from the test and would
    // leave the directory changed.
    ASSERT_EQ(chdir(cwd.c_str()), 0);
    ASSERT_EQ(launched.size(), 2u);
    // The path handed to the launcher is absolute even though the file was found relative to the
    // working directory.
    EXPECT_TRUE(std::filesystem::path(launched[0]).is_absolute());
    EXPECT_TRUE(
        std::filesystem::equivalent(launched[0], folder.Folder() + "/Vorlix_ZQTR_OM_XN1.pdf"));
    const std::vector<std::string> boxes = rig.MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("No program to show PDF files"), std::string::npos) << boxes[0];
    // The box must contain the very path that was launched.
    EXPECT_NE(boxes[0].find(launched[1]), std::string::npos) << boxes[0];
}

TEST(HostCommands, ClosingTellsAConnectedDeviceAndAlwaysKeepsTheScale) {
    for (const bool connected : {false, true}) {
        SCOPED_TRACE(connected);
        DeviceRig rig;
        if (connected) {
            ASSERT_TRUE(rig.Connect());
        }
        const std::size_t from = rig.sent.size();
        rig.editor->CloseEditor();
        rig.Step();
        // Only messages sent after the mark are counted, so the handshake from Connect is ignored.
        EXPECT_EQ(rig.SentWithCommand(0x055F, from).size(), connected ? 1u : 0u);
        // The settings file is read from the rig's configuration home, not the user's, and must
        // hold the GUI scale either way.
        const Bytes ini = ReadFile(rig.configHome.Folder() + "/OmnarControl/settings.ini");
        const std::string text(ini.begin(), ini.end());
        EXPECT_NE(text.find("[GUI]"), std::string::npos) << text;
        EXPECT_NE(text.find("scale=1.000000"), std::string::npos) << text;
    }
}

TEST(HostCommands, TheDateStringIsMonthDayYear) {
    const std::string date = OmnarControl::MakeDateString();
    // Eight digits, month first: the first two are checked as 1 to 12 and the last four as a year.
    ASSERT_EQ(date.size(), 8u);
    EXPECT_TRUE(
        std::all_of(date.begin(), date.end(), [](char ch) { return ch >= '0' && ch <= '9'; }));
    EXPECT_GE(std::stoi(date.substr(0, 2)), 1);
    EXPECT_LE(std::stoi(date.substr(0, 2)), 12);
    EXPECT_GE(std::stoi(date.substr(4)), 2024);
}

TEST(Audio, TheEditorPassesSilence) {
    DeviceRig rig(false);
    std::vector<double> left(64, 0.5), right(64, -0.5);
    double* outputs[] = {left.data(), right.data()};
    // Inputs alias the outputs in swapped order, so zero output also shows that the input was not
    // passed through.
    double* inputs[] = {right.data(), left.data()};
    rig.editor->ProcessAudioBlock(inputs, outputs, 64);
    for (const double sample : left)
        EXPECT_EQ(sample, 0.0);
}

} // namespace

namespace {

// Rows show 32 names per page: page 1 holds IR 32 to 63, so upload slot 40 sits on row 8 (40-32);
// on page 2 row 8 is IR 72 (64+8).
TEST(IRList, PagesShowTheirNamesAndTheUploadSlotStaysHighlighted) {
    DeviceRig rig;
    RigEditor& editor = *rig.editor;
    for (int n = 0; n < 96; ++n)
        std::snprintf(editor.mIRNames[std::size_t(n)].data(), 33, "IR %d", n);
    const auto colourOf = [&](int row) {
        return editor.mIRListRows[std::size_t(row)]->GetText().FGColor;
    };
    // Colour arguments are alpha then red, green and blue; only the highlighted row uses the
    // brighter grey.
    const vx::ui::IColor normal(255, 120, 120, 120), selected(255, 200, 200, 200);
    editor.mIRUploadSlot = 40;
    editor.ShowIRListPage(1);
    EXPECT_EQ(editor.mIRListRows[0]->GetString(), std::string("IR 32"));
    EXPECT_EQ(editor.mIRListRows[31]->GetString(), std::string("IR 63"));
    EXPECT_EQ(colourOf(8), selected);
    editor.ShowIRListPage(2);
    EXPECT_EQ(editor.mIRListRows[8]->GetString(), std::string("IR 72"));
    EXPECT_EQ(colourOf(8), normal) << "slot 40 is not on page 2";
    // Moving to slot 70 highlights row 6 on page 2 (70-64) and drops the old row 8 highlight.
    editor.MoveIRListHighlight(70);
    EXPECT_EQ(editor.mIRUploadSlot, 70);
    EXPECT_EQ(colourOf(6), selected);
    EXPECT_EQ(colourOf(8), normal);
}

} // namespace
