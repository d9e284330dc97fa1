#include "device/SlotFileName.h"
#include "tests/device/DeviceRig.h"
#include "tests/devsim/SimFaults.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace omnar::test;

using Boxes = std::vector<std::string>;

// What is started through a file chooser, each asking whether the pedal is
// busy before the chooser opens.
enum class Action { PresetImport, SlotImport, ListImport, Backup, Restore, Firmware };
// What the main loop under the chooser lets happen: the pedal, lost, is
// found again and asked for its checksums; or they differ from the
// library's and a sync of the changed presets starts; or the pedal is lost,
// and found again only once the question returned.
enum class Meanwhile { PedalFound, SyncStarts, PedalLost };

struct ChooserRun {
    std::vector<Bytes> sent; // from the action's start
    Boxes boxes;             // from the chooser's or the question's return
    bool reached = false;    // the wait got where it was meant to
    bool backupWritten = false;
    std::vector<std::string> unverified;
    bool panelKept = true; // the panel as before the question once it returned
};

// What the panel shows of the preset and its IRs.
struct PanelPrint {
    std::vector<double> values;
    bool edited = false;
    std::string irA, irB;
    bool operator==(const PanelPrint&) const = default;
};

PanelPrint PrintOf(RigEditor& editor) {
    PanelPrint print;
    for (int i = 0; i < 74; ++i)
        print.values.push_back(editor.GetParam(i)->CurrentValue());
    print.edited = editor.mPresetEdited;
    print.irA = editor.mUserIRNameA.data();
    print.irB = editor.mUserIRNameB.data();
    return print;
}

std::string Write(DeviceRig& rig, const std::string& name, const Bytes& bytes) {
    const std::string path = rig.home.Folder() + "/" + name;
    WriteFile(path, bytes);
    return path;
}

// The file the action is to be given, written before it starts.
std::string FileFor(DeviceRig& rig, Action action) {
    switch (action) {
    case Action::PresetImport: {
        const std::string path = rig.home.Folder() + "/own.z3p";
        VxString exported(path.c_str());
        rig.editor->ExportPreset(exported);
        return path;
    }
    case Action::SlotImport:
    case Action::ListImport:
        rig.OfferWav("Chooser Cab");
        return rig.editor->Panel().fileDialogAnswers.back();
    case Action::Backup:
        return rig.home.Folder() + "/backup.z3b";
    case Action::Restore: {
        devsim::PresetImage image = devsim::DefaultPreset(0);
        image[2] = 'R';
        return Write(rig, "bank.z3b", devsim::BuildDump(0x41, 0x0C, 0, image));
    }
    case Action::Firmware:
        return Write(rig, "fw.bin", Bytes(5000, 0x5A));
    }
    return {};
}

void Start(DeviceRig& rig, Action action) {
    switch (action) {
    case Action::PresetImport:
        rig.editor->OnImportPresetButton();
        break;
    case Action::SlotImport:
        rig.editor->OnIRImportButton(8);
        break;
    case Action::ListImport: {
        rig.editor->OnIRListButton(8);
        rig.Steps(2);
        ListGesture(rig, 5, true);
        break;
    }
    case Action::Backup:
        rig.editor->OnHostRequestingMessage(6);
        break;
    case Action::Restore:
        rig.editor->OnHostRequestingMessage(5);
        break;
    case Action::Firmware:
        rig.editor->OnHostRequestingMessage(1);
        rig.editor->OnUpdateFirmwareButton();
        break;
    }
}

// The connected pedal is unplugged and plugged in again; true once what
// was meant happened before the wait's deadline.
bool LetASyncStart(DeviceRig& rig, Meanwhile meanwhile) {
    // The checksums are held: found, the pedal is asked for them.
    if (meanwhile == Meanwhile::PedalFound) {
        const std::string rule =
            "hold:55:" + std::to_string(rig.SentWithCommand(0x0555).size() + 2);
        rig.pedal.AddFault(*devsim::ParseFaultRule(rule).rule);
    }
    rig.host.portLost = true;
    if (meanwhile == Meanwhile::PedalLost)
        return rig.RunUntil([&] { return !rig.editor->mConnected; }, 20);
    return rig.RunUntil([&] { return !rig.editor->mConnected; }, 20) &&
           rig.RunUntil(
               [&] {
                   return meanwhile == Meanwhile::SyncStarts
                              ? rig.editor->mSlotSyncActive
                              : rig.editor->mConnected &&
                                    rig.editor->mAwaited ==
                                        decltype(rig.editor->mAwaited)::Checksums;
               },
               100);
}

