// The global settings page and the two MIDI map pages opened from it.

#include "controls/IVNumberBoxControl.h"
#include "device/MessageBuilders.h"
#include "device/OmnarControl.h"
#include "device/PanelReach.h"
#include "pages/GroupOps.h"
#include "pages/PageNames.h"
#include "toolkit/ICanvas.h"

#include <string>
#include <utility>

using namespace omnar::pages;
using omnar::panel_reach::kPatchOffsetParam;

namespace {

constexpr int kCCMapType = 1;
constexpr int kProgramMapType = 2;
constexpr int kResetPresets = 1;
constexpr int kFirstCCBox = 101;
constexpr int kLastCCBox = 108;
constexpr int kFirstProgramBox = 109;
constexpr int kLastProgramBox = 112;

} // namespace

void OmnarControl::OnCloseGlobalSettings() {
    mPollEnabled = true;
    ShowGroup(group::kGlobalSettings, false);
    ListPresetFolder();
}

void OmnarControl::OnOpenMidiProgramMap() {
    ShowGroup(group::kMidiProgram, true);
    ShowGroup(ParamInt(kPatchOffsetParam) != 0 ? group::kMidiProgramOffset1
                                               : group::kMidiProgramOffset0,
              true);
    ShowGroup(group::kGlobalSettings, false);
    mProgramPageRead = false;
    ShowMidiPageBoxes(kProgramMapType);
    SendSettingsRequest(kProgramMapType);
}

void OmnarControl::OnOpenMidiCCMap() {
    ShowGroup(group::kMidiCC, true);
    ShowGroup(group::kGlobalSettings, false);
    mCCPageRead = false;
    ShowMidiPageBoxes(kCCMapType);
    SendSettingsRequest(kCCMapType);
}

// 0 everything, 1 the presets, 2 the settings: the local library goes too
// for the first two, once the reset went, and is fetched again once the
// pedal confirmed it. The main loop runs the transfer
// timer under the question: the pedal is asked again whether it is busy
// once it returns, and who answers, as every pedal on the ports takes it.
void OmnarControl::OnFactoryResetButton(int type) {
    const std::string refused = "The factory reset was not sent";
    if (!PedalFreeFor(refused) || !AskOkCancel("Are you sure?") || !PedalFreeFor(refused))
        return;
    AskWhoAnswers(refused, [this, type, refused] {
        if (!SendOrSay(omnar::BuildFactoryReset(type), refused))
            return;
        // The pedal's edit buffer is reset too: the report after its 'W' fetches it.
        mPresetFetchWanted = true;
        if (type <= kResetPresets) {
            ClearLocalLibrary();
            RefreshPresetList();
            mResetRefill = ResetRefill::Unconfirmed;
        }
    });
}

void OmnarControl::OnMidiCCBack() {
    ShowGroup(group::kMidiCC, false);
    ShowGroup(group::kGlobalSettings, true);
    WriteMidiTable(kCCMapType);
}

void OmnarControl::OnMidiProgramBack() {
    ShowGroup(group::kMidiProgram, false);
    ShowGroup(group::kMidiProgramOffset0, false);
    ShowGroup(group::kMidiProgramOffset1, false);
    ShowGroup(group::kGlobalSettings, true);
    WriteMidiTable(kProgramMapType);
}

// The pedal now connected may hold another table than the page shows.
void OmnarControl::ReadOpenMidiPageAgain() {
    vx::ui::ICanvas* canvas = GetGraphics();
    if (!canvas)
        return;
    if (GroupShown(*canvas, group::kMidiCC))
        SendSettingsRequest(kCCMapType);
    if (GroupShown(*canvas, group::kMidiProgram))
        SendSettingsRequest(kProgramMapType);
}

// Greyed and blank, a box shows no placeholder and takes no click; the
// pedal's values come in with its table.
void OmnarControl::ShowMidiPageBoxes(int type) {
    vx::ui::ICanvas* canvas = GetGraphics();
    if (!canvas)
        return;
    const bool cc = type == kCCMapType;
    const bool read = cc ? mCCPageRead : mProgramPageRead;
    const auto [first, last] =
        cc ? std::pair{kFirstCCBox, kLastCCBox} : std::pair{kFirstProgramBox, kLastProgramBox};
    for (int index = first; index <= last; ++index) {
        const vx::IParam* param = GetParam(index);
        if (!param)
            continue;
        const double value = param->ToNormalised(param->CurrentValue());
        canvas->ForEachControlOfParam(index, [&](vx::ui::IControl* control) {
            auto* box = dynamic_cast<vx::ui::IVNumberBoxControl*>(control);
            if (!box)
                return;
            box->SetDisabled(!read);
            if (read)
                box->SetValueFromEditorSide(value);
            else if (vx::ui::IVLabelControl* text = box->GetTextControl())
                text->SetString("");
        });
    }
}
