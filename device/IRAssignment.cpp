#include "device/OmnarControl.h"
#include "device/PanelReach.h"

#include <string>
#include <utility>

using namespace omnar::panel_reach;

namespace {

// The preset values holding the high digits of user IR numbers A and B; each
// low digit is the value after.
constexpr int kHighDigitA = 53;
constexpr int kHighDigitB = 55;
constexpr char kNotAssigned[] = "The impulse response was not assigned";

int HighDigit(int n) {
    return (n >> 7) & 0x7F;
}

double HighDigitValue(int n) {
    return double(HighDigit(n)) / 127.0;
}

} // namespace

// The low digit goes only once the pedal answered the high one with '_':
// sent unanswered, it could leave the pedal on an IR made of two numbers.
// With two pedals on the ports, or none, nothing is sent and the slot keeps
// its IR: waited for, the '_' would only end in a communication error.
bool OmnarControl::AssignUserIR(bool slotA, int n) {
    using Gate = omnar::PedalGate;
    if (const char* why = Gate::Refusal(Gate::Kind::Play, GateLink(false))) {
        ShowMessage((std::string(kNotAssigned) + ": " + why + ".").c_str());
        return false;
    }
    const int high = slotA ? kHighDigitA : kHighDigitB;
    int& number = slotA ? mUserIRNumberA : mUserIRNumberB;
    const bool awaited =
        mAssignWindow.IsOpen() && (mIRAssignStep == kHighDigitA || mIRAssignStep == kHighDigitB);
    if (awaited && mIRAssignStep != high) {
        if (mIRAssignWaiting != high)
            mIRAssignWaitingFrom = number;
        mIRAssignWaiting = high;
        mIRAssignWaitingTo = number = n;
        return true;
    }
    // Chosen again before the pedal answered: it still plays the first IR.
    if (!awaited) {
        mIRAssignFrom = number;
        mIRAssignPedalFrom = PedalsUserIR(slotA, number);
    }
    number = n;
    SendAssignedHighDigit(high, n);
    return true;
}

// The list's choice is meant for the pedal on the panel: the pedals are
// asked who answers first, as SAVE asks, and a pedal exchanged meanwhile
// takes nothing. A row chosen while they are asked goes after the first.
// While a transfer holds the pedal the question would take its replies: the
// answer to the transfer's own question stands, and the gate keeps to it.
void OmnarControl::AssignFromList(bool slotA, int n, std::function<void()> shown) {
    auto assign = [this, slotA, n, shown = std::move(shown)] {
        if (AssignUserIR(slotA, n))
            shown();
    };
    if (ListAssignmentAsked()) {
        mWhoAnswers.then = [first = std::move(mWhoAnswers.then), assign] {
            first();
            assign();
        };
        return;
    }
    if (mConnected && PedalBusyWith()) {
        assign();
        return;
    }
    AskWhoAnswers(kNotAssigned, std::move(assign));
}

bool OmnarControl::ListAssignmentAsked() const {
    return mAwaited == Awaited::WhoAnswers && mWhoAnswers.refused == kNotAssigned;
}

// The IR chosen is kept apart from the slot's number, which a failed
// import's panel put back meanwhile: the low digit finishes what the high
// digit began.
void OmnarControl::SendAssignedHighDigit(int high, int n) {
    mIRAssignStep = high;
    mIRAssignTo = n;
    mAssignWindow.Open(omnar::kReplyWindowTicks);
    SetParamAndQueue(high, HighDigitValue(n));
}

bool OmnarControl::IRAssignmentAwaited() const {
    return mAssignWindow.IsOpen() && (mIRAssignStep == kHighDigitA || mIRAssignStep == kHighDigitB);
}

