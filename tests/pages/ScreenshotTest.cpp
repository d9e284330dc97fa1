// The panel in pixels for a person to look at, in build/test-output/pages/:
// the start-up state, the four knob arrangements and every effect page with
// its groups shown directly.

#include "controls/IInvisibleSelectControl.h"
#include "controls/ITextControl.h"
#include "pages/PageNames.h"
#include "tests/pages/HeadlessPages.h"
#include "toolkit/ICanvas.h"
#include "toolkit/IPopupMenuControl.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace omnar::test {
namespace {

using namespace omnar::pages;

// Adds helpers over HeadlessPagesFixture's Headless() canvas: Show and HideAll set the visibility
// of whole groups, SetProgress poses a progress display, and Shoot redraws the panel, checks it
// and writes it as a PNG under pages/.
class ScreenshotFixture : public HeadlessPagesFixture {
protected:
    void Show(const char* name, bool show) {
        // Hide takes the opposite of show, so Show(name, false) hides every control of the group.
        Headless().ForEachControlInGroup(name, [show](vx::ui::IControl* c) { c->Hide(!show); });
    }
    // Draws a frame and writes it; the frame must hold more than one colour.
    void Shoot(const std::string& name) {
        SCOPED_TRACE(name);
        // Marking every control dirty makes the frame come from the whole panel, not just from the
        // controls changed since the last draw.
        Headless().MarkAllControlsDirty();
        ASSERT_TRUE(Headless().DrawFrame());
        int w = 0, h = 0;
        const std::vector<unsigned char> frame = Headless().LastFrame(&w, &h);
        ASSERT_EQ(w, 960); // the default scale, 0.5
        ASSERT_EQ(h, 600);
        // The frame counts as varied if any byte differs from its first byte; a frame filled with
        // one value fails the check.
        const bool varied =
            std::any_of(frame.begin(), frame.end(), [&](unsigned char v) { return v != frame[0]; });
        EXPECT_TRUE(varied);
        // An empty result from WriteFramePNG counts as a failed write.
        EXPECT_FALSE(Headless().WriteFramePNG("pages/" + name).empty());
    }
    void HideAll(std::initializer_list<const char*> groups) {
        for (const char* name : groups)
            Show(name, false);
    }
    // A progress display part way: the knob at the fraction, its text the percentage.
    void SetProgress(int knobTag, int textTag, double fraction, const char* text) {
        // The knob takes the fraction as a value between 0 and 1, for example 0.42 paired with the
        // text "42 %". The cast assumes the control at textTag is an ITextControl.
        Headless().FindControlByTag(knobTag)->SetValue(fraction);
        static_cast<vx::ui::ITextControl*>(Headless().FindControlByTag(textTag))->SetString(text);
    }
};

// An output name and the groups shown together for one shot. kDynamics appears with the
// compressor, expander and gate, so it is hidden and shown again between those three pages.
struct EffectPage {
    const char* name;
    std::vector<const char*> groups;
};

const EffectPage kEffectPages[] = {
    {"ambience", {group::kAmbience, group::kAmbienceTime}},
    {"amplifier", {group::kDrive}},
    {"pre-amp", {group::kPreamp}},
    {"analog-sim", {group::kAnalogSim}},
    {"gate-and-master-level", {group::kLevel}},
    {"compressor", {group::kCompressor, group::kDynamics}},
    {"expander", {group::kExpander, group::kDynamics}},
    {"gate", {group::kGate, group::kDynamics}},
    {"buzz-filter", {group::kBuzzFilter}},
    {"punch-filter", {group::kPunchFilter}},
    {"crunch-filter", {group::kCrunchFilter}},
    {"low-filter", {group::kLowFilter}},
    {"mid-filter", {group::kMidFilter}},
    {"high-filter", {group::kHighFilter}},
    {"auto-filter", {group::kAutoFilter}},
    {"chorus", {group::kChorus}},
};

TEST_F(ScreenshotFixture, StartUpAndKnobArrangements) {
    Open();
    LoadParamDefaults();
    Shoot("start-up");
    const struct {
        const char* name;
        uint8_t preMid;
        bool bankB;
    } arrangements[] = {{"bank-a-post-mid", 0, false},
                        {"bank-a-pre-mid", 1, false},
                        {"bank-b-post-mid", 0, true},
                        {"bank-b-pre-mid", 1, true}};
    // Bank state carries over from one arrangement to the next. Going from bank-a-pre-mid to
    // bank-b-post-mid presses the footswitch, while the step from bank-b-post-mid to
    // bank-b-pre-mid presses nothing.
    for (const auto& a : arrangements) {
        editor->mPreMidMode = a.preMid;
        editor->ShowPreMidControls();
        // Bank B through its footswitch, press and release: the switch also
        // lights the LED and swaps the background.
        if (editor->mKnobBankB != a.bankB) {
            editor->OnFootswitch(tag::kFootswitchBank);
            editor->OnFootswitch(tag::kFootswitchBank);
        }
        ASSERT_EQ(editor->mKnobBankB, a.bankB);
        // The red background and the filter LED are hidden exactly when bank A is in use.
        EXPECT_EQ(Headless().FindControlByTag(tag::kRedBackground)->IsHidden(), !a.bankB);
        EXPECT_EQ(Headless().FindControlByTag(tag::kFilterLed)->IsHidden(), !a.bankB);
        Shoot(a.name);
    }
}

TEST_F(ScreenshotFixture, EachEffectPage) {
    Open();
    LoadParamDefaults();
    // Hiding the IR group leaves each shot with only the groups that its loop pass shows.
    Show(group::kIR, false);
    for (const EffectPage& page : kEffectPages) {
        for (const char* name : page.groups)
            Show(name, true);
        Shoot(page.name);
        // Hiding a page's groups after its shot keeps them from building up across pages.
        for (const char* name : page.groups)
            Show(name, false);
    }
}

} // namespace
} // namespace omnar::test

