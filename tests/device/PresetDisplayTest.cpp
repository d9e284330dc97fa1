// What the panel shows of the pedal's current preset: whether it counts as
// edited, and the names of the IRs its slots 7 and 8 play.
#include "tests/device/DeviceRig.h"
#include "tests/support/SlotFileName.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace omnar::test;

constexpr int kPresetDisplayTag = 1;

vx::ui::IColor DisplayColour(DeviceRig& rig) {
    return dynamic_cast<vx::ui::ITextControl&>(
               *rig.editor->Panel().FindControlByTag(kPresetDisplayTag))
        .GetText()
        .FGColor;
}

// Global Settings read the pedal's settings, three of which sit among the
// preset's values; none of that is an edit of the preset. Unchanged reads in
// the colour a fresh load shows, also after a change taken back.
TEST(PresetDisplay, GlobalSettingsAndATakenBackChangeLeaveThePresetUnchanged) {
    DeviceRig rig;
    // The pedal's soft clipping, AnalogSim gain and anti-aliasing differ from
    // the values the current preset holds at those places.
    const auto& preset = rig.pedal.State().presets[std::size_t(rig.pedal.State().currentSlot)];
    for (int i = 0; i < 3; ++i)
        rig.pedal.MutableState().globals[std::size_t(11 + i)] =
            std::uint8_t((preset[devsim::kPresetValuesOffset + std::size_t(33 + i)] + 50) % 128);
    ASSERT_TRUE(rig.Connect());
    ASSERT_FALSE(rig.editor->mPresetEdited);
    const vx::ui::IColor loaded = DisplayColour(rig);

    const std::size_t from = rig.sent.size();
    rig.editor->OnHostRequestingMessage(2); // Device > Global Settings...
    ASSERT_TRUE(rig.RunUntil([&] { return !rig.SentWithCommand(0x055B, from).empty(); }, 50))
        << "the settings never came";
    rig.editor->OnCloseGlobalSettings();
    rig.Steps(5);
    EXPECT_FALSE(rig.editor->mPresetEdited);
    EXPECT_EQ(DisplayColour(rig), loaded);

    const vx::IParam& drive = *rig.editor->GetParam(5);
    const double stored = drive.CurrentValue();
    rig.EditParam(5);
    EXPECT_TRUE(rig.editor->mPresetEdited);
    EXPECT_NE(DisplayColour(rig), loaded);
    rig.editor->SetParamFromNormalised(5, drive.ToNormalised(stored));
    rig.Steps(2);
    EXPECT_EQ(DisplayColour(rig), loaded);
}

// A slot switched to its user IR on the panel names the IR its number points
// to as the pedal names it, fetching it first when the library lacks it; not
// the name the last dump with that slot on left behind.
TEST(PresetDisplay, ASlotSwitchedToItsUserIRNamesThePedalsIR) {
    struct Case {
        const char* what;
        bool slotA;
        bool onPedal;   // the pedal holds an IR at the number
        bool inLibrary; // the library already has its file
        std::string shown;
    };
    constexpr int kNumberA = 9, kNumberB = 128 + 9;
    const Case cases[] = {
        {"slot 7, IR in the library", true, true, true, "Pedal Cab"},
        {"slot 7, IR not fetched yet", true, true, false, "Pedal Cab"},
        {"slot 7, empty on the pedal", true, false, false, "Empty Slot 10"},
        {"slot 8, IR not fetched yet", false, true, false, "Pedal Cab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int number = c.slotA ? kNumberA : kNumberB;
        devsim::SimState state = devsim::FactoryState();
        for (auto* image : {&state.editBuffer, &state.presets[std::size_t(state.currentSlot)]}) {
            auto* values = image->data() + devsim::kPresetValuesOffset;
            values[40] = values[41] = 0; // both slots on their factory IRs
            values[c.slotA ? 53 : 55] = std::uint8_t(number / 128);
            values[c.slotA ? 54 : 56] = std::uint8_t(number % 128);
        }
        devsim::IRImage ir = devsim::SyntheticFactoryIR(3);
        const std::string name = "Pedal Cab" + std::string(23, ' ');
        std::copy(name.begin(), name.end(), ir.begin() + devsim::kIRNameOffset);
        state.userIRs[std::size_t(number)].reset();
        if (c.onPedal)
            state.userIRs[std::size_t(number)] = ir;
        DeviceRig rig(true, state);
        const std::string path = rig.home.UserIRFolder() + SlotFileName(number);
        if (c.inLibrary) {
            std::filesystem::create_directories(rig.home.UserIRFolder());
            WriteFile(path, Bytes(ir.begin(), ir.end()));
        }
        ASSERT_TRUE(rig.Connect());
        // What a dump of another preset with the slot on left behind.
        auto& stale = c.slotA ? rig.editor->mUserIRNameA : rig.editor->mUserIRNameB;
        stale = {'O', 't', 'h', 'e', 'r'};

        const std::size_t from = rig.sent.size();
        const int mode = c.slotA ? 40 : 41;
        rig.editor->SetParamFromNormalised(mode, rig.editor->GetParam(mode)->ToNormalised(1));
        const int tag = c.slotA ? 74 : 75;
        // Once the library has the IR (the pedal's blank image for an empty slot).
        EXPECT_TRUE(rig.RunUntil(
            [&] { return FileExists(path) && rig.editor->TagText(tag) == c.shown; }, 50))
            << "the slot reads \"" << rig.editor->TagText(tag) << '"';
        std::vector<int> fetched;
        for (const Bytes& m : rig.SentWithCommand(0x0569, from))
            fetched.push_back(m[7] * 128 + m[8]);
        EXPECT_EQ(fetched, c.inLibrary ? std::vector<int>{} : std::vector<int>{number});
    }
}

} // namespace
