/*
 * Keeps the panel as it stood before an import and puts it back when the pedal refuses the
 * import's write. PanelNow takes the snapshot; while one is held, KeepEditBufferValue and
 * KeepSentValue fold each value sent to the pedal into it. SendImportedPreset holds the write
 * while an IR assignment is awaited, for SendHeldImportWrite to send later. EndImportChain clears
 * the import's flags and restores the snapshot unless the import was taken.
 */
#include "controls/ITextControl.h"
#include "device/OmnarControl.h"
#include "device/PanelReach.h"
#include "toolkit/ICanvas.h"

#include <algorithm>
#include <utility>

using namespace omnar::panel_reach;

OmnarControl::PanelBeforeImport OmnarControl::PanelNow() const {
    PanelBeforeImport panel;
    panel.name = ControlText(kPresetNameTag);
    panel.rowA = ControlText(kIRNameATag);
    panel.rowB = ControlText(kIRNameBTag);
    panel.irNameA = mUserIRNameA;
    panel.irNameB = mUserIRNameB;
    panel.irNumberA = mUserIRNumberA;
    panel.irNumberB = mUserIRNumberB;
    panel.edited = mPresetEdited;
    std::copy_n(mDeviceValues.begin(), panel.values.size(), panel.values.begin());
    return panel;
}

// Nothing is sent: the pedal still holds what the panel held.
void OmnarControl::EndImportChain(bool taken) {
    mImportIRAPending = mImportIRBPending = mImportWriteOpen = mImportWriteHeld = false;
    // The snapshot is taken out before any return, so a chain restores at most once and a later
    // call finds nothing.
    const std::optional<PanelBeforeImport> before = std::exchange(mPanelBeforeImport, std::nullopt);
    if (taken || !before)
        return;
    // A whole preset already went to the pedal, so only the IR rows are redrawn, from the played
    // parameters rather than the snapshot.
    if (before->wholeSent) {
        ShowPlayedIRRow(true);
        ShowPlayedIRRow(false);
        return;
    }
    ApplyImportedValues(before->values);
    mUserIRNumberA = before->irNumberA;
    mUserIRNumberB = before->irNumberB;
    mUserIRNameA = before->irNameA;
    mUserIRNameB = before->irNameB;
    SetControlText(kPresetNameTag, before->name.c_str());
    SetControlText(kIRNameATag, before->rowA.c_str());
    SetControlText(kIRNameBTag, before->rowB.c_str());
    for (const bool slotA : {true, false})
        if (before->irChanged[slotA ? 0 : 1])
            ShowPlayedIRRow(slotA);
    // An assignment the refused write was to finish is finished now.
    for (const bool slotA : {true, false})
        if (const int low = before->owedLowDigits[slotA ? 0 : 1]; low >= 0) {
            // The low digit is passed as a fraction of 127: 127 gives 1.0, and 64 gives about
            // 0.504.
            SetParamAndQueue(slotA ? 54 : 56, low / 127.0);
            ShowPlayedIRRow(slotA);
        }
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
    // Once edited is true it stays true: kept 3 and value 5 set it. An IR slot's value that
    // differs also marks that slot's row for redrawing.
    mPanelBeforeImport->edited = mPanelBeforeImport->edited || kept != value;
    if (const auto slotA = IRSlotOfValue(index); slotA && kept != value)
        mPanelBeforeImport->irChanged[*slotA ? 0 : 1] = true;
    kept = value;
}

void OmnarControl::KeepSentValue(int deviceParamId, int value) {
    if (!mPanelBeforeImport)
        return;
    // Every preset value index mapped to this device id is updated, not only the first.
    for (int i = 0; i < omnar::kPresetValueCount; ++i)
        if (mDeviceParamIds[std::size_t(i)] == deviceParamId)
            KeepEditBufferValue(i, value);
}

void OmnarControl::LetKeptPanelGo() {
    mPanelBeforeImport.reset();
}

void OmnarControl::KeepOnlyIRRows() {
    if (mPanelBeforeImport)
        mPanelBeforeImport->wholeSent = true;
}

void OmnarControl::ShowPlayedIRRow(bool slotA) {
    // The IR number is the high digit times 128 plus the low digit: high 1 and low 5 give 133.
    const int number = ParamInt(slotA ? 53 : 55) * 128 + ParamInt(slotA ? 54 : 56);
    (slotA ? mUserIRNumberA : mUserIRNumberB) = number;
    const int tag = slotA ? kIRNameATag : kIRNameBTag;
    if (ParamInt(slotA ? kIROnA : kIROnB) < 1) {
        SetControlText(tag, mFactoryIRNames[slotA ? 7 : 8].c_str());
        return;
    }
    // An upload the pedal refused was never learnt: its IR keeps the old name.
    NameSlotRow(slotA, SlotIRName(number, IRNumberName(number)));
}

void OmnarControl::SendImportedPreset() {
    // A refusal then could be the assignment's or the write's.
    mImportWriteHeld = IRAssignmentAwaited();
    if (mImportWriteHeld)
        return;
    // The import's own write leaves the panel kept until the pedal had its
    // chance to refuse it.
    std::optional<PanelBeforeImport> kept = std::exchange(mPanelBeforeImport, std::nullopt);
    SendCurrentPreset();
    mPanelBeforeImport = std::move(kept);
    mImportWriteOpen = mPanelBeforeImport.has_value();
}

void OmnarControl::SendHeldImportWrite() {
    if (mImportWriteHeld && mPanelBeforeImport && !IRAssignmentAwaited())
        SendImportedPreset();
}