// What is asked on the action's path, after the busy check before the
// chooser, and what the pedal and the editor hold for it to be asked.
enum class Question {
    None,            // the meanwhile runs inside the chooser
    NotSaved,        // the preset import's, the panel edited
    OverwritePlayed, // the preset import's, its image replacing the IR the preset plays
    ReplaceHeld,     // an IR import's, its image replacing one the pedal holds
    RestoreOverwrite // the restore's, before its chooser
};

const char* QuestionText(Question question) {
    switch (question) {
    case Question::NotSaved:
        return "Current Preset not saved. \nContinue without saving?";
    case Question::OverwritePlayed:
        return "This operation will overwrite the currently selected User IR. \nContinue "
               "without saving?";
    case Question::ReplaceHeld:
        return "This file's impulse response goes to User IR ";
    case Question::RestoreOverwrite:
        return "This operation will overwrite the current Presets!\nAre you sure to continue?";
    case Question::None:
        break;
    }
    return "";
}

// The current preset plays user IR 0 on A, which holds an image.
constexpr int kPlayedIR = 0;

devsim::SimState PedalFor(Question question) {
    devsim::SimState state = devsim::FactoryState();
    if (question == Question::OverwritePlayed) {
        state.userIRs[kPlayedIR] = devsim::SyntheticFactoryIR(2);
        PlayIR(state, state.currentSlot, true, kPlayedIR, "Own Cab");
    }
    return state;
}

// Once connected: the user IR the import goes to holds an image, or the
// played IR reached the library an export takes it from.
bool Prepare(DeviceRig& rig, Action action, Question question) {
    switch (question) {
    case Question::OverwritePlayed:
        return rig.RunUntil(
            [&] { return FileExists(rig.home.UserIRFolder() + omnar::SlotFileName(kPlayedIR)); },
            100);
    case Question::ReplaceHeld: {
        // The slot's IR n + 128, or the list's row 5 on the bank of the IR it plays.
        const int played = std::clamp(rig.editor->mUserIRNumberB, 0, 255);
        const int n =
            action == Action::SlotImport ? rig.editor->mPresetNumber + 128 : played / 32 * 32 + 5;
        rig.pedal.MutableState().userIRs[std::size_t(n)] = devsim::SyntheticFactoryIR(3);
        return true;
    }
    case Question::None:
    case Question::NotSaved:
    case Question::RestoreOverwrite:
        break;
    }
    return true;
}

// The pedal is unplugged and plugged in again while the chooser, or the
// question, stands; the file is chosen or the question agreed to
// (answered), or the chooser or the question cancelled. The run ends once
// the connection's exchange and every deadline are over.
ChooserRun RunThroughWait(Action action, Question question, Meanwhile meanwhile, bool answered) {
    ChooserRun run;
    DeviceRig rig(true, PedalFor(question));
    if (!rig.Connect())
        return run;
    if (!Prepare(rig, action, question))
        return run;
    const std::string file = FileFor(rig, action);
    // Edited once the export saved the preset.
    if (question == Question::NotSaved)
        rig.EditParam(0);
    rig.editor->Panel().fileDialogAnswers.clear();
    if (answered || question != Question::None)
        rig.editor->Panel().fileDialogAnswers.push_back(file);
    if (meanwhile == Meanwhile::SyncStarts)
        rig.pedal.MutableState().presets[3][2] = 'X';
    const Library before = Snapshot(rig.home.Folder() + "/OmnarControl");
    const PanelPrint panelBefore = PrintOf(*rig.editor);
    const std::size_t from = rig.sent.size();
    std::size_t boxesFrom = 0;
    bool stood = false;
    const auto whileItStands = [&] {
        run.reached = LetASyncStart(rig, meanwhile);
        boxesFrom = rig.MessageBoxes().size();
        stood = true;
    };
    if (question == Question::None) {
        rig.WhileNextChooserStands(whileItStands);
    } else {
        rig.editor->Panel().whileNextBoxStands = [&] {
            const Boxes asked = rig.MessageBoxes();
            const bool meant = !asked.empty() && asked.back().starts_with(QuestionText(question));
            whileItStands();
            run.reached = run.reached && meant;
            if (!answered)
                rig.editor->Panel().messageBoxAnswers.push_front(vx::ui::EMsgBoxResult::Cancel);
        };
    }
    Start(rig, action);
    // An IR import's questions come once the pedal said who answers.
    rig.RunUntil([&] { return stood; }, 100);
    if (meanwhile == Meanwhile::PedalLost) {
        rig.Steps(5);
        run.panelKept = PrintOf(*rig.editor) == panelBefore;
        rig.host.portLost = false;
    }
    rig.pedal.Release();
    rig.RunUntil(
        [&] {
            return rig.editor->mConnected && !rig.editor->mSlotSyncActive &&
                   !rig.editor->mBackupActive && !rig.editor->mDumpWaitArmed &&
                   rig.editor->mAwaited == decltype(rig.editor->mAwaited)::None;
        },
        400);
    rig.Steps(100); // past every deadline

    run.sent.assign(rig.sent.begin() + std::ptrdiff_t(from), rig.sent.end());
    const Boxes shown = rig.MessageBoxes();
    run.boxes.assign(shown.begin() + std::ptrdiff_t(std::min(boxesFrom, shown.size())),
                     shown.end());
    run.backupWritten = action == Action::Backup && FileExists(file);
    run.unverified = UnverifiedWrites(rig, before);
    return run;
}

