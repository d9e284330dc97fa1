#include "tests/device/DeviceRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace omnar::test;
using Boxes = std::vector<std::string>;

// The box as the panel records it: text, caption, OK and Cancel.
const std::string kRebuildQuestion =
    "Rebuild Local Library deletes every preset and impulse response file of the local "
    "library; the pedal's are then fetched again. Continue? Rebuild Local Library 1";
const std::string kRebuiltAfterTransfer = "The local library is deleted, and the pedal's "
                                          "presets fetched again, once the running transfer "
                                          "ends.";
const std::string kNotRebuiltForLoss = "The local library was not rebuilt: the pedal was "
                                       "disconnected before the running transfer ended.";

std::string LibraryFolder(const DeviceRig& rig) {
    return rig.home.Folder() + "/OmnarControl";
}

bool Shown(const DeviceRig& rig, const std::string& box) {
    const Boxes boxes = rig.MessageBoxes();
    return std::find(boxes.begin(), boxes.end(), box) != boxes.end();
}

// An impulse response of the library: a rebuild deletes it, a connection's
// sync does not.
std::string WriteUserIR(const DeviceRig& rig) {
    std::filesystem::create_directories(rig.home.UserIRFolder());
    const std::string ir = rig.home.UserIRFolder() + "004.dat";
    WriteFile(ir, Bytes(2436, 1));
    return ir;
}

