#include "controls/ITextControl.h"
#include "device/MessageBuilders.h"
#include "device/OmnarControl.h"
#include "device/PanelReach.h"
#include "device/ReplyRules.h"
#include "device/TransferMessages.h"
#include "platform/sys/Log.h"
#include "toolkit/ICanvas.h"

#include <algorithm>
#include <string>
#include <utility>

using namespace omnar::panel_reach;

namespace {

// The watchdog gives a dump request this many ticks before it asks again.
constexpr int kDumpWaitTicks = 10;
constexpr int kReplyDeadlineTicks = 30;
constexpr int kLoaderDeadlineTicks = 50;
constexpr int kPollTicks = 32;
// The MIDI ports are looked up again once a second: a port gone while open
// means the pedal was unplugged or switched off.
constexpr int kPortWatchTicks = 10;
constexpr int kStreamKnob = 78;
constexpr int kStreamText = 77;
constexpr int kFirmwareKnob = 150;
constexpr int kFirmwareText = 149;
constexpr uint8_t kFreeRunningPart = 0x78; // 'x': middle IR parts need no acknowledgement

std::span<const uint8_t> Slice(const std::vector<uint8_t>& buffer, int at, int count) {
    return {buffer.data() + at, std::size_t(std::max(count, 0))};
}

} // namespace

void OmnarControl::OnZMK3Timer(vx::Timer& timer) {
    mTickIntervals = int(std::min<uint32_t>(timer.IntervalsElapsed(), kPollTicks + 1));
    mInTransferTick = true;
    RunTransferTick();
    mInTransferTick = false;
    PostTickBoxes();
}

// The 100 ms tick: completions first, then at most one transfer message.
void OmnarControl::RunTransferTick() {
    // A ParamChange held back by the chorus rule stays held for one tick
    // only, then goes with its latest value.
    mSuppressParamSend = false;
    SendHeldParams();
    RunPortWatch();
    FollowAudioNotice();
    // Replies are read on the UI tick, which a box shown from it holds up
    // while this tick goes on: a reply waiting behind a box is not late, so
    // no deadline counts and the poll waits while the box stands. Nor is one
    // late while the MIDI server stands still: none can come then (a slow
    // graph may stand so for minutes), and the poll goes on asking.
    const bool repliesRead = std::exchange(mRepliesRead, false);
    if (repliesRead && StallNotice().empty()) {
        RunDumpWatchdog();
        RunDeadline();
        RunWhoAnswers();
        RunIRLookupDeadline();
        if (mAssignWindow.Tick())
            OnAssignmentUnanswered();
        // An imported preset's write unrefused in its window was taken.
        if (mRefusalWindow.Tick() && mImportWriteOpen)
            EndImportChain(true);
        if (mWriteWindow.Tick() && mUnconfirmedWrite)
            ShowMessage(
                (std::string("The pedal did not confirm ") + mUnconfirmedWrite + ".").c_str());
    }
    // Kept in time, stall or none: an answer repeated minutes later is no
    // second pedal's, and who answers is asked during a stall as ever.
    if (repliesRead) {
        mAnswers.Tick(mTickIntervals);
        RunHeldReplies();
    }
    RunCompletions();
    RunImportAfterFetch();
    if (RunFirmwareStep() || RunStreamStep() || RunRestoreStep() || RunBackupStep() ||
        RunSlotSyncStep() || RunIRUploadStep())
        return;
    RunLibraryRefills();
    if (!mConnected && repliesRead)
        RunPoll();
}

void OmnarControl::RunDumpWatchdog() {
    if (!mDumpWaitArmed || mDumpWaitTicks++ < kDumpWaitTicks)
        return;
    if (mDumpRetries < kMaxRetries) {
        const int retries = mDumpRetries + 1;
        SendPresetDumpRequest(mDumpRequestSlot);
        mDumpRetries = retries;
        return;
    }
    mDumpWaitArmed = false;
    ShowGroup("progresscontrols", false);
    if (mConnected)
        LoseDevice();
}

void OmnarControl::RunDeadline() {
    if (mAwaited == Awaited::None)
        return;
    const int limit = mAwaited == Awaited::Loader ? kLoaderDeadlineTicks : kReplyDeadlineTicks;
    if (++mAwaitTicks < limit)
        return;
    MissAwaitedReply();
}