ChooserRun RunThroughChooser(Action action, Meanwhile meanwhile, bool answered) {
    return RunThroughWait(action, Question::None, meanwhile, answered);
}

std::string Refused(Action action) {
    switch (action) {
    case Action::PresetImport:
        return "The preset was not imported";
    case Action::SlotImport:
    case Action::ListImport:
        return "The impulse response was not imported";
    case Action::Backup:
        return "The bank was not backed up";
    case Action::Restore:
        return "The bank was not restored";
    case Action::Firmware:
        return "The firmware was not updated";
    }
    return {};
}

// The action refused in the busy box's words, or the lost pedal's, before
// it sent or wrote anything: the run sends what it sends with the wait
// cancelled, and the panel shows what it showed before.
void ExpectRefused(Action action, const ChooserRun& chosen, const ChooserRun& cancelled,
                   Meanwhile meanwhile = Meanwhile::SyncStarts) {
    Boxes expected{Refused(action) + (meanwhile == Meanwhile::PedalLost
                                          ? ": the pedal is not connected."
                                          : ": the pedal is busy loading presets into the "
                                            "local library.")};
    expected.insert(expected.end(), cancelled.boxes.begin(), cancelled.boxes.end());
    EXPECT_EQ(chosen.boxes, expected);
    const auto differ = std::mismatch(chosen.sent.begin(), chosen.sent.end(),
                                      cancelled.sent.begin(), cancelled.sent.end());
    EXPECT_TRUE(differ.first == chosen.sent.end() && differ.second == cancelled.sent.end())
        << "sent " << chosen.sent.size() << " messages, cancelled " << cancelled.sent.size()
        << "; first other: " << (differ.first != chosen.sent.end() ? Hex(*differ.first) : "none")
        << " for " << (differ.second != cancelled.sent.end() ? Hex(*differ.second) : "none");
    EXPECT_FALSE(chosen.backupWritten) << "the backup was written";
    EXPECT_TRUE(chosen.panelKept) << "the panel shows the import";
    for (const std::string& wrong : chosen.unverified)
        ADD_FAILURE() << wrong;
}

std::string MeanwhileText(Meanwhile meanwhile) {
    switch (meanwhile) {
    case Meanwhile::PedalFound:
        return ", the pedal found";
    case Meanwhile::SyncStarts:
        return ", a sync started";
    case Meanwhile::PedalLost:
        return ", the pedal lost";
    }
    return {};
}

