#include "device/DeviceMessage.h"
#include "device/OmnarControl.h"
#include "device/ReplyRules.h"
#include "device/TransferMessages.h"

#include <cstddef>

// A second pedal outside its loader, joined to the ports while the image
// goes, refuses the loader's parts as they reach it. Its refusal looks like
// the loader's own: nothing more is sent, and the pedals are asked who
// answers, which the pedal in its loader never does.
void OmnarControl::AskWhoRefusedPart() {
    const int part = omnar::kFirmwarePartBytes;
    mFirmwareSending = false;
    mLoaderWitness.Ask((mTransferPos + part - 1) / part, (mTransferSize + part - 1) / part);
    SendIdentityRequest();
}

bool OmnarControl::TakeLoaderQuestionAnswer(std::span<const uint8_t> m) {
    const bool identity =
        m.size() > std::size_t(omnar::kIdentitySerialAt + omnar::kTextFieldSize) && m[5] == 0x52 &&
        m[7] == omnar::kSettingsIdentity;
    if (!mLoaderWitness.Asking() || !identity)
        return false;
    if (omnar::DumpChecksumOk(m))
        mLoaderWitness.Answered(
            omnar::ReceivedPresetName(m.subspan(omnar::kIdentitySerialAt, omnar::kTextFieldSize)));
    return true;
}

// A second serial ends the update with where it stopped, and the gate
// takes two pedals as there until a round is answered by one alone; the
// pedal's own serial, or none, leaves the refusal its loader's.
bool OmnarControl::RunLoaderQuestion() {
    if (!mLoaderWitness.Asking())
        return false;
    switch (mLoaderWitness.Tick(mTickIntervals)) {
    case omnar::LoaderWitness::Finding::Waiting:
        break;
    case omnar::LoaderWitness::Finding::SecondPedal:
        mOtherSerialAnswered = true;
        EndFirmware(mLoaderWitness.SecondPedalText());
        break;
    case omnar::LoaderWitness::Finding::LoaderRefused:
        FinishFirmware(false);
        break;
    }
    return true;
}
