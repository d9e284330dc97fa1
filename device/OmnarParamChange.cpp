/*
 * Carries a panel parameter change to the pedal and the panel. For preset values, OnParamChange
 * shows the value in the preset-number display and lets DeviceSideOfParamChange decide whether to
 * store it, send it, hold it back or arm the display's restore. It then updates the edited
 * indicator, the panel's reaction and the record of the user's last edit. Values stored but not
 * sent are flagged per index, and SendHeldParams later sends each flagged value from
 * mDeviceValues.
 */
#include "device/OmnarControl.h"
#include "device/PanelReach.h"
#include "device/ParamSend.h"
#include "device/ParamValues.h"
#include "toolkit/ICanvas.h"

#include <cstdio>

using namespace omnar::panel_reach;

namespace {

// Preset values that leave the preset-number display alone.
bool KeepsPresetDisplay(int index) {
    return index == kIRSelectorParam || index == kIROnA || index == kIROnB || index == 57 ||
           index == 60;
}

} // namespace

// Device side first, then the indicator, the panel's reaction and the edit
// tracking, in that order.
void OmnarControl::OnParamChange(int32_t index) {
    const vx::IParam* param = GetParam(index);
    if (!param)
        return;
    const int value = static_cast<int>(param->CurrentValue());
    vx::ui::ICanvas* canvas = GetGraphics();
    if (index < omnar::kPresetValueCount) {
        if (canvas && !KeepsPresetDisplay(index)) {
            char text[16];
            // The display briefly shows the changed value; OnIdle puts the preset number back once
            // a restore is armed below.
            std::snprintf(text, sizeof text, "%02d", value);
            SetControlText(kPresetNumberTag, text);
        }
        const omnar::ParamSendStep step = omnar::DeviceSideOfParamChange(
            {mConnected, mApplyingValues, mSuppressParamSend, mDeviceValues, mDeviceParamIds},
            index, value);
        if (step.storeValue)
            mDeviceValues[std::size_t(index)] = value;
        if (step.raiseChorusLevel) {
            // Runs this handler for the level first, which sends it.
            SetParamFromNormalised(omnar::kChorusLevelParam, omnar::kChorusLevelRaised);
            QueueParamValueForUI(omnar::kChorusLevelParam, omnar::kChorusLevelRaised, true);
            // Set after the nested call, so the level's own send has already gone.
            mSuppressParamSend = true;
        }
        // A change held back by the block still has to reach the pedal.
        const bool heldBack = step.storeValue && !mApplyingValues && !step.message;
        // Flagged so that SendHeldParams sends the stored value later.
        if (heldBack)
            mHeldParamSends[std::size_t(index)] = true;
        if (heldBack || step.message)
            NoteSentWhileHeld(index);
        if (step.message) {
            // A direct send clears an earlier hold, so SendHeldParams does not repeat it.
            mHeldParamSends[std::size_t(index)] = false;
            Send(*step.message);
        }
        if (step.armPresetNumberRestore) {
            mPresetNumberRestorePending = true;
            mPresetNumberRestoreTicks = 0;
        }
    }
    if (canvas)
        UpdatePresetEditedIndicator();
    ReactToParamChange(index, value);
    if (mUserEditing && index <= 37 && !omnar::IsGlobalAmongPresetValues(index)) {
        mLastChangeIndex = index;
        mLastChangeValue = value;
        mPresetEdited = true;
    }
}

void OmnarControl::SendHeldParams() {
    for (int index = 0; index < omnar::kPresetValueCount; ++index) {
        if (!mHeldParamSends[std::size_t(index)])
            continue;
        mHeldParamSends[std::size_t(index)] = false;
        // The flag clears even when disconnected, so a later call sends nothing stale.
        if (mConnected)
            SendParamMessage(mDeviceParamIds[std::size_t(index)],
                             mDeviceValues[std::size_t(index)]);
    }
}