// The busy check came before the chooser only, and the main loop goes on
// under it: the pedal lost and found again there is asked for its
// checksums, or syncs the presets that changed, and what was chosen then
// went ahead and shared the sync's replies. Once the chooser returns the
// pedal is asked again: the same box as before it, and the action sends and
// writes nothing, so the run sends what it sends with the chooser cancelled.
TEST(BusyChooser, AnActionChosenWhileASyncStartedIsRefusedOnceTheChooserReturns) {
    struct Case {
        const char* what;
        Action action;
    };
    const Case cases[] = {
        {"preset import", Action::PresetImport},
        {"slot 8 IMPORT", Action::SlotImport},
        {"list import", Action::ListImport},
        {"backup", Action::Backup},
        {"restore", Action::Restore},
        {"firmware", Action::Firmware},
    };
    for (const Case& c : cases) {
        for (const Meanwhile meanwhile : {Meanwhile::PedalFound, Meanwhile::SyncStarts}) {
            SCOPED_TRACE(c.what + MeanwhileText(meanwhile));
            const ChooserRun cancelled = RunThroughChooser(c.action, meanwhile, false);
            const ChooserRun chosen = RunThroughChooser(c.action, meanwhile, true);
            EXPECT_TRUE(cancelled.reached && chosen.reached)
                << "the chooser's wait did not get there";
            if (!cancelled.reached || !chosen.reached)
                continue;
            ExpectRefused(c.action, chosen, cancelled);
        }
    }
}

// A question on the action's path is as modal as its chooser: the main
// loop runs the transfer timer under it, so a sync may start there too, or
// the pedal go. Once agreed to, the pedal is asked again, and the action
// sends and writes nothing while the sync goes on, nor, said in words,
// with no pedal to send it to: an import left the file's preset on the
// panel until the pedal came back.
TEST(BusyChooser, AnActionAgreedToWhileASyncStartedIsRefusedOnceTheQuestionReturns) {
    struct Case {
        const char* what;
        Action action;
        Question question;
    };
    const Case cases[] = {
        {"preset import, not saved", Action::PresetImport, Question::NotSaved},
        {"preset import, played IR overwritten", Action::PresetImport, Question::OverwritePlayed},
        {"slot 8 IMPORT, held IR replaced", Action::SlotImport, Question::ReplaceHeld},
        {"list import, held IR replaced", Action::ListImport, Question::ReplaceHeld},
        // Asked before its chooser: the check after the chooser covers it.
        {"restore", Action::Restore, Question::RestoreOverwrite},
    };
    for (const Case& c : cases) {
        for (const Meanwhile meanwhile :
             {Meanwhile::PedalFound, Meanwhile::SyncStarts, Meanwhile::PedalLost}) {
            // The restore is no import: its question comes before its chooser,
            // and a pedal away at the end says so as ever.
            if (meanwhile == Meanwhile::PedalLost && c.action == Action::Restore)
                continue;
            SCOPED_TRACE(c.what + MeanwhileText(meanwhile));
            const ChooserRun cancelled = RunThroughWait(c.action, c.question, meanwhile, false);
            const ChooserRun agreed = RunThroughWait(c.action, c.question, meanwhile, true);
            EXPECT_TRUE(cancelled.reached && agreed.reached)
                << "the question's wait did not get there";
            if (!cancelled.reached || !agreed.reached)
                continue;
            ExpectRefused(c.action, agreed, cancelled, meanwhile);
        }
    }
}