void OmnarControl::MissAwaitedReply() {
    const Awaited missed = mAwaited;
    Await(Awaited::None);
    if (missed == Awaited::UploadResult)
        ForgetUnconfirmedIR();
    if (missed == Awaited::Loader || missed == Awaited::LoaderReady) {
        FinishFirmware(false);
        return;
    }
    // A dump the pedal did not send is no lost pedal: the pedal is asked who
    // it is, as the poll asks it, and only no answer to that loses it.
    if (missed == Awaited::IRDump && !mBackupActive && mConnected) {
        SendIdentityRequest();
        Await(Awaited::Identity);
        return;
    }
    if (missed == Awaited::UploadReady || missed == Awaited::UploadResult ||
        missed == Awaited::RestoreAck)
        ShowMessage("Communication error!");
    if (missed == Awaited::WhoAnswers && mWhoAnswers.loaderMayAnswer) {
        GoOnOnceAnswered();
        return;
    }
    if (missed == Awaited::WhoAnswers)
        ShowMessage((mWhoAnswers.refused + ": the pedal did not say who it is.").c_str());
    // A pedal that comes back must not stay in bulk mode.
    if (missed == Awaited::RestoreAck && (mRestoreActive || mStreamActive))
        SendBulkMode(0);
    LoseDevice();
}

void OmnarControl::RunCompletions() {
    if (mDeviceWriteDone) {
        mDeviceWriteDone = false;
        // A refill asks for the settings at its end.
        const bool refill = ResetConfirmed();
        if (GetGraphics()) {
            ShowMessage("Finished successfully!");
            if (!refill)
                SendSettingsRequest(omnar::kSettingsGlobals);
        }
    } else if (mRestoreDone) {
        mRestoreDone = false;
        if (GetGraphics()) {
            ShowGroup("progresscontrols", false);
            ShowMessage("Finished successfully!");
            ClearLocalLibrary();
            RefreshPresetList();
            mConnected = false;
            mGate.Lost();
            mPollEnabled = true;
        }
    }
    if (mIRPreviewPending) {
        mIRPreviewPending = false;
        const int n = mUserIRFocusA ? mUserIRNumberA : (mUserIRFocusB ? mUserIRNumberB : -1);
        if (n >= 0 && !UploadingIR(n))
            SendIRDumpRequest(n);
    }
}

// A part leaves a tick once the one before has left the output; the
// loader's verdict ends it.
bool OmnarControl::RunFirmwareStep() {
    if (RunLoaderQuestion())
        return true;
    if (!mFirmwareSending)
        return false;
    const int part = omnar::kFirmwarePartBytes;
    if (mTransferSize <= 0 || mTransferSize > int(mTransferBuffer.size())) {
        mFirmwareSending = false;
        FinishFirmware(false);
        return true;
    }
    // A part the port did not take ends the update: the loader never gets
    // the image whole.
    const auto cut = [this] {
        FinishFirmware(false);
        return true;
    };
    // A part the output has not handed over holds the next one and the
    // figure: a server waiting on a pedal's client that died takes nothing
    // until it drops it, and the port watch then ends the update.
    if (mTransferPos > 0 && !MidiOutputPassed(mFirmwarePartMark)) {
        if (++mFirmwarePartWait >= kLoaderDeadlineTicks)
            return cut();
        return true;
    }
    // The harness reads the figure from here.
    const auto traceFigure = [this] {
        sys::HarnessTrace("firmware: " + ControlText(kFirmwareText));
    };
    if (mTransferPos > 0) {
        SetProgress(kFirmwareKnob, kFirmwareText, double(mTransferPos) / mTransferSize);
        traceFigure();
    }
    mFirmwarePartWait = 0;
    if (mTransferPos == 0) {
        const int first = std::min(part, mTransferSize);
        if (!Send(omnar::BuildFirmwareStart(mTransferSize, Slice(mTransferBuffer, 0, first)), true))
            return cut();
        mTransferPos = first;
        mTransferRemaining = mTransferSize - first;
    } else if (mTransferRemaining > part) {
        if (!Send(omnar::BuildFirmwareChunk(Slice(mTransferBuffer, mTransferPos, part)), true))
            return cut();
        mTransferPos += part;
        mTransferRemaining = mTransferSize - mTransferPos;
    } else {
        // The last part puts "100 %" up: a pedal gone since the port watch's
        // last look must not be shown as updated.
        if (RefindMidiPorts()) {
            LoseDevice();
            return true;
        }
        const int last =
            std::clamp(mTransferRemaining, 0, int(mTransferBuffer.size()) - mTransferPos);
        if (!Send(omnar::BuildFirmwareChunkLast(
                      Slice(mTransferBuffer, mTransferPos, last),
                      {uint8_t(mTransferCheckHi & 0x7F), uint8_t(mTransferCheckLo & 0x7F)}),
                  true))
            return cut();
        mTransferPos += last;
        mFirmwareSending = false;
        SetControlText(kFirmwareText, "100 %");
        traceFigure();
        Await(Awaited::Loader);
        return true;
    }
    mFirmwarePartMark = MidiOutputMark();
    return true;
}