namespace omnar::test {
namespace {

TEST_F(ScreenshotFixture, EveryPageThroughItsMethod) {
    Open();
    LoadParamDefaults();
    editor->GetParam(25)->Set(64); // a compressor curve with a bend
    for (const PageMethod& page : kPageMethods) {
        (editor.get()->*page.method)();
        Shoot(std::string("page-") + page.name);
    }
}

TEST_F(ScreenshotFixture, OverlayPages) {
    using namespace omnar::pages;
    Open();
    LoadParamDefaults();
    Show(group::kFirmwareBackground, true);
    Show(group::kFirmwareUpdate, true);
    Shoot("overlay-firmware");
    // The progress group is shown on top of the firmware background and update groups, which are
    // already showing. HideAll then clears all three before the next overlay.
    Show(group::kFirmware, true);
    SetProgress(tag::kFirmwareKnob, tag::kFirmwareText, 0.42, "42 %");
    Shoot("overlay-firmware-progress");
    HideAll({group::kFirmwareBackground, group::kFirmwareUpdate, group::kFirmware});

    Show(group::kGlobalSettings, true);
    Shoot("overlay-global-settings");
    // TUNER FREQUENCY's value menu, in the panel.
    vx::ui::IMouseInfo click;
    click.x = 860;
    click.y = 700;
    click.ms.L = true;
    // A press followed by a release makes one full click at that point.
    Headless().OnMouseDown({click});
    Headless().OnMouseUp({click});
    const vx::ui::IPopupMenuControl* menu = Headless().GetPopupMenuControl();
    ASSERT_NE(menu, nullptr);
    // Polls for up to 200 frames with a 5 ms sleep between them, about one second, until the menu
    // reports kExpanded. If it never does, the EXPECT below reports it, and the shot is still
    // taken.
    for (int i = 0; i < 200 && menu->GetState() != vx::ui::IPopupMenuControl::kExpanded; ++i) {
        Headless().DrawFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(menu->GetState(), vx::ui::IPopupMenuControl::kExpanded);
    Shoot("overlay-value-menu");
    Headless().OnMouseDown({click}); // a click anywhere ends the menu
    Headless().OnMouseUp({click});
    HideAll({group::kGlobalSettings});

    const struct {
        const char* name;
        std::vector<const char*> groups;
    } pages[] = {{"overlay-midi-program-ofs0", {group::kMidiProgram, group::kMidiProgramOffset0}},
                 {"overlay-midi-program-ofs1", {group::kMidiProgram, group::kMidiProgramOffset1}},
                 {"overlay-midi-cc", {group::kMidiCC}},
                 {"overlay-about", {group::kAbout}},
                 {"overlay-custom-ir-list", {group::kCustomIR}}};
    for (const auto& page : pages) {
        for (const char* name : page.groups)
            Show(name, true);
        Shoot(page.name);
        for (const char* name : page.groups)
            Show(name, false);
    }

    Show(group::kProgress, true);
    SetProgress(tag::kProgressKnob, tag::kProgressText, 0.37, "37 %");
    Shoot("overlay-loading-presets");
    // The loading progress group is hidden before the factory preset group is shown, so the last
    // two shots each hold one progress display.
    Show(group::kProgress, false);
    Show(group::kFactoryPreset, true);
    SetProgress(tag::kFactoryKnob, tag::kFactoryText, 0.37, "37 %");
    Shoot("overlay-upgrading-factory-presets");
}

// The panel after edits made through its own actions.
TEST_F(ScreenshotFixture, EditedPanel) {
    Open();
    LoadParamDefaults();
    editor->mApplyingValues = false;
    editor->mUserEditing = true;
    editor->ShowAmbience();
    editor->OnReverbRadio(5);
    Shoot("edit-ambience-echo");
    editor->ShowDrive();
    editor->OnAmpRadio(8);
    Shoot("edit-amp-model");

    // (109 - 40) / 109 is about 0.633. Under the mapping (109 - offset) / 109 that the preset list
    // test uses for parameter 79, this is scroll offset 40.
    editor->SetParamFromNormalised(79, (109.0 - 40.0) / 109.0);
    const vx::ui::IRECT& list = editor->mPresetListSelector->GetRECT();
    // The y value 3.5/19 of the list's height is the middle of the fourth of its 19 visible rows,
    // and the x value is the list's horizontal middle.
    editor->mPresetListSelector->OnMouseDown(list.MW(), list.T + list.H() * 3.5f / 19.f, {});
    Shoot("edit-preset-list");

    TakeAsConnected(*editor); // the device's copy of the values follows the edit
    // Copying the first 74 device values into the stored preset makes the two equal. The later
    // change to parameter 0 is then the only difference between them.
    std::copy_n(editor->mDeviceValues.begin(), 74, editor->mStoredPresetValues.begin());
    editor->SetParamFromNormalised(0, 0.25);
    Shoot("edit-display-edited");
}

} // namespace
} // namespace omnar::test
