// The panel's part of a parameter change: the reactions with state (the IR
// slot and lists, the preset list, the settings, the program map, the jacks).
// Device values are bounded here: rows and IR numbers never pass the tables.

#include "controls/IInvisibleSelectControl.h"
#include "controls/ITextControl.h"
#include "device/MessageBuilders.h"
#include "device/OmnarControl.h"
#include "device/PanelReach.h"
#include "pages/GroupOps.h"
#include "pages/PageNames.h"
#include "pages/ValueText.h"
#include "toolkit/ICanvas.h"

#include <algorithm>
#include <cstdio>
#include <string>

using namespace omnar::pages;
using omnar::panel_reach::kIROnA;
using omnar::panel_reach::kIROnB;
using omnar::panel_reach::kIRSelectorParam;
using omnar::panel_reach::kPatchOffsetParam;

namespace {

// The high part of slot 7's user IR number: n = v + 128 * msb. For example, msb 2 and v 5 give
// 261.
constexpr int kIRMsbSlot7Param = 53;
constexpr int kIRMsbSlot8Param = 55;
constexpr int kScrollParam = 79;
// The offset is 109 - v. A scroll value of 109 gives offset 0 and a value of 0 gives offset 109,
// which puts rows 109..127 (nineteen rows) in view.
constexpr int kLastScroll = 109;
constexpr int kPresetCount = 128;
constexpr int kVisiblePresetRows = 19;
constexpr int kIRColumnRows = 16;
constexpr int kIRNameTagSlot7 = 74;
constexpr int kIRNameTagSlot8 = 75;
constexpr int kCompressionTag = 96;
constexpr int kMaxIRSlots = 9; // the IR slot area's rows 0..8
constexpr float kPresetRowPitch = 50.f;
constexpr float kFirstPresetRowY = 228.f;
const vx::ui::IColor kPresetRowNormal(150, 100, 255, 255);
const vx::ui::IColor kPresetRowSelected(255, 100, 255, 255);

// True for 89, 90, 92, 93 and 95..100. These go to OnGlobalSettingChange together with the patch
// offset.
bool IsGlobalSetting(int index) {
    return index == 89 || index == 90 || index == 92 || index == 93 ||
           (index >= 95 && index <= 100);
}

// Gives -1 when there is no area. Callers compare the result only with a gesture kind, so -1 takes
// no branch.
int GestureKind(const vx::ui::IInvisibleSelectControl3* area) {
    int kind = -1;
    if (area)
        area->GetGestureKind(kind);
    return kind;
}

} // namespace

