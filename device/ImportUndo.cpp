#include "controls/ITextControl.h"
#include "device/OmnarControl.h"
#include "device/PanelReach.h"
#include "toolkit/ICanvas.h"

#include <algorithm>
#include <utility>

using namespace omnar::panel_reach;

namespace {

constexpr int kIRSelectorParam = 14;

} // namespace

OmnarControl::PanelBeforeImport OmnarControl::PanelNow() const {
    PanelBeforeImport panel{.name = ControlText(kPresetNameTag),
                            .rowA = ControlText(kIRNameATag),
                            .rowB = ControlText(kIRNameBTag),
                            .irNameA = mUserIRNameA,
                            .irNameB = mUserIRNameB,
                            .irNumberA = mUserIRNumberA,
                            .irNumberB = mUserIRNumberB,
                            .edited = mPresetEdited};
    std::copy_n(mDeviceValues.begin(), panel.values.size(), panel.values.begin());
    return panel;
}

// Nothing is sent: the pedal still holds what the panel held.
void OmnarControl::EndImportChain(bool taken) {
    mImportIRAPending = mImportIRBPending = mImportWriteOpen = false;
    const std::optional<PanelBeforeImport> before = std::exchange(mPanelBeforeImport, std::nullopt);
    if (taken || !before)
        return;
    ApplyImportedValues(before->values);
    mUserIRNumberA = before->irNumberA;
    mUserIRNumberB = before->irNumberB;
    mUserIRNameA = before->irNameA;
    mUserIRNameB = before->irNameB;
    SetControlText(kPresetNameTag, before->name.c_str());
    SetControlText(kIRNameATag, before->rowA.c_str());
    SetControlText(kIRNameBTag, before->rowB.c_str());
    // An image the pedal took is what its number now plays.
    for (const int n : before->takenIRs)
        ShowAcceptedIRName(n);
    mPresetEdited = before->edited;
    if (vx::ui::ICanvas* canvas = GetGraphics())
        if (auto* number =
                dynamic_cast<vx::ui::ITextControl*>(canvas->FindControlByTag(kPresetNumberTag)))
            number->SetTextColor(mPresetEdited ? kPresetEditedColour : kPresetUnchangedColour);
    mApplyingValues = true;
    SelectIRSlot(ParamInt(kIRSelectorParam));
    mApplyingValues = false;
}

void OmnarControl::KeepEditBufferValue(int index, int value) {
    if (!mPanelBeforeImport || index < 0 || index >= int(mPanelBeforeImport->values.size()))
        return;
    int& kept = mPanelBeforeImport->values[std::size_t(index)];
    mPanelBeforeImport->edited = mPanelBeforeImport->edited || kept != value;
    kept = value;
}

void OmnarControl::KeepSentValue(int deviceParamId, int value) {
    for (int i = 0; i < omnar::kPresetValueCount; ++i)
        if (mDeviceParamIds[std::size_t(i)] == deviceParamId)
            KeepEditBufferValue(i, value);
}

void OmnarControl::LetKeptPanelGo() {
    mPanelBeforeImport.reset();
}

void OmnarControl::SendImportedPreset() {
    // The import's own write leaves the panel kept until the pedal had its
    // chance to refuse it.
    std::optional<PanelBeforeImport> kept = std::exchange(mPanelBeforeImport, std::nullopt);
    SendCurrentPreset();
    mPanelBeforeImport = std::move(kept);
    mImportWriteOpen = mPanelBeforeImport.has_value();
}
