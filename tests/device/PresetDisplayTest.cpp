// What the panel shows of the pedal's current preset: whether it counts as
// edited, and the names of the IRs its slots 7 and 8 play.
#include "tests/device/DeviceRig.h"

#include <gtest/gtest.h>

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

} // namespace
