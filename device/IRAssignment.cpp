#include "device/OmnarControl.h"
#include "device/PanelReach.h"

#include <utility>

using namespace omnar::panel_reach;

namespace {

// The preset values holding the high digits of user IR numbers A and B; each
// low digit is the value after.
constexpr int kHighDigitA = 53;
constexpr int kHighDigitB = 55;

double HighDigitValue(int n) {
    return double((n >> 7) & 0x7F) / 127.0;
}

} // namespace

// The low digit goes only once the pedal answered the high one with '_':
// sent unanswered, it could leave the pedal on an IR made of two numbers.
void OmnarControl::AssignUserIR(bool slotA, int n) {
    const int high = slotA ? kHighDigitA : kHighDigitB;
    int& number = slotA ? mUserIRNumberA : mUserIRNumberB;
    const bool awaited =
        mAssignWindow.IsOpen() && (mIRAssignStep == kHighDigitA || mIRAssignStep == kHighDigitB);
    if (awaited && mIRAssignStep != high) {
        if (mIRAssignWaiting != high)
            mIRAssignWaitingFrom = number;
        mIRAssignWaiting = high;
        number = n;
        return;
    }
    // Chosen again before the pedal answered: it still plays the first IR.
    if (!awaited)
        mIRAssignFrom = number;
    number = n;
    SendAssignedHighDigit(high);
}

void OmnarControl::SendAssignedHighDigit(int high) {
    mIRAssignStep = high;
    mAssignWindow.Open(omnar::kReplyWindowTicks);
    SetParamAndQueue(high, HighDigitValue(high == kHighDigitA ? mUserIRNumberA : mUserIRNumberB));
}

void OmnarControl::OnAssignmentStep() {
    // A '_' past the deadline, or one nothing asked for, sends nothing.
    if (!mAssignWindow.Take() || (mIRAssignStep != kHighDigitA && mIRAssignStep != kHighDigitB))
        return;
    const bool slotB = mIRAssignStep == kHighDigitB;
    mIRAssignStep += 1;
    SetParamFromNormalised(mIRAssignStep,
                           ((slotB ? mUserIRNumberB : mUserIRNumberA) & 0x7F) / 127.0);
    if (const int waiting = std::exchange(mIRAssignWaiting, 0)) {
        mIRAssignFrom = mIRAssignWaitingFrom;
        SendAssignedHighDigit(waiting);
    }
}

// No '_' came: the pedal kept its low digit, and so the IR it played unless it
// took the new high digit unanswered; that one goes back when it differs. An
// upload going with the choice ends, and the slot shows the IR it played.
void OmnarControl::OnAssignmentUnanswered() {
    const int high = mIRAssignStep;
    if (high != kHighDigitA && high != kHighDigitB)
        return;
    mIRAssignStep = 0;
    if (mAwaited == Awaited::UploadReady || mAwaited == Awaited::UploadResult) {
        // The pedal is silent on the upload too: it ends as its deadline ends it.
        MissAwaitedReply();
    } else {
        if (mIRUploadSending) {
            mIRUploadSending = false;
            EndImportChain(false);
            DropStagedIR();
            ShowGroup("progresscontrols", false);
        }
        ShowMessage("Communication error!");
    }
    // A slot waiting for this one was never sent: it stays on the IR it played.
    if (const int waiting = std::exchange(mIRAssignWaiting, 0)) {
        const bool waitingA = waiting == kHighDigitA;
        (waitingA ? mUserIRNumberA : mUserIRNumberB) = mIRAssignWaitingFrom;
        if (ParamInt(waitingA ? kIROnA : kIROnB) > 0)
            ShowUserIROfSlot(waitingA);
    }
    const bool slotA = high == kHighDigitA;
    const int from = mIRAssignFrom;
    if (from < 0)
        return;
    (slotA ? mUserIRNumberA : mUserIRNumberB) = from;
    if (ParamInt(high) != ((from >> 7) & 0x7F))
        SetParamAndQueue(high, HighDigitValue(from));
    // A slot switched to its factory IR meanwhile keeps that one's name.
    if (ParamInt(slotA ? kIROnA : kIROnB) > 0)
        ShowUserIROfSlot(slotA);
}
