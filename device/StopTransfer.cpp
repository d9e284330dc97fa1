#include "device/OmnarControl.h"

#include "device/PanelReach.h"
#include "device/TransferMessages.h"
#include "device/TransferStop.h"

using namespace omnar::panel_reach;

// An acknowledgement is owed by one write at a time: a second one, or one
// none of the writes under way awaits, is another pedal's answer to a write
// both took. The IR upload's 'b' ends it in words of its own.
bool OmnarControl::UnaskedTransferAnswer(uint8_t reply) const {
    if (IRUploadUnderWay() || !mStagedIRImage.empty())
        return (reply == 'c' && mAwaited != Awaited::UploadReady) ||
               (reply == 'a' && mAwaited != Awaited::UploadResult);
    const bool writing = mRestoreActive || mRestoreDone || mStreamActive || mStreamSending;
    return writing && omnar::IsRestoreAcknowledgement(reply) && mAwaited != Awaited::RestoreAck;
}

// Nothing more goes: a restore's or a stream's bulk mode is left, and an
// upload's image, which the pedal did not confirm, does not join the library.
bool OmnarControl::StopWriteTransfer(const std::string& why) {
    std::string text;
    // A restore's or a stream's bulk mode began with its first write.
    bool leaveBulk = !mBulkBeginPending;
    if (mRestoreActive || mRestoreDone) {
        const int lastSent = mRestoreDone                      ? mRestoreCount - 1
                             : mAwaited == Awaited::RestoreAck ? mRestoreIndex
                                                               : mRestoreIndex - 1;
        const std::span<const uint8_t> bank(mBankBuffer.data(), std::size_t(mBankLength));
        text = omnar::RestoreStopText(
            omnar::RestoredItemName(bank, lastSent, ParamInt(kPatchOffsetParam) != 0 ? 1 : 0), why,
            lastSent >= mRestoreCount - 1, why == omnar::kWriteAnsweredTwice);
        leaveBulk = leaveBulk && !mRestoreDone; // left at its last write
        mRestoreActive = mRestoreReady = mRestoreDone = false;
    } else if (mStreamActive || mStreamSending) {
        const int sent = mAwaited == Awaited::RestoreAck ? mStreamIndex + 1 : mStreamIndex;
        text = omnar::StreamStopText(sent, mStreamCount, why);
        mStreamActive = mStreamSending = false;
        ShowGroup("factorypresetcontrols", false);
    } else if (IRUploadUnderWay() || !mStagedIRImage.empty()) {
        const int part = omnar::kIRPartBytes;
        text = omnar::IRUploadStopText(mStagedIRNumber, (mTransferPos + part - 1) / part,
                                       (mTransferSize + part - 1) / part, why);
        // The last part went: the pedal may hold the image or the one before.
        if (mAwaited == Awaited::UploadResult)
            ForgetUnconfirmedIR();
        leaveBulk = false;
        mIRUploadSending = false;
        DropStagedIR();
        EndImportChain(false);
    } else {
        return false;
    }
    mBulkBeginPending = false;
    if (mAwaited == Awaited::RestoreAck || mAwaited == Awaited::UploadReady ||
        mAwaited == Awaited::UploadResult)
        Await(Awaited::None);
    if (leaveBulk)
        SendBulkMode(0);
    ShowGroup("progresscontrols", false);
    ShowMessage(text.c_str());
    return true;
}
