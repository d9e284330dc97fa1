// The two jacks' pedal and switch rows: which settings apply to the chosen
// mode, and the MIDI message each row sends, described as text.

#include "controls/ITextControl.h"
#include "device/MidiCCNames.h"
#include "device/OmnarControl.h"
#include "device/PanelReach.h"
#include "device/ParamValues.h"
#include "pages/GroupOps.h"
#include "toolkit/ICanvas.h"

#include <algorithm>
#include <cstdio>

using namespace omnar::pages;

namespace {

// The parameter indices for a row's MIDI channel, mode and controller, and the tags of its three
// text controls: description, controller name and extra.
struct MappingRow {
    int channel;
    int mode;
    int controller;
    int tags[3];
};

// Rows 0 and 1 are the pedal rows of jack 1 and jack 2, rows 2 and 3 are jack 1's switches, and
// rows 4 and 5 are jack 2's switches.
constexpr MappingRow kMappingRows[6] = {
    {134, 135, 136, {121, 122, 123}}, {117, 118, 119, {134, 135, 136}},
    {141, 143, 144, {126, 127, 128}}, {145, 147, 148, {130, 131, 132}},
    {124, 126, 127, {139, 140, 141}}, {128, 130, 131, {143, 144, 145}}};
// Rows below this index read their mode as CC, aftertouch or pitch bend instead of as a switch
// function.
constexpr int kPedalRows = 2;

constexpr int kJack1Mode = 115;
constexpr int kJack2Mode = 113;

// A switch's function mode with its channel and controller, its jack's
// special-controller pair and the other switch of the jack.
struct SwitchParams {
    int mode;
    int channel;
    int controller;
    int pairFirst;
    int otherMode;
};

// Both switches of a jack share one pairFirst, so each jack has a single pair of
// special-controller parameters.
constexpr SwitchParams kSwitches[] = {{143, 141, 144, 149, 147},
                                      {147, 145, 148, 149, 143},
                                      {126, 124, 127, 132, 130},
                                      {130, 128, 131, 132, 126}};

constexpr int kSpecialControllerMode = 5;

} // namespace

void OmnarControl::ShowMidiMappingText(int row) {
    if (row < 0 || row >= int(std::size(kMappingRows)))
        return;
    const MappingRow& params = kMappingRows[row];
    // The channel parameter counts from 0 but is shown from 1, so a stored 0 reads "CH 1".
    const int channel = ParamInt(params.channel) + 1;
    const int mode = ParamInt(params.mode);
    const int c = ParamInt(params.controller);
    // The controller is clamped only for the name lookup; the description still prints the raw
    // value.
    const std::string controllerName = MidiCCNames[std::size_t(std::clamp(c, 0, 127))];
    char described[64] = {};
    std::string name, extra;
    const auto controllerText = [&] {
        std::snprintf(described, sizeof described, "CH %d - CC %d", channel, c);
        name = controllerName;
    };
    // On a pedal row, mode 0 or below is a CC, mode 1 is aftertouch, and any higher mode is pitch
    // bend.
    if (row < kPedalRows) {
        if (mode < 1)
            controllerText();
        else
            std::snprintf(described, sizeof described,
                          mode == 1 ? "CH %d AFTERTOUCH" : "CH %d PITCH BEND", channel);
    } else if (mode == 0 || mode == 5 || mode == 6) {
        controllerText();
        // Mode 6 is shown like a CC, with "PEDAL" in the third text.
        if (mode == 6)
            extra = "PEDAL";
    } else if (mode == 1) {
        // The controller value is read as a note number; for example, 60 gives name index 0 and
        // octave 60/12-2 = 3.
        const int note = std::clamp(c, 0, 127);
        std::snprintf(described, sizeof described, "CH %d NOTE %s%d", channel,
                      MidiNoteNames[std::size_t(note % 12)].c_str(), note / 12 - 2);
    } else if (mode == 2 || mode == 3) {
        // Switch modes without a branch here leave all three texts empty.
        std::snprintf(described, sizeof described, "START/STOP");
    } else if (mode == 4) {
        std::snprintf(described, sizeof described, "CH %d PRG. CHANGE", channel);
    }
    // The texts are stored even without a canvas, so they can be shown once the controls exist.
    mMappingTexts[std::size_t(row)] = {described, name, extra};
    vx::ui::ICanvas* canvas = GetGraphics();
    if (!canvas)
        return;
    for (int i = 0; i < 3; ++i)
        if (canvas->FindControlByTag(params.tags[i]))
            SetControlText(params.tags[i], mMappingTexts[std::size_t(row)][std::size_t(i)].c_str());
}