// State changes such as IR numbers, switch values and the preset scroll offset happen even without
// a panel. Only drawing waits on the canvas, and every path ends by marking all controls dirty.
void OmnarControl::ReactToParamChange(int index, int v) {
    vx::ui::ICanvas* canvas = GetGraphics();
    ShowPresetReadout(index, v);
    switch (index) {
    case kIRSelectorParam:
        if (canvas) {
            char text[16];
            // Scales 0..127 to 0..80 and truncates: v = 127 gives "80", v = 64 gives 40.57, shown
            // as "40".
            std::snprintf(text, sizeof text, "%02d", int(80.5f * (float(v) / 127.f)));
            SetControlText(tag::kPresetDisplay, text);
            if (vx::ui::IControl* slider = canvas->FindControlByTag(tag::kIRSlider)) {
                // The slider runs inverted: v = 0 sets 1.0 and v = 127 sets 0.0.
                slider->SetValue(1.0 - double(float(v) / 127.f));
                if (!slider->IsHidden()) {
                    slider->Hide(true);
                    slider->Hide(false);
                }
            }
        }
        SelectIRSlot(v);
        break;
    case kIROnA:
    case kIROnB:
        OnIRModeChange(index, v);
        break;
    case 54:
    case 56: {
        const bool slot7 = index == 54;
        // Joins the low byte v with its slot's high parameter to form the user IR number.
        const int n = v + 128 * ParamInt(slot7 ? kIRMsbSlot7Param : kIRMsbSlot8Param);
        (slot7 ? mUserIRNumberA : mUserIRNumberB) = n;
        const bool editing = slot7 ? mUserIRFocusA : mUserIRFocusB;
        // The list is rebuilt only while the slot has focus, its IR mode is on and the number is
        // inside the name table.
        if (editing && ParamInt(slot7 ? kIROnA : kIROnB) != 0 && n < kIRNameCount) {
            BuildIRNameList(n);
            CheckIRRow(n);
        }
        break;
    }
    case 60:
    case 65:
        // Stores 1 for any positive value and 0 otherwise.
        mDeviceValues[std::size_t(index)] = v > 0 ? 1 : 0;
        break;
    case 78:
        if (canvas) {
            if (canvas->FindControlByTag(kCompressionTag))
                SetControlText(kCompressionTag,
                               FormatValue("%.0f", float(v - 64) / 63.f * 100.f).c_str());
            SetParamAndQueue(10, double(v) / 127.0);
        }
        break;
    case kScrollParam:
        // Stored even without a panel, so wheel steps in OnPresetListGesture start from the same
        // offset.
        mPresetListOffset = kLastScroll - v;
        if (canvas)
            for (int i = 0; i < kPresetCount; ++i)
                if (vx::ui::ITextControl* row = mPresetRows[std::size_t(i)]) {
                    // Rows outside the list's window would show past its frame.
                    const int place = i - mPresetListOffset;
                    // place is the row's position in the window. With offset 100, row 105 has
                    // place 5 and is drawn at y = 250 + 228 = 478.
                    const float y = kPresetRowPitch * float(place);
                    row->Hide(place < 0 || place >= kVisiblePresetRows);
                    row->SetPosition(1.f, y + kFirstPresetRowY);
                }
        break;
    case 80:
        OnPresetListGesture(v);
        break;
    case 81:
        if (canvas && GestureKind(mIRListSelect) == vx::ui::IInvisibleSelectControl3::kMouseDown)
            SetParamAndQueue(kIRSelectorParam, std::min(v, kMaxIRSlots - 1) * 0.125 + 0.004);
        break;
    case 82:
        // Inverted: v = 0 sends 1.0 and v = 127 sends 0.0.
        SetParamAndQueue(kIRSelectorParam, double(127 - v) / 127.0);
        break;
    case 83:
        if (canvas)
            SwitchPage(4, &OmnarControl::ShowIR);
        break;
    case 86:
        ShowIRListPage(v);
        SendIRNamesRequest(4 * v);
        break;
    case 87:
    case 88:
        OnCustomIRListGesture(index, v);
        break;
    // The preset boxes (110, 112) write the map only from the player's hand:
    // their boxes' actions do.
    case 109:
        // The map entry is clamped to 0..127 before lookup. 111 below reads v - 1, so v = 1 reads
        // entry 0.
        SetParamAndQueue(110, mProgramMap[std::size_t(std::clamp(v, 0, 127))] / 127.0);
        break;
    case 111:
        SetParamAndQueue(112, mProgramMap[std::size_t(std::clamp(v - 1, 0, 127))] / 127.0);
        break;
    default:
        // Anything not matched above that is neither the patch offset nor a global setting goes to
        // the jacks only from 113 up; other indices do nothing here.
        if (index == kPatchOffsetParam || IsGlobalSetting(index))
            OnGlobalSettingChange(index, v);
        else if (index >= 113)
            OnJackSettingChange(index, v);
        break;
    }
    if (canvas)
        canvas->MarkAllControlsDirty();
}

// With the mode off, the slot's knob, import and list controls are disabled and its name returns
// to the factory one. With the mode on, the user IR is shown. In both cases the selector is
// reapplied when it reaches the slots that blend slot 7 in.
void OmnarControl::OnIRModeChange(int index, int v) {
    const bool slot7 = index == kIROnA;
    if (vx::ui::ICanvas* canvas = GetGraphics()) {
        for (int tag : {slot7 ? tag::kIRKnobSlot7 : tag::kIRKnobSlot8,
                        slot7 ? tag::kIRImportSlot7 : tag::kIRImportSlot8,
                        slot7 ? tag::kIRListSlot7 : tag::kIRListSlot8})
            DisableTag(*canvas, tag, v == 0);
        if (v == 0)
            SetControlText(slot7 ? kIRNameTagSlot7 : kIRNameTagSlot8,
                           mFactoryIRNames[slot7 ? 7 : 8].c_str());
    }
    if (v != 0)
        ShowUserIROfSlot(slot7);
    // Compared unrounded: selector values 96 to 111 blend slot 7 in too.
    const int selector = ParamInt(kIRSelectorParam);
    // Selector 96 gives 6.05 and reselects; 95 gives 5.98 and does not.
    if (float(selector) / 127.f * 8.f > 6.f)
        SelectIRSlot(selector);
}

void OmnarControl::CheckIRRow(int n) {
    if (n < 0 || n >= kIRNameCount)
        return;
    char empty[32];
    // The row and label come from n % 32, so n = 40 checks row 8 against "Empty Slot 9".
    std::snprintf(empty, sizeof empty, "Empty Slot %d", n % 32 + 1);
    const vx::ui::ITextControl* row = mIRListRows[std::size_t(n % 32)];
    const std::string text = row ? row->GetString() : "";
    // An IR whose upload is under way is not asked for: the pedal would send
    // what the slot held before, over the new name.
    if (text != empty && text != mIRNames[std::size_t(n)].data() && !mIRImportBusy &&
        !UploadingIR(n))
        mIRPreviewPending = true;
    if (vx::ui::ICanvas* canvas = GetGraphics())
        canvas->MarkAllControlsDirty();
}

