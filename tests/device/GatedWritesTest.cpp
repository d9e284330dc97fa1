#include "pages/PageNames.h"
#include "tests/device/DeviceRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace omnar::test;
using Boxes = std::vector<std::string>;

constexpr int kStoreParamId = 0x12;

std::size_t StoresSent(const DeviceRig& rig, std::size_t from) {
    const auto changes = rig.SentWithCommand(0x0550, from);
    return std::size_t(std::count_if(changes.begin(), changes.end(), [](const Bytes& m) {
        return m.size() > 7 && m[7] == kStoreParamId;
    }));
}

// A press and a release of a switch of the program's panel.
void Click(DeviceRig& rig, int tag) {
    rig.editor->OnFootswitch(tag);
    rig.editor->OnFootswitch(tag);
}

// The factory reset replaces every preset, CC table and program map of each
// pedal that takes it. The pedals are asked who answers once the question
// is agreed to: with two there, or none, it is sent to none, the library
// stays, and what stopped it is said; with one it goes as ever.
TEST(GatedWrites, TheFactoryResetGoesOnlyToAPedalThatAnsweredAlone) {
    enum class Ports { OnePedal, TwoPedals, PedalLostUnderTheQuestion };
    struct Case {
        const char* what;
        Ports ports;
        int type;
        Boxes boxes; // after "Are you sure?"
    };
    const Case cases[] = {
        {"one pedal, RESET ALL", Ports::OnePedal, 0, {"Finished successfully!"}},
        {"one pedal, RESET PRESETS", Ports::OnePedal, 1, {"Finished successfully!"}},
        {"one pedal, RESET SETTINGS", Ports::OnePedal, 2, {"Finished successfully!"}},
        {"two pedals, RESET ALL", Ports::TwoPedals, 0, {kTwoPedalsBox}},
        {"two pedals, RESET PRESETS", Ports::TwoPedals, 1, {kTwoPedalsBox}},
        {"the pedal lost under the question",
         Ports::PedalLostUnderTheQuestion,
         0,
         {"The factory reset was not sent: the pedal is not connected."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        [&] {
            devsim::SimState first = devsim::FactoryState();
            first.presets[3][devsim::kPresetNameOffset] = 'Q';
            first.ccTable[0] = 9;
            DeviceRig rig(true, first);
            ASSERT_TRUE(rig.Connect());
            if (c.ports == Ports::TwoPedals)
                rig.otherPedals.emplace_back(SecondPedal());
            if (c.ports == Ports::PedalLostUnderTheQuestion)
                rig.editor->Panel().whileNextBoxStands = [&] {
                    rig.host.portLost = true;
                    EXPECT_TRUE(rig.RunUntil([&] { return !rig.editor->mConnected; }, 20))
                        << "the pedal's loss went unseen";
                };
            const Library before = Snapshot(rig.home.Folder() + "/OmnarControl");
            const std::size_t from = rig.sent.size();
            rig.editor->Panel().ClearCalls();
            rig.editor->OnFactoryResetButton(c.type);
            rig.RunUntil([&] { return rig.MessageBoxes().size() > 1; }, 200);
            rig.Steps(10);

            Boxes expected{"Are you sure?"};
            expected.insert(expected.end(), c.boxes.begin(), c.boxes.end());
            EXPECT_EQ(rig.MessageBoxes(), expected);
            const bool sent = c.ports == Ports::OnePedal;
            const bool presetsReset = sent && c.type <= 1;
            const bool settingsReset = sent && c.type != 1;
            EXPECT_EQ(rig.SentWithCommand(0x0556, from).size(), sent ? 1u : 0u);
            EXPECT_EQ(rig.pedal.State().presets[3][devsim::kPresetNameOffset],
                      presetsReset ? 'P' : 'Q');
            EXPECT_EQ(rig.pedal.State().ccTable[0],
                      settingsReset ? devsim::FactoryState().ccTable[0] : 9);
            // The library goes with the pedal's presets, and only then.
            if (!presetsReset) {
                EXPECT_TRUE(Snapshot(rig.home.Folder() + "/OmnarControl") == before)
                    << "the local library changed";
            }
            for (const devsim::DeviceSim& other : rig.otherPedals) {
                EXPECT_TRUE(other.State().presets == SecondPedal().presets)
                    << "the second pedal's presets were reset";
                EXPECT_EQ(other.State().userIRs[0], SecondPedal().userIRs[0]);
            }
        }();
    }
}

// SAVE stores the edit buffer into the slot on every pedal that takes it:
// it asks who answers first, as an import does, and with a second pedal
// joined to the ports stores into neither.
TEST(GatedWrites, SaveStoresOnlyIntoAPedalThatAnsweredAlone) {
    enum class Joined { Never, BeforeSave, WhileSaveBlinks };
    struct Case {
        const char* what;
        Joined joined;
    };
    const Case cases[] = {
        {"one pedal", Joined::Never},
        {"a second pedal joined before SAVE", Joined::BeforeSave},
        {"a second pedal joined while SAVE blinks", Joined::WhileSaveBlinks},
    };
    constexpr int kSlot = 0x28;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        [&] {
            DeviceRig rig(false);
            rig.StartAsTheProgram();
            ASSERT_TRUE(rig.Connect());
            rig.editor->SendPresetSelect(kSlot);
            ASSERT_TRUE(rig.RunUntil([&] { return rig.editor->mPresetNumber == kSlot; }, 20));
            rig.editor->SetParamFromNormalised(0, rig.editor->GetParam(0)->ToNormalised(100));
            rig.Step();
            ASSERT_EQ(rig.pedal.State().editBuffer[34], 100);
            if (c.joined == Joined::BeforeSave)
                rig.otherPedals.emplace_back(SecondPedal());
            const Library before = Snapshot(rig.home.Folder() + "/OmnarControl");
            const devsim::PresetImage stored = rig.pedal.State().presets[kSlot];
            const std::size_t from = rig.sent.size();
            rig.editor->Panel().ClearCalls();
            Click(rig, omnar::pages::tag::kSaveButton);
            rig.Step();
            if (c.joined == Joined::WhileSaveBlinks)
                rig.otherPedals.emplace_back(SecondPedal());
            Click(rig, omnar::pages::tag::kSaveButton);
            rig.Steps(30);

            const bool alone = c.joined == Joined::Never;
            EXPECT_EQ(StoresSent(rig, from), alone ? 1u : 0u);
            EXPECT_EQ(rig.MessageBoxes(), alone ? Boxes{} : Boxes{kTwoPedalsBox});
            if (alone) {
                EXPECT_EQ(rig.pedal.State().presets[kSlot][34], 100);
                EXPECT_EQ(ReadFile(rig.PresetFile(kSlot)),
                          Bytes(rig.pedal.State().presets[kSlot].begin(),
                                rig.pedal.State().presets[kSlot].end()));
            } else {
                EXPECT_TRUE(rig.pedal.State().presets[kSlot] == stored) << "the first pedal stored";
                EXPECT_TRUE(Snapshot(rig.home.Folder() + "/OmnarControl") == before)
                    << "the local library changed";
            }
            for (const devsim::DeviceSim& other : rig.otherPedals)
                EXPECT_TRUE(other.State().presets[kSlot] == SecondPedal().presets[kSlot])
                    << "the second pedal's slot was replaced";
            EXPECT_FALSE(rig.editor->mStorePending) << "SAVE still blinks";
        }();
    }
}

} // namespace