void OmnarControl::RebuildMappingTexts(int index, int v) {
    // With no canvas, only changes to 119 or 136 still rebuild texts.
    if (!GetGraphics() && index != 119 && index != 136)
        return;
    const auto rows = [this](std::initializer_list<int> list) {
        for (int row : list)
            ShowMidiMappingText(row);
    };
    const bool jack1Pedal = ParamInt(kJack1Mode) == 0;
    const bool jack2Pedal = ParamInt(kJack2Mode) == 0;
    switch (index) {
    case kJack1Mode:
        // The new value v decides which rows are rebuilt, because the stored mode parameter may
        // not be updated yet.
        v <= 0 ? rows({0}) : rows({2, 3});
        break;
    case kJack2Mode:
        v <= 0 ? rows({1}) : rows({4, 5});
        break;
    // The parameters of jack 2's pedal row matter only while that jack is in pedal mode.
    case 117:
    case 118:
    case 119:
        if (jack2Pedal)
            rows({1});
        break;
    case 134:
    case 135:
    case 136:
        if (jack1Pedal)
            rows({0});
        break;
    // Switch-row parameters refresh only while their jack's mode is above 0, which is switch mode.
    case 124:
    case 126:
    case 127:
        if (ParamInt(kJack2Mode) > 0)
            rows({4});
        break;
    case 128:
    case 130:
    case 131:
        if (ParamInt(kJack2Mode) > 0)
            rows({5});
        break;
    case 141:
    case 143:
    case 144:
        if (ParamInt(kJack1Mode) > 0)
            rows({2});
        break;
    case 145:
    case 147:
    case 148:
        if (ParamInt(kJack1Mode) > 0)
            rows({3});
        break;
    default:
        break;
    }
}

void OmnarControl::OnJackSettingChange(int index, int v) {
    // Texts are rebuilt only during user edits, but controls are enabled and disabled below in
    // every case.
    if (mUserEditing)
        RebuildMappingTexts(index, v);
    vx::ui::ICanvas* canvas = GetGraphics();
    if (!canvas)
        return;
    if (index == kJack1Mode || index == kJack2Mode) {
        const bool jack1 = index == kJack1Mode;
        const bool pedal = v <= 0;
        HideGroup(*canvas, jack1 ? "jack1switchcontrols" : "jack2switchcontrols", pedal);
        HideGroup(*canvas, jack1 ? "jack1pedalcontrols" : "jack2pedalcontrols", !pedal);
        canvas->DisableControl(jack1 ? 116 : 114, !pedal);
        return;
    }
    if (index == 135 || index == 118) {
        // A pedal row whose mode is above 0 uses no controller, so the controller setting is
        // disabled.
        canvas->DisableControl(index == 135 ? 136 : 119, v > 0);
        return;
    }
    for (const SwitchParams& s : kSwitches) {
        if (s.mode != index)
            continue;
        // Channel and controller are enabled first, and the value then decides what gets disabled
        // again.
        canvas->DisableControl(s.channel, false);
        canvas->DisableControl(s.controller, false);
        if (v == kSpecialControllerMode) {
            canvas->DisableControl(s.pairFirst, false);
            canvas->DisableControl(s.pairFirst + 1, false);
            return;
        }
        // The pair stays enabled while the jack's other switch still uses mode 5; for example,
        // moving 143 from 5 to 0 while 147 is 5 leaves 149 and 150 enabled.
        if (ParamInt(s.otherMode) != kSpecialControllerMode) {
            canvas->DisableControl(s.pairFirst, true);
            canvas->DisableControl(s.pairFirst + 1, true);
        }
        // Modes 2 and 3, which show START/STOP, use neither channel nor controller.
        if (v == 2 || v == 3) {
            canvas->DisableControl(s.channel, true);
            canvas->DisableControl(s.controller, true);
        }
    }
}

void OmnarControl::UpdatePresetEditedIndicator() {
    vx::ui::ICanvas* canvas = GetGraphics();
    if (!canvas)
        return;
    HideTag(*canvas, 1, false);
    bool edited = false;
    for (int i = 0; i < omnar::kPresetValueCount; ++i)
        edited = edited || (!omnar::IsGlobalAmongPresetValues(i) &&
                            mStoredPresetValues[std::size_t(i)] != mDeviceValues[std::size_t(i)]);
    mPresetEdited = edited;
    // Only a text control is recoloured; any other control found under tag 1 stays shown but keeps
    // its colour.
    if (auto* number = dynamic_cast<vx::ui::ITextControl*>(canvas->FindControlByTag(1)))
        number->SetTextColor(edited ? omnar::panel_reach::kPresetEditedColour
                                    : omnar::panel_reach::kPresetUnchangedColour);
}
