#include "device/NameText.h"
#include "device/OmnarControl.h"

#include "device/MessageBuilders.h"
#include "device/PanelReach.h"
#include "device/ParamTable.h"

#include <utility>

using namespace omnar::panel_reach;

void OmnarControl::SendSettingsRequest(int type) {
    // A request the port refused asks for nothing.
    if (!Send(omnar::BuildSettingsRequest(type)))
        return;
    if (type >= 0 && type < int(mSettingsAsked.size()))
        mSettingsAsked[std::size_t(type)] = true;
}

void OmnarControl::SendIdentityRequest() {
    // A new round of answers: two pedals are taken as there while the last
    // round had two serials.
    mTwoPedals = std::exchange(mOtherSerialAnswered, false);
    mTwoPedalsSaid = mTwoPedalsSaid && mTwoPedals;
    mIdentitySerial.reset();
    mGate.Asked();
    Send(omnar::BuildIdentityRequest());
}

void OmnarControl::SendPresetSelect(int preset) {
    Send(omnar::BuildPresetSelect(preset));
}

void OmnarControl::SendPresetDumpRequest(int slot) {
    Send(omnar::BuildPresetDumpRequest(slot));
    mDumpWaitArmed = true;
    mDumpWaitTicks = 0;
    mDumpRequestSlot = slot;
    mDumpRetries = 0;
}

void OmnarControl::SendIRDumpRequest(int slot) {
    // As for settings: a request the port refused asks for nothing, so the IR
    // is asked for again where it is next shown, and no reply is awaited.
    if (!Send(omnar::BuildIRDumpRequest(slot)))
        return;
    if (!mBackupActive && slot >= 0 && slot < int(mIRDumpAsked.size()))
        mIRDumpAsked[std::size_t(slot)] = true;
    // A dump that never comes has the pedal asked whether it is still there.
    if (mConnected && mAwaited == Awaited::None) {
        Await(Awaited::IRDump);
        mIRDumpAwaited = slot;
    }
}

// Before identification the reply would be dropped: the request waits for
// the end of the connection's exchange instead.
void OmnarControl::SendIRNamesRequest(int block) {
    if (!mConnected) {
        mIRNamesDueBlock = block;
        return;
    }
    Send(omnar::BuildIRNamesRequest(block));
    mIRNamesAskedBlock = block;
}

void OmnarControl::SendBulkMode(int begin) {
    Send(omnar::BuildBulkMode(begin));
}

void OmnarControl::SendEditorClosed() {
    Send(omnar::BuildEditorClosed());
}

void OmnarControl::SendParamMessage(int deviceParamId, int value) {
    Send(omnar::BuildParamMessage(deviceParamId, value));
}

void OmnarControl::SendCurrentPreset() {
    // The name field shows the pedal's name in its shown form: unchanged
    // there, the name goes back to the pedal byte for byte.
    const std::string shown = ControlText(kPresetNameTag);
    const std::string name = shown == omnar::ShownName(mPresetNameField) ? mPresetNameField : shown;
    // The slot rows may show the list's words for an IR; the pedal keeps its name.
    const std::string irNameA = IRNameField(PlayedIRNumber(true));
    const std::string irNameB = IRNameField(PlayedIRNumber(false));
    Send(omnar::BuildCurrentPreset({mPresetNumber, name, irNameA, irNameB},
                                   omnar::CurrentIntValues(ParamPointers())));
}

bool OmnarControl::SendSettingsDump(int type, std::string* why) {
    const auto message = omnar::BuildSettingsDump(
        type, mPresetNumber, omnar::CurrentIntValues(ParamPointers()), mProgramMap);
    if (!message)
        return false;
    return why ? SendOrWhy(*message, *why) : Send(*message);
}

void OmnarControl::SendAltHeaderParams() {
    Send(omnar::BuildAltHeaderParams(omnar::CurrentIntValues(ParamPointers())));
}

void OmnarControl::SendAltHeaderRequest() {
    Send(omnar::BuildAltHeaderRequest());
}