// A press below the last whole row reports one row too many: it counts as the last.
void OmnarControl::OnPresetListGesture(int v) {
    vx::ui::ICanvas* canvas = GetGraphics();
    const int kind = GestureKind(mPresetListSelector);
    if (kind == vx::ui::IInvisibleSelectControl3::kWheel) {
        int modifier = 0;
        mPresetListSelector->GetGestureModifier(modifier);
        // Modifier 1 or 2 scrolls one row per wheel step; otherwise it scrolls three.
        const int step = modifier == 1 || modifier == 2 ? 1 : 3;
        mPresetListOffset = mPresetListSelector->GetGestureDirection()
                                ? std::max(0, mPresetListOffset - step)
                                : std::min(kLastScroll, mPresetListOffset + step);
        // Writes the offset back in the scroll parameter's inverted form: offset 0 sends 1.0 and
        // offset 109 sends 0.0.
        SetParamAndQueue(kScrollParam, double(kLastScroll - mPresetListOffset) / kLastScroll);
        return;
    }
    if (kind != vx::ui::IInvisibleSelectControl3::kMouseDown)
        return;
    // v = 19, one past the last whole row, clamps to 18 and so picks the window's last row.
    const int row = std::clamp(v, 0, kVisiblePresetRows - 1) + mPresetListOffset;
    if (row < 0 || row >= kPresetCount)
        return;
    if (vx::ui::ITextControl* old = mPresetRows[std::size_t(mHighlightedRow)]) {
        old->SetTextColor(kPresetRowNormal);
        if (!old->IsHidden())
            old->Hide(false);
    }
    mHighlightedRow = row;
    if (vx::ui::ITextControl* selected = mPresetRows[std::size_t(row)]) {
        selected->SetTextColor(kPresetRowSelected);
        selected->Hide(false);
    }
    // The highlight moves even when disconnected; only the store or select needs the device.
    if (!mConnected)
        return;
    // With a store pending, the press chooses the preset to store to instead of selecting it.
    if (mStorePending) {
        if (canvas)
            HideTag(*canvas, tag::kPresetDisplay, false);
        StorePreset(row);
        return;
    }
    SendPresetSelect(row);
}

void OmnarControl::OnCustomIRListGesture(int index, int v) {
    if (!GetGraphics())
        return;
    const int kind = GestureKind(index == 87 ? mCustomIRSelectLeft : mCustomIRSelectRight);
    // The column adds 0 or 16 and the list page adds 32 per page. Page 2, right column, v = 3
    // gives 64 + 16 + 3 = 83.
    const int n = std::clamp(v, 0, kIRColumnRows - 1) + 32 * mIRListPage + (index == 88 ? 16 : 0);
    if (n < 0 || n >= kIRNameCount)
        return;
    if (kind == vx::ui::IInvisibleSelectControl3::kDoubleClick) {
        // The first click's own fetch of the row's IR may be under way.
        if (n <= 255 && PedalTakesImportAfterOwnFetch("impulse response")) {
            // The slot is set before LoadWavIR, which loads into it.
            mIRUploadSlot = n;
            mIRImportBusy = true;
            LoadWavIR();
        }
        return;
    }
    if (kind != vx::ui::IInvisibleSelectControl3::kMouseDown)
        return;
    // With both slots focused, slot A takes the assignment.
    const bool assigns = mUserIRFocusA || mUserIRFocusB;
    const bool slotA = mUserIRFocusA;
    const vx::ui::ITextControl* row = mIRListRows[std::size_t(n % 32)];
    // The slot's row says what the list's row did when clicked, which calls
    // no IR empty that the pedal did not.
    auto show = [this, assigns, slotA, n, row, text = std::string(row ? row->GetString() : "")] {
        MoveIRListHighlight(n);
        SelectIRSlot(ParamInt(kIRSelectorParam));
        if (assigns && row)
            SetControlText(slotA ? kIRNameTagSlot7 : kIRNameTagSlot8, text.c_str());
    };
    if (!assigns) {
        show();
        return;
    }
    // Refused, the list and the slot go on showing the IR the slot plays.
    AssignFromList(slotA, n, std::move(show));
}

// A patch offset change puts offset plus preset number on the display and lists the preset folder.
// Unless values are being applied, every change then writes the global settings and notes each
// carried parameter as sent.
void OmnarControl::OnGlobalSettingChange(int index, int) {
    if (!GetGraphics())
        return;
    if (index == kPatchOffsetParam) {
        char text[16];
        std::snprintf(text, sizeof text, "%02d", ParamInt(kPatchOffsetParam) + mPresetNumber);
        SetControlText(tag::kPresetDisplay, text);
        ListPresetFolder();
    }
    if (mApplyingValues)
        return;
    WriteGlobalSettings();
    for (const int carried : omnar::kGlobalsWriteParams)
        NoteSentWhileHeld(carried);
}
