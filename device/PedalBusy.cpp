#include "device/OmnarControl.h"

namespace {

constexpr char kSendingIR[] = "the pedal is still sending an impulse response";

} // namespace

// Each of these holds the pedal's one awaited reply, or the transfer buffer,
// until it ends: a second exchange started meanwhile would take its replies.
// A restore's end loses the pedal until the poll finds it again, and the
// checksum report starts the sync, so both count until then. A single reply
// awaited (an IR's dump, the connection's settings, the identity asked after
// a dump that never came) comes within ticks, but counts as well: an exchange
// started meanwhile would take it for its own, or lose its own to it.
const char* OmnarControl::PedalBusyWith() const {
    if (FirmwareUnderWay())
        return "the pedal is busy with a firmware update";
    if (IRUploadUnderWay() || !mStagedIRImage.empty())
        return "the pedal is still receiving an impulse response";
    if (mRestoreActive || mRestoreDone)
        return "the pedal is busy with a bank restore";
    if (mStreamActive || mStreamSending)
        return "the pedal is busy with a factory preset upgrade";
    if (mBackupActive)
        return "the pedal is busy with a bank backup";
    if (mSlotSyncActive || mAwaited == Awaited::Checksums)
        return "the pedal is busy loading presets into the local library";
    if (mAwaited == Awaited::WhoAnswers)
        return "the pedal is still being asked who it is";
    if (mIRLookup.number >= 0)
        return "the pedal is still being asked what an impulse response holds";
    if (mAwaited == Awaited::IRDump || mIRReceiveOpen)
        return kSendingIR;
    if (mAwaited == Awaited::Connect)
        return "the pedal is still sending its settings";
    if (mAwaited == Awaited::Identity)
        return "the pedal is still being asked whether it is there";
    return nullptr;
}

// A dump opens only when the editor asked for it, and outside a backup and
// a lookup (both told above) it asked for its own: an IR the panel or the
// list shows.
bool OmnarControl::OwnIRFetchUnderWay() const {
    return PedalBusyWith() == kSendingIR;
}

// The pedal may also have gone under the question: the import, sent to no
// pedal, would leave the file's preset on the panel until one answers.
bool OmnarControl::ImportAgreed(const char* question, const char* what) {
    return AskOkCancel(question) && PedalTakesImport(what);
}

void OmnarControl::RefuseForNoPedal(const std::string& refused) {
    ShowMessage((refused + ": " + NoPedalWords() + ".").c_str());
}

std::string OmnarControl::RefusalOfWaitingAction() const {
    if (mIRLookup.number >= 0)
        return "The " + mIRLookup.what + " was not imported";
    if (mAwaited != Awaited::WhoAnswers || !mWhoAnswers.then || mWhoAnswers.loaderMayAnswer ||
        mWhoAnswers.saidByTables || mBackupActive || mRestoreActive)
        return {};
    return mWhoAnswers.refused;
}

bool OmnarControl::PedalFreeFor(const std::string& refused) {
    const char* why = PedalBusyWith();
    if (!why)
        return true;
    ShowMessage((refused + ": " + why + ".").c_str());
    return false;
}
