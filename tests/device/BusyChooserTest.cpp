#include "tests/device/DeviceRig.h"
#include "tests/devsim/SimFaults.h"

#include <gtest/gtest.h>

#include <algorithm>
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
// library's and a sync of the changed presets starts.
enum class Meanwhile { PedalFound, SyncStarts };

struct ChooserRun {
    std::vector<Bytes> sent; // from the action's start
    Boxes boxes;             // from the chooser's return
    bool reached = false;    // the chooser's wait got where it was meant to
    bool backupWritten = false;
    std::vector<std::string> unverified;
};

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
        vx::ui::IInvisibleSelectControl3& area = *rig.editor->mCustomIRSelectLeft;
        const vx::ui::IRECT& r = area.GetRECT();
        area.OnMouseDoubleClick(r.MW(), r.T + 5.5f * r.H() / 16.f, {});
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

// The connected pedal is unplugged and plugged in again while the chooser
// stands; the file is chosen (answered) or the chooser cancelled. The run
// ends once the connection's exchange and every deadline are over.
ChooserRun RunThroughChooser(Action action, Meanwhile meanwhile, bool answered) {
    ChooserRun run;
    DeviceRig rig;
    if (!rig.Connect())
        return run;
    const std::string file = FileFor(rig, action);
    rig.editor->Panel().fileDialogAnswers.clear();
    if (answered)
        rig.editor->Panel().fileDialogAnswers.push_back(file);
    if (meanwhile == Meanwhile::SyncStarts)
        rig.pedal.MutableState().presets[3][2] = 'X';
    const Library before = Snapshot(rig.home.Folder() + "/OmnarControl");
    const std::size_t from = rig.sent.size();
    std::size_t boxesFrom = 0;
    rig.WhileNextChooserStands([&] {
        // The checksums are held: found, the pedal is asked for them.
        if (meanwhile == Meanwhile::PedalFound) {
            const std::string rule =
                "hold:55:" + std::to_string(rig.SentWithCommand(0x0555).size() + 2);
            rig.pedal.AddFault(*devsim::ParseFaultRule(rule).rule);
        }
        rig.host.portLost = true;
        run.reached = rig.RunUntil([&] { return !rig.editor->mConnected; }, 20) &&
                      rig.RunUntil(
                          [&] {
                              return meanwhile == Meanwhile::SyncStarts
                                         ? rig.editor->mSlotSyncActive
                                         : rig.editor->mConnected &&
                                               rig.editor->mAwaited ==
                                                   decltype(rig.editor->mAwaited)::Checksums;
                          },
                          100);
        boxesFrom = rig.MessageBoxes().size();
    });
    Start(rig, action);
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
            SCOPED_TRACE(std::string(c.what) + (meanwhile == Meanwhile::PedalFound
                                                    ? ", the pedal found"
                                                    : ", a sync started"));
            const ChooserRun cancelled = RunThroughChooser(c.action, meanwhile, false);
            const ChooserRun chosen = RunThroughChooser(c.action, meanwhile, true);
            ASSERT_TRUE(cancelled.reached && chosen.reached)
                << "the chooser's wait did not get there";

            Boxes expected{Refused(c.action) +
                           ": the pedal is busy loading presets into the local library."};
            expected.insert(expected.end(), cancelled.boxes.begin(), cancelled.boxes.end());
            EXPECT_EQ(chosen.boxes, expected);
            const auto differ = std::mismatch(chosen.sent.begin(), chosen.sent.end(),
                                              cancelled.sent.begin(), cancelled.sent.end());
            EXPECT_TRUE(differ.first == chosen.sent.end() && differ.second == cancelled.sent.end())
                << "sent " << chosen.sent.size() << " messages, cancelled " << cancelled.sent.size()
                << "; first other: "
                << (differ.first != chosen.sent.end() ? Hex(*differ.first) : "none") << " for "
                << (differ.second != cancelled.sent.end() ? Hex(*differ.second) : "none");
            EXPECT_FALSE(chosen.backupWritten) << "the backup was written";
            for (const std::string& wrong : chosen.unverified)
                ADD_FAILURE() << wrong;
        }
    }
}

} // namespace
