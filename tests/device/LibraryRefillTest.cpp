#include "tests/device/DeviceRig.h"
#include "tests/devsim/SimFaults.h"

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
    "Rebuild Local Library fetches every preset of the local library again from the pedal; a "
    "file the pedal cannot send whole is kept. Continue? Rebuild Local Library 1";
const std::string kRebuiltAfterTransfer = "The pedal's presets are fetched again once the running "
                                          "transfer ends; a file the pedal cannot send whole is "
                                          "kept.";
const std::string kNotRebuiltForLoss = "The local library was not rebuilt: the pedal was "
                                       "disconnected before the running transfer ended.";

std::string LibraryFolder(const DeviceRig& rig) {
    return rig.home.Folder() + "/OmnarControl";
}

bool Shown(const DeviceRig& rig, const std::string& box) {
    const Boxes boxes = rig.MessageBoxes();
    return std::find(boxes.begin(), boxes.end(), box) != boxes.end();
}

// An impulse response of the library, which neither a rebuild nor a
// connection's sync deletes.
std::string WriteUserIR(const DeviceRig& rig) {
    std::filesystem::create_directories(rig.home.UserIRFolder());
    const std::string ir = rig.home.UserIRFolder() + "004.dat";
    WriteFile(ir, Bytes(2436, 1));
    return ir;
}

// The library comes only from the connection's pedal answering alone. With
// two pedals answering, or none, the editor is connected to no pedal:
// Rebuild Local Library touches nothing, sends nothing that changes a pedal
// and says why in its own words. A pedal connected later, with a preset it
// cannot send, keeps that preset's file.
TEST(LibraryRefill, RebuildWithoutThePedalAloneTouchesNothing) {
    enum class Ports { SecondJoinedAConnectedEditor, TwoFromTheStart, NoPedal };
    struct Case {
        const char* what;
        Ports ports;
        std::string box;
    };
    const std::string refused = "The local library was not rebuilt: ";
    const Case cases[] = {
        {"the second pedal joined a connected editor", Ports::SecondJoinedAConnectedEditor,
         refused + "two pedals answer on these MIDI ports."},
        {"both pedals there from the start", Ports::TwoFromTheStart,
         refused + "two pedals answer on these MIDI ports."},
        {"no pedal answers", Ports::NoPedal, refused + "the pedal is not connected."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DeviceRig rig;
        const bool connectedFirst = c.ports == Ports::SecondJoinedAConnectedEditor;
        if (connectedFirst && !rig.Connect()) {
            ADD_FAILURE() << "not connected";
            continue;
        }
        if (!connectedFirst) {
            std::filesystem::create_directories(
                std::filesystem::path(rig.PresetFile(5)).parent_path());
            // Not what the pedal holds: the sync asks for the pedal's.
            devsim::PresetImage preset = devsim::DefaultPreset(5);
            preset[devsim::kPresetNameOffset] = 'L';
            WriteFile(rig.PresetFile(5), Bytes(preset.begin(), preset.end()));
        }
        WriteUserIR(rig);
        if (c.ports == Ports::NoPedal) {
            rig.pedal.AddFault({devsim::FaultKind::Drop, {devsim::kEditorGroup, 0x55}, 0, true});
            rig.Steps(40);
        } else {
            rig.otherPedals.emplace_back(SecondPedal());
        }
        // Both answer the preset's dump: the editor asks who answers.
        if (connectedFirst)
            rig.editor->SendPresetSelect(9);
        if (c.ports != Ports::NoPedal &&
            !rig.RunUntil([&] { return Shown(rig, kTwoPedalsBox) && !rig.editor->mConnected; },
                          200)) {
            ADD_FAILURE() << "the two pedals were not found";
            continue;
        }
        const Library before = Snapshot(LibraryFolder(rig));
        rig.editor->Panel().ClearCalls();
        rig.editor->Panel().messageBoxAnswers = {vx::ui::EMsgBoxResult::OK};
        rig.pedal.ClearTrace();
        rig.editor->OnHostRequestingMessage(3);
        EXPECT_TRUE(FileExists(rig.PresetFile(5)));
        rig.RunUntil([&] { return rig.MessageBoxes().size() > 1; }, 50);
        rig.Steps(10);

        EXPECT_EQ(rig.MessageBoxes(), (Boxes{kRebuildQuestion, c.box}));
        const Library after = Snapshot(LibraryFolder(rig));
        EXPECT_EQ(after.size(), before.size()) << "library files deleted";
        EXPECT_TRUE(after == before) << "the library changed";
        EXPECT_FALSE(rig.editor->mConnected);
        // The pedal connected next keeps the preset it cannot send.
        if (c.ports != Ports::NoPedal)
            continue;
        rig.pedal = devsim::DeviceSim(rig.pedal.State());
        rig.pedal.AddFault(*devsim::ParseFaultRule("corrupt:40@5:always").rule);
        EXPECT_TRUE(rig.RunUntil(
            [&] { return rig.editor->mConnected && !rig.editor->mSlotSyncActive; }, 600))
            << "not connected";
        EXPECT_TRUE(FileExists(rig.PresetFile(5))) << "the preset's only copy was lost";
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

// The box that promised a rebuild behind a running transfer, still
// standing when the connection takes the rebuild along, says so in its
// place: the player closes the newest box first and never meets the promise
// after the box that takes it back.
TEST(LibraryRefill, ARebuildCalledOffSaysSoInPlaceOfItsPromise) {
    for (const bool secondPedal : {false, true}) {
        SCOPED_TRACE(secondPedal ? "a second pedal joined" : "the pedal's port lost");
        DeviceRig rig;
        if (!rig.Connect()) {
            ADD_FAILURE() << "not connected";
            continue;
        }
        rig.ModalBoxes();
        rig.editor->Panel().fileDialogAnswers.push_back(rig.home.Folder() + "/bank.z3b");
        rig.editor->OnHostRequestingMessage(6);
        rig.Steps(5);
        rig.editor->OnHostRequestingMessage(3);
        ASSERT_TRUE(rig.AnswerBox()) << "no question";
        const auto standing = [&](const std::string& box) {
            const auto& boxes = rig.editor->Panel().standingMessageBoxes;
            return std::count(boxes.begin(), boxes.end(), box);
        };
        ASSERT_EQ(standing(kRebuiltAfterTransfer), 1);
        if (secondPedal)
            rig.otherPedals.emplace_back(SecondPedal());
        else
            rig.host.portLost = true;
        EXPECT_TRUE(rig.RunUntil([&] { return standing(kNotRebuiltForLoss) > 0; }, 100))
            << ::testing::PrintToString(rig.editor->Panel().standingMessageBoxes);
        rig.Steps(10);
        EXPECT_EQ(standing(kRebuiltAfterTransfer), 0)
            << ::testing::PrintToString(rig.editor->Panel().standingMessageBoxes);
        EXPECT_EQ(standing(kNotRebuiltForLoss), 1);
        const Boxes boxes = rig.MessageBoxes();
        EXPECT_EQ(std::count(boxes.begin(), boxes.end(), kRebuiltAfterTransfer), 0)
            << "the promise's box still says it";
        while (rig.AnswerBox()) {
        }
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