bool OmnarControl::RunStreamStep() {
    if (!mStreamSending)
        return false;
    // Armed: its acknowledgements now belong to it.
    mStreamActive = true;
    if (mBulkBeginPending) {
        mBulkBeginPending = false;
        SendBulkMode(1);
        return true;
    }
    mStreamSending = false;
    const auto message = mStreamIndex < mStreamCount
                             ? omnar::NthStoredMessage(mStreamBuffer, mStreamIndex)
                             : std::nullopt;
    if (!message) {
        mStreamActive = false;
        return true;
    }
    // A refused write went nowhere: the stream ends there, said where.
    if (std::string why; !SendTransferWrite(*message, why)) {
        StopWriteTransfer(why);
        return true;
    }
    SetProgress(kStreamKnob, kStreamText, double(mStreamIndex + 1) / mStreamCount);
    if ((*message)[5] == kFreeRunningPart) {
        ++mStreamIndex;
        mStreamSending = true;
    } else {
        Await(Awaited::RestoreAck);
    }
    return true;
}

// A restore waiting for its device lets the tick go on to the poll.
bool OmnarControl::RunRestoreStep() {
    if (!mRestoreActive || !mConnected)
        return false;
    if (!mRestoreReady)
        return true;
    if (mBulkBeginPending) {
        mBulkBeginPending = false;
        SendBulkMode(1);
        return true;
    }
    mRestoreReady = false;
    const std::span<const uint8_t> bank(mBankBuffer.data(), std::size_t(mBankLength));
    const auto stored =
        mRestoreIndex < mRestoreCount ? omnar::NthStoredMessage(bank, mRestoreIndex) : std::nullopt;
    if (!stored) {
        mRestoreActive = false;
        ShowGroup("progresscontrols", false);
        return true;
    }
    const std::vector<uint8_t> write = omnar::RestoreWrite(*stored, mIRChecksumRunning);
    if (std::string why; !SendTransferWrite(write, why)) {
        StopWriteTransfer(why);
        return true;
    }
    SetProgress(kProgressKnob, kProgressText, double(mRestoreIndex + 1) / mRestoreCount);
    if (write[5] == kFreeRunningPart) {
        ++mRestoreIndex;
        mRestoreReady = true;
    } else {
        Await(Awaited::RestoreAck);
    }
    return true;
}

bool OmnarControl::RunBackupStep() {
    if (!mBackupActive)
        return false;
    // Armed with no pedal connected (two known, or none): said as an action
    // refused before it began is.
    if (!mConnected) {
        AbortBackup(NoPedalWords());
        return true;
    }
    if (!mBackupReady)
        return true;
    if (mBackupPresetIndex <= 127) {
        mBackupItemStart = mBankLength;
        mBackupRetries = 0;
        SendPresetDumpRequest(mBackupPresetIndex++);
        mBackupReady = false;
        return true;
    }
    if (mBackupIRIndex >= kUserIRCount) {
        mBackupActive = false;
        mBackupReady = false;
        ShowGroup("progresscontrols", false);
        FinishBankBackup();
        return true;
    }
    RequestNextBackupIR();
    return true;
}

void OmnarControl::RequestNextBackupIR() {
    int n = mBackupIRIndex;
    while (n < kUserIRCount && !mBackupIRWanted[std::size_t(n)])
        ++n;
    mBackupIRIndex = std::min(n + 1, kUserIRCount);
    if (n >= kUserIRCount)
        return;
    mBackupIRWanted[std::size_t(n)] = false;
    mBackupIRNumber = n;
    mBackupItemStart = mBankLength;
    mBackupRetries = 0;
    mBackupReady = false;
    SendIRDumpRequest(n);
    Await(Awaited::IRDump);
}

bool OmnarControl::RunSlotSyncStep() {
    if (!mConnected || !mSlotSyncActive || mSlotSyncSlot != -1)
        return false;
    if (mBulkBeginPending) {
        mBulkBeginPending = false;
        SendBulkMode(1);
        return true;
    }
    mSlotSyncDone = 0;
    mSlotSyncTotal = int32_t(std::count(mSlotChanged.begin(), mSlotChanged.end(), true));
    const auto first = std::find(mSlotChanged.begin(), mSlotChanged.end(), true);
    if (first == mSlotChanged.end()) {
        mSlotSyncActive = false;
        return true;
    }
    mSlotSyncSlot = int32_t(first - mSlotChanged.begin());
    mSlotSyncRetries = 0;
    SendPresetDumpRequest(mSlotSyncSlot);
    SetProgress(kProgressKnob, kProgressText, 0.0);
    ShowProgress("Loading Presets...");
    return true;
}

