#include "controls/ITextControl.h"
#include "device/OmnarControl.h"
#include "toolkit/ICanvas.h"

#include <cstdio>
#include <utility>

namespace {

constexpr int kProgressTitle = 56;

constexpr const char* kDeviceGroups[] = {"bcontrols",     "bcontrolsa",    "bcontrolsb",
                                         "prebcontrolsa", "prebcontrolsb", "postbcontrolsa",
                                         "postbcontrolsb"};

} // namespace

void OmnarControl::Await(Awaited reply) {
    mAwaited = reply;
    mAwaitTicks = 0;
}

void OmnarControl::LoseDevice() {
    // An IR assignment whose high digit went is put back while that can
    // still be sent: a pedal that is still there plays the IR it played.
    PutBackIRAssignment();
    const bool backup = mBackupActive;
    const bool syncing = mSlotSyncActive;
    // A firmware image cut short, or one whose verdict can no longer come,
    // did not update the pedal; the page must not stand at its last figure.
    const bool firmware = FirmwareUnderWay();
    // The user chose it and waits: it ends with the pedal, in words.
    const std::string cutShort = RefusalOfWaitingAction();
    if (mAwaited == Awaited::UploadResult)
        ForgetUnconfirmedIR();
    mConnected = false;
    mGate.Lost();
    mPollEnabled = true;
    Await(Awaited::None);
    // A global setting that never went is held by no pedal.
    if (mGlobalsUnsent)
        ShowPedalGlobals();
    mDumpWaitArmed = false;
    mSlotSyncActive = false;
    mSlotSyncSlot = -1;
    if (syncing)
        mApplyingValues = false;
    mRestoreActive = mRestoreReady = false;
    mStreamActive = mStreamSending = false;
    mIRUploadSending = false;
    DropStagedIR(); // the pedal never said it took it
    // A pedal found again may have been switched off: it plays its stored preset.
    mFirmwarePageOverPedal = false;
    mIRReceiveOpen = false;
    mIRDumpAsked.fill(false);
    mIRDumpRetriedSlot = mIRDumpAwaited = -1;
    mSettingsAsked.fill(false);
    mIRNamesAskedBlock = -1;
    mIRLookup = {};
    mWhoAnswers = {};
    mAnswers.Forget();
    DropHeldReplies();
    mDumpsAskedFor.fill(0);
    mBulkBeginPending = false;
    // An import's chain ends with its device; a later 'a' must not go on with it.
    EndImportChain(false);
    // A store's reply can no longer come; the next connection's sync fetches
    // whatever slot changed.
    mStoreReplyDue.fill(false);
    if (firmware)
        FinishFirmware(false);
    if (backup)
        AbortBackup("the pedal was disconnected");
    if (!cutShort.empty())
        RefuseForNoPedal(cutShort);
    ForgetLibraryRefills("the pedal was disconnected before the running transfer ended");
    ForgetPedalTables("the pedal was disconnected");
    // A sync cut short leaves the rest for the next connection; the presets
    // it found damaged are said all the same.
    SayUnreadPresets();
    if (!GetGraphics())
        return;
    ShowConnectionStatus();
    EnableDeviceGroups(false);
    ShowGroup("progresscontrols", false);
}

// Nothing collected so far is written: the bank file chosen, or the one it
// would have replaced, stays as it was. A cause named is said with that; a
// pedal that sent what it could not be asked for is a communication error.
void OmnarControl::AbortBackup(const char* why) {
    mBackupActive = mBackupReady = false;
    mBackupIRNumber = -1;
    mDumpWaitArmed = false;
    if (mAwaited == Awaited::IRDump)
        Await(Awaited::None);
    ShowGroup("progresscontrols", false);
    ShowMessage(why ? BackupNotWrittenText(why).c_str() : "Communication error!");
}

std::string OmnarControl::BackupNotWrittenText(const std::string& why) {
    return std::string(kBackupRefused) + ": " + why + ". No file was written.";
}

bool OmnarControl::FirmwareUnderWay() const {
    return mFirmwarePrepared || mFirmwareSending || mAwaited == Awaited::Loader ||
           mLoaderWitness.Asking();
}

// The device reboots either way; the poll finds it again.
void OmnarControl::FinishFirmware(bool accepted) {
    EndFirmware(accepted ? "Firmware update finished." : "Error in update!");
}

void OmnarControl::EndFirmware(const std::string& box) {
    Await(Awaited::None);
    mLoaderWitness.EndQuestion();
    mFirmwarePageOverPedal = false;
    mFirmwarePrepared = false;
    mFirmwareSending = false;
    mConnected = false;
    // The pedal restarts: it is this connection's again once it answers.
    mGate.Lost();
    mPollEnabled = true;
    if (!GetGraphics())
        return;
    RunBox(box, [this](vx::ui::EMsgBoxResult) {
        ShowGroup("firmwarecontrols", false);
        ShowGroup("fwbgcontrols", false);
        ShowGroup("fwupdatecontrols", false);
        EnableGroup("maincontrols", true);
        // The restarted pedal may have answered while the box was up:
        // its panel stays usable.
        EnableDeviceGroups(mConnected);
    });
}

void OmnarControl::ShowConnectionStatus() {
    mStatusText.clear();
    // A reconnect lets the version gate speak again.
    mGateMessageShown = false;
    ShowSearching();
}

void OmnarControl::ShowSearching() {
    if (!mLayoutBuilt || !GetGraphics())
        return;
    SetControlText(151, mStatusText.c_str());
    SetControlText(152, SearchingText());
    ShowAudioNotice(AudioNotice());
}

void OmnarControl::ShowAudioNotice(const std::string& notice) {
    mShownNotice = notice;
    SetLastStatusLine(notice);
}