// With two pedals answering the editor is connected to neither; Rebuild
// Local Library asks who answers, as every action that would change the
// library does, and with two there deletes nothing: the box about two
// pedals says why.
TEST(LibraryRefill, RebuildWithTwoPedalsAnsweringDeletesNothing) {
    struct Case {
        const char* what;
        bool connectedFirst; // the second pedal joined a connected editor
    };
    const Case cases[] = {
        {"the second pedal joined a connected editor", true},
        {"both pedals there from the start", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DeviceRig rig;
        if (c.connectedFirst && !rig.Connect()) {
            ADD_FAILURE() << "not connected";
            continue;
        }
        if (!c.connectedFirst) {
            const devsim::PresetImage preset = devsim::DefaultPreset(5);
            WriteFile(rig.PresetFile(5), Bytes(preset.begin(), preset.end()));
        }
        WriteUserIR(rig);
        rig.otherPedals.emplace_back(SecondPedal());
        // Both answer the preset's dump: the editor asks who answers.
        if (c.connectedFirst)
            rig.editor->SendPresetSelect(9);
        if (!rig.RunUntil([&] { return Shown(rig, kTwoPedalsBox) && !rig.editor->mConnected; },
                          200)) {
            ADD_FAILURE() << "the two pedals were not found";
            continue;
        }
        const Library before = Snapshot(LibraryFolder(rig));
        const std::size_t from = rig.sent.size();
        rig.editor->Panel().ClearCalls();
        rig.editor->Panel().messageBoxAnswers = {vx::ui::EMsgBoxResult::OK};
        rig.editor->OnHostRequestingMessage(3);
        rig.RunUntil([&] { return rig.MessageBoxes().size() > 1; }, 50);
        rig.Steps(10);

        EXPECT_EQ(rig.MessageBoxes(), (Boxes{kRebuildQuestion, kTwoPedalsBox}));
        const auto asked = rig.SentWithCommand(0x0555, from);
        EXPECT_TRUE(std::any_of(asked.begin(), asked.end(), [](const Bytes& m) {
            return m.size() > 7 && m[7] == 0x0F;
        })) << "who answers was not asked";
        const Library after = Snapshot(LibraryFolder(rig));
        EXPECT_EQ(after.size(), before.size()) << "library files deleted";
        EXPECT_TRUE(after == before) << "the library changed";
        EXPECT_FALSE(rig.editor->mConnected);
    }
}

// A rebuild agreed to behind a running backup belongs to the pedal then
// connected. The connection ending first takes it along, and a box says so;
// the pedal connected next is synced as ever, its library neither deleted
// nor fetched whole unasked.
TEST(LibraryRefill, ARebuildWaitingForATransferGoesWithItsConnection) {
    enum class End { PortLost, SecondPedalJoined };
    struct Case {
        const char* what;
        End end;
    };
    const Case cases[] = {
        {"the pedal's port lost, then the pedal found again", End::PortLost},
        {"a second pedal joined, then left", End::SecondPedalJoined},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DeviceRig rig;
        if (!rig.Connect()) {
            ADD_FAILURE() << "not connected";
            continue;
        }
        const std::string ir = WriteUserIR(rig);
        rig.editor->Panel().fileDialogAnswers.push_back(rig.home.Folder() + "/bank.z3b");
        rig.editor->OnHostRequestingMessage(6);
        rig.Steps(5);
        rig.editor->Panel().messageBoxAnswers = {vx::ui::EMsgBoxResult::OK};
        rig.editor->OnHostRequestingMessage(3);
        EXPECT_TRUE(Shown(rig, kRebuiltAfterTransfer));
        if (c.end == End::PortLost)
            rig.host.portLost = true;
        else
            rig.otherPedals.emplace_back(SecondPedal());
        if (!rig.RunUntil([&] { return !rig.editor->mConnected; }, 100)) {
            ADD_FAILURE() << "the connection did not end";
            continue;
        }
        rig.otherPedals.clear();
        const std::size_t from = rig.sent.size();
        const bool connected = rig.RunUntil(
            [&] {
                return rig.editor->mConnected && !rig.editor->mSlotSyncActive &&
                       rig.editor->mAwaited == decltype(rig.editor->mAwaited)::None;
            },
            600);
        EXPECT_TRUE(connected) << "no pedal connected";
        rig.Steps(50);

        const Boxes boxes = rig.MessageBoxes();
        EXPECT_EQ(std::count(boxes.begin(), boxes.end(), kNotRebuiltForLoss), 1)
            << ::testing::PrintToString(boxes);
        for (const std::string& box : boxes)
            EXPECT_FALSE(box.starts_with("The local library was deleted")) << box;
        EXPECT_TRUE(FileExists(ir)) << "the library was deleted at the next connection";
        // The connection's own exchange fetches the preset the pedal plays.
        EXPECT_LE(rig.SentWithCommand(0x0540, from).size(), 1u)
            << "the library was fetched again at the next connection";
    }
}

// A factory reset of the presets replaces the pedal's: the library, deleted
// with them, is fetched again at once from the pedal that confirmed it, and
// the list names each preset again while the connection lasts.
TEST(LibraryRefill, AFactoryResetOfThePresetsRefillsTheLibraryAtOnce) {
    struct Case {
        const char* what;
        int type;
    };
    const Case cases[] = {{"RESET ALL", 0}, {"RESET PRESETS", 1}};
    constexpr int kSlots = 128;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        devsim::SimState state = devsim::FactoryState();
        for (auto& preset : state.presets)
            preset[devsim::kPresetNameOffset] = 'Q';
        DeviceRig rig(true, state);
        if (!rig.Connect()) {
            ADD_FAILURE() << "not connected";
            continue;
        }
        rig.editor->Panel().ClearCalls();
        rig.editor->OnFactoryResetButton(c.type);
        const auto refilled = [&] {
            if (rig.pedal.State().presets[3][devsim::kPresetNameOffset] != 'P')
                return false;
            for (int slot = 0; slot < kSlots; ++slot) {
                const auto& preset = rig.pedal.State().presets[std::size_t(slot)];
                if (!FileExists(rig.PresetFile(slot)) ||
                    ReadFile(rig.PresetFile(slot)) != Bytes(preset.begin(), preset.end()))
                    return false;
            }
            return !rig.editor->mSlotSyncActive;
        };
        // The pedal confirms the reset within a second; the refill takes
        // about as many ticks as there are slots.
        EXPECT_TRUE(rig.RunUntil(refilled, 400)) << "the library was not refilled";
        for (const int slot : {0, 3, 127}) {
            char name[24];
            std::snprintf(name, sizeof name, "Preset %03d", slot + 1);
            const std::string row = rig.editor->mPresetRows[std::size_t(slot)]->GetString();
            EXPECT_NE(row.find(name), std::string::npos) << "row " << slot << ": " << row;
        }
        EXPECT_EQ(rig.MessageBoxes(), (Boxes{"Are you sure?", "Finished successfully!"}));
        EXPECT_TRUE(rig.editor->mConnected);
    }
}

} // namespace