// First part, a wait for the device's 'c', the middle parts one a tick, the
// last part, and a wait for 'a' or 'b'.
bool OmnarControl::RunIRUploadStep() {
    if (!mConnected || !mIRUploadSending)
        return false;
    const int part = omnar::kIRPartBytes;
    if (mTransferSize <= part || mTransferSize > int(mTransferBuffer.size())) {
        mIRUploadSending = false;
        return true;
    }
    if (mTransferPos == 0) {
        // An IR assignment's '_' comes first, and its low digit goes: the
        // pedal takes one exchange at a time.
        if (IRAssignmentAwaited())
            return true;
        // The number the image was staged for: a row clicked in the IR list
        // meanwhile moves mIRUploadSlot, the list's highlight.
        Send(omnar::BuildIRDumpFirst(mStagedIRNumber, mTransferSize,
                                     Slice(mTransferBuffer, 0, part)),
             true);
        mTransferPos = part;
        mTransferRemaining = mTransferSize - part;
        mIRUploadSending = false;
        Await(Awaited::UploadReady);
        SetProgress(kProgressKnob, kProgressText, double(mTransferPos) / mTransferSize);
        ShowProgress("Sending IR...");
    } else if (mTransferRemaining > part) {
        Send(omnar::BuildIRDumpMiddle(Slice(mTransferBuffer, mTransferPos, part)), true);
        mTransferPos += part;
        mTransferRemaining = mTransferSize - mTransferPos;
        SetProgress(kProgressKnob, kProgressText, double(mTransferPos) / mTransferSize);
    } else {
        const int last =
            std::clamp(mTransferRemaining, 0, int(mTransferBuffer.size()) - mTransferPos);
        Send(omnar::BuildIRDumpLast(
                 Slice(mTransferBuffer, mTransferPos, last),
                 {uint8_t(mTransferCheckHi & 0x7F), uint8_t(mTransferCheckLo & 0x7F)}),
             true);
        mTransferPos += last;
        mIRUploadSending = false;
        Await(Awaited::UploadResult);
        SetProgress(kProgressKnob, kProgressText, 0.0);
        ShowGroup("progresscontrols", false);
    }
    return true;
}

void OmnarControl::RunPoll() {
    if (!mPollEnabled) {
        mPollTicks = 0;
        return;
    }
    // A request with a port not yet joined (a server's return opens them one
    // by one) is lost with its answer: the poll waits for both, and asks at
    // once when it waited a period for them.
    // The period is kept in time: ticks a held-up main loop never ran count
    // too (the port watch can wait a second on a JACK server).
    const bool joined = MidiPortsJoined();
    mPollTicks += mTickIntervals;
    if (mPollTicks <= kPollTicks && !(joined && mPollWaitedForPorts))
        return;
    mPollTicks = 0;
    // Nobody answered the last request: a device refused by the version
    // gate is gone, so its texts go too, and a pedal that comes back may
    // have been switched off, losing the edits the panel kept for it.
    if (!mIdentityAnswered) {
        ShowSearching();
        mKeepPanelEdits = false;
    }
    mPollWaitedForPorts = !joined;
    if (!joined)
        return;
    mIdentityAnswered = false;
    SendIdentityRequest();
}

void OmnarControl::RunPortWatch() {
    // A firmware send awaits no answer: only the port watch can stop it, so
    // it looks each tick while the parts go.
    if (++mPortWatchTicks < kPortWatchTicks && !mFirmwareSending)
        return;
    mPortWatchTicks = 0;
    if (!RefindMidiPorts()) {
        // The pedal may have missed what was sent while the server stood
        // still, or been switched off: asked who it is, only no answer loses it.
        if (MidiResumed() && mConnected && mAwaited == Awaited::None) {
            SendIdentityRequest();
            Await(Awaited::Identity);
        }
        return;
    }
    if (!mConnected)
        return;
    // An upload or restore cut short is told as its deadline would tell it;
    // a backup tells it itself.
    if (IRUploadUnderWay() || mRestoreActive || mStreamActive)
        ShowMessage("Communication error!");
    LoseDevice();
}