void OmnarControl::SetLastStatusLine(std::string line) {
    mLastStatusLine = std::move(line);
    ShowLastStatusLine();
}

void OmnarControl::ShowLastStatusLine() {
    SetControlText(153, (mShownStall.empty() ? mLastStatusLine : mShownStall).c_str());
}

// The host's notice changes with the JACK server (gone, stalled, back, a
// device waited for), often after the pedal was found gone: the row says the
// latest while it searches. A device's lines stay above it. A server that
// stands still carries nothing to or from a found pedal either: that is said
// in any case, over the last line, until it answers.
void OmnarControl::FollowAudioNotice() {
    if (!mLayoutBuilt || !GetGraphics())
        return;
    if (std::string stall = StallNotice(); stall != mShownStall) {
        mShownStall = std::move(stall);
        ShowLastStatusLine();
    }
    if (mConnected)
        return;
    if (std::string notice = AudioNotice(); notice != mShownNotice)
        ShowAudioNotice(notice);
}

// With no MIDI port chosen there is nothing to search: say how to connect.
const char* OmnarControl::SearchingText() const {
    return HasMidiPortsChosen() ? "Connecting to the device..."
                                : "Choose the pedal's MIDI ports in File > Preferences...";
}

void OmnarControl::SetProgress(int knobTag, int textTag, double fraction, bool rounded) {
    vx::ui::ICanvas* canvas = GetGraphics();
    if (!canvas)
        return;
    if (vx::ui::IControl* knob = canvas->FindControlByTag(knobTag))
        knob->SetValue(fraction);
    char text[16];
    if (rounded)
        std::snprintf(text, sizeof text, "%.0f %%", fraction * 100.0);
    else
        std::snprintf(text, sizeof text, "%d %%", int(fraction * 100.0));
    SetControlText(textTag, text);
}

void OmnarControl::ShowGroup(const char* group, bool show) {
    if (vx::ui::ICanvas* canvas = GetGraphics())
        canvas->ForEachControlInGroup(group,
                                      [show](vx::ui::IControl* control) { control->Hide(!show); });
}

void OmnarControl::ShowProgress(const char* title) {
    SetControlText(kProgressTitle, title);
    ShowGroup("progresscontrols", true);
}

void OmnarControl::EnableGroup(const char* group, bool enable) {
    if (vx::ui::ICanvas* canvas = GetGraphics())
        canvas->ForEachControlInGroup(
            group, [enable](vx::ui::IControl* control) { control->SetDisabled(!enable); });
}

void OmnarControl::EnableDeviceGroups(bool enable) {
    for (const char* group : kDeviceGroups)
        EnableGroup(group, enable);
}

void OmnarControl::ShowMessage(const char* text) {
    RunBox(text, nullptr);
}

// A box is modal: raised inside the transfer tick it would hold that tick,
// and with it the port watch and the identity poll, until the user answers.
// Raised while an IR assignment awaits its '_', it would hold the reading of
// that '_' (a box shown from the UI tick holds it), and the pedal would play
// an IR made of two numbers for as long as the box stands.
void OmnarControl::RunBox(const std::string& text,
                          std::function<void(vx::ui::EMsgBoxResult)> then) {
    vx::ui::ICanvas* canvas = GetGraphics();
    if (!canvas)
        return;
    if (mInTransferTick || IRAssignmentAwaited()) {
        RunBoxFromMainLoop(text, std::move(then));
        return;
    }
    canvas->RunMessageBox(text.c_str(), kBoxCaption, vx::ui::EMsgBoxButtons::OK, std::move(then));
}

void OmnarControl::ShowMessageInPlaceOf(const std::string& shown, const std::string& text) {
    for (TickBox& box : mTickBoxes)
        if (!shown.empty() && box.text == shown) {
            box.text = text;
            return;
        }
    vx::ui::ICanvas* canvas = GetGraphics();
    if (!canvas)
        return;
    if (mInTransferTick || IRAssignmentAwaited()) {
        mTickBoxes.push_back({text, nullptr, shown});
        if (!mInTransferTick)
            PostTickBoxes();
        return;
    }
    if (shown.empty() || !canvas->ReplaceMessageBoxText(shown.c_str(), text.c_str()))
        canvas->RunMessageBox(text.c_str(), kBoxCaption, vx::ui::EMsgBoxButtons::OK);
}

void OmnarControl::RunBoxFromMainLoop(const std::string& text,
                                      std::function<void(vx::ui::EMsgBoxResult)> then) {
    mTickBoxes.push_back({text, std::move(then), {}});
    if (!mInTransferTick)
        PostTickBoxes();
}

// Shown from the main loop, the boxes hold neither timer.
void OmnarControl::PostTickBoxes() {
    if (mTickBoxes.empty())
        return;
    mRunOnMainLater([this, alive = std::weak_ptr<int>(mLifeToken),
                     boxes = std::exchange(mTickBoxes, {})]() mutable {
        if (alive.expired())
            return;
        // Each box runs until answered: a box standing is replaced before
        // any new one goes over it.
        if (vx::ui::ICanvas* canvas = GetGraphics())
            std::erase_if(boxes, [canvas](const TickBox& box) {
                return !box.inPlaceOf.empty() &&
                       canvas->ReplaceMessageBoxText(box.inPlaceOf.c_str(), box.text.c_str());
            });
        for (TickBox& box : boxes)
            if (vx::ui::ICanvas* canvas = GetGraphics())
                canvas->RunMessageBox(box.text.c_str(), kBoxCaption, vx::ui::EMsgBoxButtons::OK,
                                      std::move(box.then));
    });
}