void OmnarControl::OnAssignmentStep() {
    // A '_' past the deadline, or one nothing asked for, sends nothing.
    if (!mAssignWindow.Take() || (mIRAssignStep != kHighDigitA && mIRAssignStep != kHighDigitB))
        return;
    const bool slotA = mIRAssignStep == kHighDigitA;
    const int n = mIRAssignTo;
    mIRAssignStep += 1;
    (slotA ? mUserIRNumberA : mUserIRNumberB) = n;
    // The pedal took the high digit, whatever the panel was put back to.
    if (ParamInt(mIRAssignStep - 1) != HighDigit(n))
        ShowUnsent(mIRAssignStep - 1, HighDigitValue(n));
    // The imported preset's write waiting for this answer carries the low
    // digit: the pedal hears one message at a time, and a refusal answers it.
    if (mImportWriteHeld && mPanelBeforeImport) {
        ShowUnsent(mIRAssignStep, (n & 0x7F) / 127.0);
        mPanelBeforeImport->owedLowDigits[slotA ? 0 : 1] = n & 0x7F;
    } else {
        SetParamAndQueue(mIRAssignStep, (n & 0x7F) / 127.0);
    }
    ShowPlayedIRRow(slotA);
    if (const int waiting = std::exchange(mIRAssignWaiting, 0)) {
        mIRAssignFrom = mIRAssignWaitingFrom;
        mIRAssignPedalFrom = PedalsUserIR(waiting == kHighDigitA, mIRAssignWaitingFrom);
        SendAssignedHighDigit(waiting, mIRAssignWaitingTo);
    }
    SendHeldImportWrite();
}

// No '_' came: the pedal kept its low digit, and so the IR it played unless it
// took the new high digit unanswered; that one goes back when it differs. An
// upload going with the choice ends, and the slot shows the IR it played.
void OmnarControl::OnAssignmentUnanswered() {
    if (mIRAssignStep != kHighDigitA && mIRAssignStep != kHighDigitB)
        return;
    // Put back while the pedal still counts as connected: the high digit
    // sent goes back before any deadline loses it.
    PutBackIRAssignment();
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
    // An imported preset's write that waited goes with the slot put back.
    SendHeldImportWrite();
}

void OmnarControl::PutBackIRAssignment() {
    const int high = std::exchange(mIRAssignStep, 0);
    mAssignWindow.Close();
    // A slot waiting for this one was never sent: it stays on the IR it played.
    if (const int waiting = std::exchange(mIRAssignWaiting, 0)) {
        const bool waitingA = waiting == kHighDigitA;
        (waitingA ? mUserIRNumberA : mUserIRNumberB) = mIRAssignWaitingFrom;
        if (ParamInt(waitingA ? kIROnA : kIROnB) > 0)
            ShowUserIROfSlot(waitingA);
    }
    const int from = mIRAssignFrom;
    const int pedalFrom = mIRAssignPedalFrom;
    if ((high != kHighDigitA && high != kHighDigitB) || from < 0 || pedalFrom < 0)
        return;
    const bool slotA = high == kHighDigitA;
    const bool pedalMoved = HighDigit(mIRAssignTo) != HighDigit(pedalFrom);
    if (mPanelBeforeImport && !mPanelBeforeImport->wholeSent) {
        // The pedal goes back to its own high digit, the panel to the file's.
        (slotA ? mUserIRNumberA : mUserIRNumberB) = from;
        if (pedalMoved && mConnected)
            SendParamMessage(mDeviceParamIds[std::size_t(high)], HighDigit(pedalFrom));
        if (ParamInt(high) != HighDigit(from))
            ShowUnsent(high, HighDigitValue(from));
    } else {
        // The panel shows the edit buffer again, or always did.
        (slotA ? mUserIRNumberA : mUserIRNumberB) = pedalFrom;
        if (pedalMoved || ParamInt(high) != HighDigit(pedalFrom))
            SetParamAndQueue(high, HighDigitValue(pedalFrom));
    }
    // A slot switched to its factory IR meanwhile keeps that one's name.
    if (ParamInt(slotA ? kIROnA : kIROnB) > 0)
        ShowUserIROfSlot(slotA);
}

int OmnarControl::PedalsUserIR(bool slotA, int shown) const {
    if (!mPanelBeforeImport || mPanelBeforeImport->wholeSent)
        return shown;
    const auto& values = mPanelBeforeImport->values;
    const int high = slotA ? kHighDigitA : kHighDigitB;
    return values[std::size_t(high)] * 128 + values[std::size_t(high) + 1];
}

// The panel follows without a message: the pedal already holds the value, or
// must not take it.
void OmnarControl::ShowUnsent(int index, double value) {
    const bool applying = std::exchange(mApplyingValues, true);
    SetParamAndQueue(index, value);
    mApplyingValues = applying;
}