// The pedal's ports go while an action waits for the pedal's word before it
// sends anything: who answers, or what the user IR an import replaces holds.
// The action ends with the pedal, said in the words its wait says when the
// pedal went before its answer was taken, and nothing of it is sent once the
// pedal is back. It ended unsaid: the user chose a file and nothing came.
TEST(BusyChooser, AnActionWaitingForThePedalsWordIsRefusedInWordsWhenThePedalGoes) {
    struct Case {
        const char* what;
        const char* held; // the command whose replies the pedal holds
        std::function<void(DeviceRig&)> start;
        std::string refused;
    };
    const auto import = [](Action action) {
        return [action](DeviceRig& rig) {
            const std::string file = FileFor(rig, action);
            rig.editor->Panel().fileDialogAnswers = {file};
            Start(rig, action);
        };
    };
    const Case cases[] = {
        {"slot 8 IMPORT, asking who answers", "55", import(Action::SlotImport),
         Refused(Action::SlotImport)},
        // Slot 8's IR, past the names blocks, is looked up by its dump.
        {"slot 8 IMPORT, asking what the IR holds", "69", import(Action::SlotImport),
         Refused(Action::SlotImport)},
        {"preset import, asking who answers", "55", import(Action::PresetImport),
         Refused(Action::PresetImport)},
        {"Rebuild Local Library, asking who answers", "55",
         [](DeviceRig& rig) { rig.editor->OnHostRequestingMessage(3); },
         "The local library was not rebuilt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DeviceRig rig;
        const bool connected = rig.Connect();
        EXPECT_TRUE(connected);
        if (!connected)
            continue;
        const int command = 0x0500 | std::stoi(c.held, nullptr, 16);
        const std::string hold = std::string("hold:") + c.held + ":" +
                                 std::to_string(rig.SentWithCommand(command).size() + 1);
        rig.pedal.AddFault(*devsim::ParseFaultRule(hold).rule);
        const Library before = Snapshot(rig.home.Folder() + "/OmnarControl");
        const std::size_t asked = rig.SentWithCommand(command).size();
        c.start(rig);
        const bool askedAgain =
            rig.RunUntil([&] { return rig.SentWithCommand(command).size() > asked; }, 50);
        EXPECT_TRUE(askedAgain) << "the pedal was not asked";
        if (!askedAgain)
            continue;
        // The rebuild's own question came before.
        const std::size_t boxesFrom = rig.MessageBoxes().size();
        const std::size_t from = rig.sent.size();
        rig.host.portLost = true;
        const bool lost = rig.RunUntil([&] { return !rig.editor->mConnected; }, 20);
        EXPECT_TRUE(lost) << "the pedal's loss went unseen";
        if (!lost)
            continue;
        rig.pedal.Release();
        const bool foundAgain = rig.Connect();
        EXPECT_TRUE(foundAgain) << "the pedal was not found again";
        if (!foundAgain)
            continue;
        rig.Steps(100); // past every deadline
        const Boxes shown = rig.MessageBoxes();
        EXPECT_EQ(Boxes(shown.begin() + std::ptrdiff_t(boxesFrom), shown.end()),
                  Boxes{c.refused + ": the pedal is not connected."});
        for (const int sent : {0x0560, 0x0520})
            EXPECT_TRUE(rig.SentWithCommand(sent, from).empty())
                << "the action sent " << Hex(rig.SentWithCommand(sent, from).front());
        EXPECT_EQ(Snapshot(rig.home.Folder() + "/OmnarControl"), before);
    }
}

// The factory reset's "Are you sure?" runs the main loop as every question
// does. It is refused in words while a sync or a backup has the pedal, found
// before the question or once it returns, and sends nothing, nor deletes
// the library: a reset sent into them would share their replies.
TEST(BusyChooser, TheFactoryResetIsRefusedWhileASyncOrABackupHasThePedal) {
    enum class Busy { Sync, Backup };
    struct Case {
        const char* what;
        Busy busy;
        bool underTheQuestion; // begun while the question stands
    };
    const Case cases[] = {
        {"a sync, before the question", Busy::Sync, false},
        {"a sync, under the question", Busy::Sync, true},
        {"a backup, before the question", Busy::Backup, false},
        {"a backup, under the question", Busy::Backup, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DeviceRig rig;
        const bool connected = rig.Connect();
        EXPECT_TRUE(connected);
        if (!connected)
            continue;
        rig.pedal.MutableState().presets[3][2] = 'X';
        bool reached = false;
        const auto begin = [&] {
            if (c.busy == Busy::Sync) {
                reached = LetASyncStart(rig, Meanwhile::SyncStarts);
                return;
            }
            rig.editor->Panel().fileDialogAnswers.push_back(rig.home.Folder() + "/backup.z3b");
            rig.editor->OnHostRequestingMessage(6);
            reached = rig.RunUntil([&] { return rig.editor->mBackupActive; }, 20);
        };
        if (c.underTheQuestion)
            rig.editor->Panel().whileNextBoxStands = begin;
        else
            begin();
        const std::size_t from = rig.sent.size();
        rig.editor->Panel().ClearCalls();
        rig.editor->OnFactoryResetButton(1);
        EXPECT_TRUE(reached) << "the pedal was not busy";
        if (!reached)
            continue;
        Boxes expected;
        if (c.underTheQuestion)
            expected.push_back("Are you sure?");
        expected.push_back(std::string("The factory reset was not sent: ") +
                           (c.busy == Busy::Sync
                                ? "the pedal is busy loading presets into the local library."
                                : "the pedal is busy with a bank backup."));
        EXPECT_EQ(rig.MessageBoxes(), expected);
        rig.Steps(10);
        EXPECT_TRUE(rig.SentWithCommand(0x0556, c.underTheQuestion ? 0 : from).empty())
            << "the reset was sent";
        EXPECT_TRUE(FileExists(rig.PresetFile(5))) << "the library was deleted";
    }
}

} // namespace
