#include "controls/ITextControl.h"
#include "device/DeviceMessage.h"
#include "device/IRRowText.h"
#include "device/IRSlotImage.h"
#include "device/MessageBuilders.h"
#include "device/NameText.h"
#include "device/OmnarControl.h"
#include "device/PanelReach.h"
#include "device/ReplyRules.h"
#include "device/SlotFileName.h"
#include "device/TransferStop.h"
#include "platform/sys/Folders.h"
#include "platform/sys/Log.h"
#include "toolkit/ICanvas.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <tuple>
#include <utility>
#include <vector>

using namespace omnar::panel_reach;

namespace {

constexpr int kKnobBankTags[] = {64, 103};
constexpr int kPresetNameReplyTag = 104;
constexpr int kDeviceTag = 151;
constexpr int kVersionTag = 152;
constexpr int kScrollParam = 79;
constexpr int kScrollRows = 109;
constexpr int kKnobBankIndex = 0x4D;
constexpr int kStoreDeviceId = 18;
constexpr int kKnobBankDeviceId = 19;
constexpr int kPresetValuesAt = 42;
constexpr int kNameAt = 10;
constexpr int kPageDrive = 13;
constexpr int kPageMidFilter = 11;
constexpr int kPagePunchFilter = 8;
const vx::ui::IColor kRowSelected(255, 100, 255, 255);
const vx::ui::IColor kRowNormal(150, 100, 255, 255);

std::string Formatted(const char* format, int value) {
    char text[48];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

} // namespace

void OmnarControl::ProcessSysEx(const vx::ISysEx& sysex) {
    if (!sysex.data || sysex.size <= 0)
        return;
    const std::vector<uint8_t> copy(sysex.data, sysex.data + sysex.size);
    for (const std::span<const uint8_t> m : omnar::SplitAtSysExStarts(copy))
        ProcessReply(m);
}

void OmnarControl::ProcessReply(std::span<const uint8_t> m) {
    if (!omnar::IsLegalReply(m) || TakeLoaderQuestionAnswer(m) || KeptWhileAskingWhoAnswers(m))
        return;
    if (m[4] == omnar::kLoaderGroup) {
        OnLoaderReply(m[5]);
        return;
    }
    switch (m[5]) {
    case 0x41:
    case 0x52:
    case 0x6B:
        OnDumpReply(m);
        break;
    case 0x60:
    case 0x65:
    case 0x66:
        OnIRPart(m);
        break;
    case 0x7B:
        if (m[6] == omnar::kEditorVersionByte && !mFirmwareSending)
            SetControlText(
                kPresetNameReplyTag,
                omnar::ShownName(omnar::TrimReceivedName(m.subspan(7, omnar::kTextFieldSize)))
                    .c_str());
        break;
    default:
        OnShortReply(m);
    }
}

void OmnarControl::OnDumpReply(std::span<const uint8_t> m) {
    switch (m[5]) {
    case 0x41:
        if (!mConnected ||
            SecondPedalAnswered(omnar::AnswerWatch::PresetDump, m[7], TakeAskedDump(m[7]), m))
            return;
        StoreStoredSlot(m);
        if (mSlotSyncActive)
            OnSlotSyncDump(m);
        else if (mBackupActive)
            OnBackupDump(m);
        else
            OnCurrentPresetDump(m);
        break;
    case 0x52:
        OnSettingsReply(m);
        break;
    default:
        OnIRNamesReply(m);
    }
}

// The pedal's checksum is recorded, and the slot counted as held, only once
// its file is written whole; a failed write is said once and stays flagged.
OmnarControl::SlotWrite OmnarControl::StoreSlotFile(int slot, std::span<const uint8_t> m) {
    const std::string path = sys::PresetsFolder() + omnar::SlotFileName(slot);
    bool entryRefused = false;
    const int error = WriteLibraryFile(path, m.subspan(8, omnar::kDumpDataSize), &entryRefused);
    if (error != 0 && entryRefused) {
        ReportRefusedEntry(path, error);
        return SlotWrite::EntryRefused;
    }
    if (error != 0) {
        // A sync stops here; nothing retries it before the next connection.
        ReportWriteFailure(path, error,
                           mSlotSyncActive ? "\nRECONNECT or restart to fetch the rest." : "");
        return SlotWrite::FolderRefused;
    }
    mPresetChecksums[std::size_t(slot)] = {m[264], m[265]};
    mSlotChanged[std::size_t(slot)] = false;
    return SlotWrite::Stored;
}

// A store's reply reaches the library whatever else runs when it comes: the
// blink that stood for the store may have ended, and a sync or backup takes
// the dump too.
void OmnarControl::StoreStoredSlot(std::span<const uint8_t> m) {
    const std::size_t slot = m[7];
    if (slot >= mStoreReplyDue.size() || !mStoreReplyDue[slot] || !omnar::DumpChecksumOk(m))
        return;
    mStoreReplyDue[slot] = false;
    if (StoreSlotFile(int(slot), m) == SlotWrite::Stored)
        SetPresetRow(int(slot),
                     omnar::ReceivedPresetName(m.subspan(kNameAt, omnar::kTextFieldSize)).c_str());
}

// Only the awaited slot moves the sync on; a slot that keeps failing its
// check is skipped after a few tries and stays flagged for the next report.
// A damaged dump is an answer, so the pedal is not lost for it: the library
// keeps the slot's file as it was, and the exchange's end names the preset.
void OmnarControl::OnSlotSyncDump(std::span<const uint8_t> m) {
    const int slot = m[7];
    if (slot != mSlotSyncSlot)
        return;
    mDumpWaitArmed = false;
    mApplyingValues = true;
    if (!omnar::DumpChecksumOk(m)) {
        if (mSlotSyncRetries < kMaxRetries) {
            ++mSlotSyncRetries;
            SendPresetDumpRequest(slot);
            return;
        }
        std::error_code ignored;
        mUnreadPresets.Add(slot, std::filesystem::is_regular_file(
                                     sys::PresetsFolder() + omnar::SlotFileName(slot), ignored));
    } else if (const SlotWrite written = StoreSlotFile(slot, m);
               written == SlotWrite::FolderRefused) {
        // The library cannot take more: the rest stays flagged for the next sync.
        FinishSlotSync(false);
        return;
    } else if (written == SlotWrite::Stored) {
        SetPresetRow(slot,
                     omnar::ReceivedPresetName(m.subspan(kNameAt, omnar::kTextFieldSize)).c_str());
        if (vx::ui::ITextControl* row = mPresetRows[std::size_t(slot)]) {
            if (slot == mPresetNumber)
                row->SetTextColor(kRowSelected);
            if (!row->IsHidden())
                row->Hide(false);
        }
    }
    mSlotSyncRetries = 0;
    int next = slot + 1;
    while (next < kSlotCount && !mSlotChanged[std::size_t(next)])
        ++next;
    if (next < kSlotCount) {
        mSlotSyncSlot = next;
        ++mSlotSyncDone;
        if (mSlotSyncTotal > 0)
            SetProgress(kProgressKnob, kProgressText, double(mSlotSyncDone) / mSlotSyncTotal);
        SendPresetDumpRequest(next);
        return;
    }
    FinishSlotSync(true);
}

// Said from the main loop: shown from the tick that reads the replies, the
// box would hold the pedal's current preset, asked for just before, off the
// panel until it is answered.
void OmnarControl::SayUnreadPresets() {
    if (mUnreadPresets.Empty())
        return;
    RunBoxFromMainLoop(mUnreadPresets.Take(ParamInt(kPatchOffsetParam) != 0 ? 1 : 0), nullptr);
}

// The connection goes on with the settings either way.
void OmnarControl::FinishSlotSync(bool whole) {
    mSlotSyncActive = false;
    mApplyingValues = false;
    if (whole)
        SetProgress(kProgressKnob, kProgressText, 1.0);
    ShowGroup("progresscontrols", false);
    WantConnectionPreset();
    SendSettingsRequest(omnar::kSettingsGlobals);
    Await(Awaited::Connect);
}

void OmnarControl::WantConnectionPreset() {
    mPresetFetchWanted = !std::exchange(mKeepPanelEdits, false);
}

void OmnarControl::OnBackupDump(std::span<const uint8_t> m) {
    const int awaited = mBackupPresetIndex - 1;
    if (mBackupReady || m[7] != awaited)
        return;
    mDumpWaitArmed = false;
    if (!omnar::DumpChecksumOk(m)) {
        if (mBackupRetries++ < kMaxRetries)
            SendPresetDumpRequest(awaited);
        else
            AbortBackup();
        return;
    }
    if (mBankLength + omnar::kDumpSize > kBankBufferSize) {
        AbortBackup();
        return;
    }
    for (const int n : omnar::UserIRsOfPresetDump(m))
        mBackupIRWanted[std::size_t(n)] = true;
    std::copy(m.begin(), m.end(), mBankBuffer.begin() + mBankLength);
    mBankLength += omnar::kDumpSize;
    SetProgress(kProgressKnob, kProgressText, double(mBackupPresetIndex) / kSlotCount);
    ShowProgress("Backing Up...");
    mBackupReady = true;
}

void OmnarControl::OnCurrentPresetDump(std::span<const uint8_t> m) {
    mDumpWaitArmed = false;
    const int slot = m[7];
    const std::string number = Formatted("%02d", ParamInt(kPatchOffsetParam) + slot);
    mPresetNumber = slot;
    if (mHighlightedRow != slot) {
        if (vx::ui::ITextControl* old = mPresetRows[std::size_t(mHighlightedRow)]) {
            old->SetTextColor(kRowNormal);
            old->Hide(false);
        }
        if (vx::ui::ITextControl* row = mPresetRows[std::size_t(slot)]) {
            row->SetTextColor(kRowSelected);
            row->Hide(false);
        }
        mHighlightedRow = slot;
        const double scroll =
            double(kScrollRows - std::min(slot, kScrollRows)) / GetParam(kScrollParam)->Max();
        SetParamFromNormalised(kScrollParam, scroll);
        QueueParamValueForUI(kScrollParam, scroll, true);
    }
    if (!omnar::DumpChecksumOk(m))
        return;
    ApplyReceivedPreset(m);
    LetKeptPanelGo();
    // The harness cannot tell from the pedal's reply alone when the panel
    // takes edits for the pedal again: until here they are the panel's only.
    sys::HarnessTrace("preset shown: " + number);
    if (auto* display = GetGraphics() ? dynamic_cast<vx::ui::ITextControl*>(
                                            GetGraphics()->FindControlByTag(kPresetNumberTag))
                                      : nullptr) {
        display->SetTextColor(kPresetUnchangedColour);
        display->Hide(false);
        display->SetString(number.c_str());
    }
    if (mStorePending) {
        mStorePending = false;
        mBlinkStopArmed = false;
    }
    // Fetch the IRs the preset plays that the library lacks; B follows A's dump.
    const bool askedA = ParamInt(kIROnA) > 0 && FetchMissingIR(mUserIRNumberA);
    if (!askedA && ParamInt(kIROnB) > 0)
        FetchMissingIR(mUserIRNumberB);
}

void OmnarControl::ApplyReceivedPreset(std::span<const uint8_t> m) {
    mApplyingValues = true;
    std::array<int, omnar::kPresetValueCount> values{};
    for (int i = 0; i < omnar::kPresetValueCount; ++i) {
        values[std::size_t(i)] = m[std::size_t(kPresetValuesAt + i)];
        ApplyByte(i, values[std::size_t(i)], false);
        mStoredPresetValues[std::size_t(i)] = values[std::size_t(i)];
    }
    mUserIRNumberA = values[53] * 128 + values[54];
    mUserIRNumberB = values[55] * 128 + values[56];
    mUserIRFocusA = mUserIRFocusB = false;
    mPresetEdited = false;
    if (GetGraphics()) {
        const int amp = omnar::DetectAmpMode(values, mAmpModeDefaults);
        SelectAmpMode(amp);
        if (mCurrentPage == kPageMidFilter || mCurrentPage == kPagePunchFilter) {
            if (amp == 1 || amp == 2 || amp >= 10) {
                ShowFilterPunch();
                UpdatePunchFilterReadout();
            } else {
                ShowFilterMid();
                UpdateMidFilterReadout();
            }
        }
        SelectReverbMode(omnar::DetectReverbMode(values, mReverbModeDefaults));
        if (mCurrentPage == kPageDrive)
            ShowDrive();
        mPresetNameField = omnar::ReceivedPresetName(m.subspan(kNameAt, omnar::kTextFieldSize));
        const std::string name = omnar::ShownName(mPresetNameField);
        SetControlText(kPresetNameTag, name.c_str());
        char row[64];
        std::snprintf(row, sizeof row, " %02d %s", ParamInt(kPatchOffsetParam) + mPresetNumber,
                      name.c_str());
        row[40] = 0;
        if (vx::ui::ITextControl* control = mPresetRows[std::size_t(mPresetNumber)])
            control->SetString(row);
    }
    for (const auto& [on, at, tag, factory] :
         {std::tuple{kIROnA, 200, kIRNameATag, 7}, std::tuple{kIROnB, 232, kIRNameBTag, 8}}) {
        const int n = on == kIROnA ? mUserIRNumberA : mUserIRNumberB;
        PresetIRField& field = mPresetIRFields[on == kIROnA ? 0 : 1];
        field = {mDeviceValues[std::size_t(on)] < 1 ? -1 : n,
                 omnar::NameFieldText(m.subspan(std::size_t(at), omnar::kTextFieldSize))};
        if (field.number < 0) {
            SetControlText(tag, mFactoryIRNames[std::size_t(factory)].c_str());
            continue;
        }
        NameSlotRow(on == kIROnA, SlotIRName(n, field.name));
    }
    if (mDeviceValues[kIROnA] > 0 || mDeviceValues[kIROnB] > 0)
        SelectIRSlot(ParamInt(kIRSelectorParam));
    ApplyDeviceValue(kKnobBankIndex, values[60] != 0 || values[65] != 0 ? 1 : 0);
    mApplyingValues = false;
}

void OmnarControl::OnSettingsReply(std::span<const uint8_t> m) {
    if (!mConnected) {
        OnIdentityReply(m);
        return;
    }
    if (!omnar::DumpChecksumOk(m))
        return;
    // The pedal sends its settings unasked after a change on its own
    // controls: the values are taken, so that the next write carries them, but
    // only an answer goes on with the exchange that asked for it.
    const bool asked = TakeAskedSettings(m[7]);
    if (m[7] < mSettingsAsked.size() &&
        SecondPedalAnswered(omnar::AnswerWatch::Settings, m[7], asked, m))
        return;
    switch (m[7]) {
    case 0: {
        mPedalGlobals.emplace(m.begin(), m.end());
        const bool applying = std::exchange(mApplyingValues, true);
        ApplyPedalGlobals(m);
        mApplyingValues = applying;
        if (!asked)
            break;
        const bool connecting = mAwaited == Awaited::Connect;
        if (connecting)
            Await(Awaited::None);
        SendBulkMode(0);
        // The reply carries the stored slot, not the edit buffer: asked for
        // after every report, it would take back the panel's unsaved edits,
        // which the pedal still plays.
        if (mPresetFetchWanted) {
            mPresetFetchWanted = false;
            SendPresetDumpRequest(m[8]);
        }
        if (connecting && mIRNamesDueBlock >= 0)
            SendIRNamesRequest(std::exchange(mIRNamesDueBlock, -1));
        if (connecting)
            ReadOpenMidiPageAgain();
        // Said once the pedal's numbering (its patch offset) is known.
        if (connecting)
            SayUnreadPresets();
        break;
    }
    case 1:
        TakeCCSettings(m);
        break;
    case 2:
        TakeProgramMap(m);
        break;
    case 3: {
        // Taken as the answer to the editor's request only: acted on
        // otherwise, it would fetch the stored preset over the panel's
        // edits or start a sync over one under way.
        if (SecondPedalAnswered(omnar::AnswerWatch::Settings, 3, mAwaited == Awaited::Checksums,
                                m) ||
            mAwaited != Awaited::Checksums)
            break;
        bool changed = false;
        for (int s = 0; s < kSlotCount; ++s) {
            const auto& pair = mPresetChecksums[std::size_t(s)];
            mSlotChanged[std::size_t(s)] =
                m[std::size_t(8 + 2 * s)] != pair[0] || m[std::size_t(9 + 2 * s)] != pair[1];
            changed = changed || mSlotChanged[std::size_t(s)];
        }
        if (!changed) {
            WantConnectionPreset();
            SendSettingsRequest(omnar::kSettingsGlobals);
            Await(Awaited::Connect);
            break;
        }
        Await(Awaited::None);
        mSlotSyncActive = true;
        mSlotSyncSlot = -1;
        mBulkBeginPending = true;
        break;
    }
    case omnar::kSettingsIdentity:
        if (!PedalAnswersAlone(m) || ConnectAnotherPedal(m))
            break;
        RecordPedalSerial(m);
        mHeldAnswered = mHeldTicks >= 0;
        if (mAwaited == Awaited::Identity) {
            Await(Awaited::None);
            AskAgainForUnsentIR();
        }
        break;
    default:
        break;
    }
}

// Each request is answered once; the checksums (type 3) go by what the
// connection awaits instead.
bool OmnarControl::TakeAskedSettings(int type) {
    if (type < 0 || type >= int(mSettingsAsked.size()))
        return true;
    return std::exchange(mSettingsAsked[std::size_t(type)], false);
}

void OmnarControl::OnIdentityReply(std::span<const uint8_t> m) {
    mIdentityAnswered = true;
    const int version = m[6];
    char versionText[32];
    std::snprintf(versionText, sizeof versionText, "VERSION: %.1f", version / 10.0);
    SetControlText(kDeviceTag, "DEVICE: Vorlix Quorbel Omnar");
    SetControlText(kVersionTag, versionText);
    if (const auto gate = omnar::VersionGateMessage(version)) {
        // Said once; the poll's later replies would repeat it every 3.3 s.
        if (!mGateMessageShown) {
            mPendingMessage = *gate;
            mMessagePending = true;
            mGateMessageShown = true;
        }
        return;
    }
    if (!omnar::DumpChecksumOk(m))
        return;
    if (m[7] == omnar::kSettingsIdentity) {
        if (!PedalAnswersAlone(m))
            return;
        mConnected = true;
        mGate.Connected(*mIdentitySerial);
        mPedalGlobals.reset();
        // Another pedal, or this one changed while away.
        mPedalIRs.fill(std::nullopt);
        mPresetIRFields = {};
        ForgetPedalTables("no pedal was connected");
        mPedalSerial.reset();
        RecordPedalSerial(m);
        mAnswers.Forget();
        mDumpsAskedFor.fill(0);
        mGateMessageShown = false;
        EnableDeviceGroups(true);
        SendSettingsRequest(omnar::kSettingsChecksums);
        Await(Awaited::Checksums);
    } else if (m[7] == omnar::kSettingsGlobals && TakeAskedSettings(m[7])) {
        for (int i = 0; i < 3; ++i)
            ApplyByte(33 + i, m[std::size_t(19 + i)], true);
    }
}

void OmnarControl::OnIRNamesReply(std::span<const uint8_t> m) {
    if (!mConnected || m[6] != omnar::kEditorVersionByte || !omnar::DumpChecksumOk(m))
        return;
    const int block = m[7];
    if (SecondPedalAnswered(omnar::AnswerWatch::IRNames, block, block == mIRNamesAskedBlock, m) ||
        block != mIRNamesAskedBlock)
        return;
    mIRNamesAskedBlock = -1;
    // A block asked for an import's question is no page of the list's.
    const bool forList = std::exchange(mIRLookup.namesBlock, -1) != block;
    for (int k = 0; k < omnar::kIRNamesPerBlock; ++k) {
        std::string name =
            omnar::NameFieldText(m.subspan(std::size_t(8 + 32 * k), omnar::kTextFieldSize));
        const bool blank = name.empty();
        // Blocks past the user IRs name the factory ones; a user IR's row
        // follows what the pedal said of it.
        const int rowIndex = (block & 3) * omnar::kIRNamesPerBlock + k;
        if (block < omnar::kFactoryNamesBlock) {
            const int n = block * omnar::kIRNamesPerBlock + k;
            if (blank)
                LearnBlankName(n);
            else
                LearnPedalIR(n, {name});
            name = IRListText(n, omnar::NamelessRowText(n));
        } else {
            name = blank ? omnar::EmptyRowText(rowIndex) : omnar::ShownName(name);
        }
        if (vx::ui::ITextControl* row = mIRListRows[std::size_t(rowIndex)]; row && forList)
            row->SetString(name.c_str());
    }
    if (forList && ((block + 1) & 3) != 0)
        SendIRNamesRequest(block + 1);
    OnIRLookupAnswer();
}

// An IR dump from the device. Only a first part announcing a whole image
// opens a transfer; parts without one are ignored, and the image is saved
// only when it arrived whole with a matching check.
void OmnarControl::OnIRPart(std::span<const uint8_t> m) {
    if (!mConnected)
        return;
    if (mBackupActive) {
        OnBackupIRPart(m);
        return;
    }
    const uint8_t command = m[5];
    if (command == 0x60) {
        const int declared = m[9] * 16384 + m[10] * 128 + m[11];
        const std::size_t number = std::size_t(m[7]) * 128 + m[8];
        // One pedal sends no first part while its dump is open.
        if (SecondPedalAnswered(
                omnar::AnswerWatch::IRDump, int(number),
                number < mIRDumpAsked.size() && mIRDumpAsked[number] && !mIRReceiveOpen, m))
            return;
        mIRReceiveOpen = declared == omnar::kIRImagePackedSize && number < mIRDumpAsked.size() &&
                         mIRDumpAsked[number];
        if (!mIRReceiveOpen)
            return;
    } else if (!mIRReceiveOpen) {
        return;
    }
    mIRReceive.Take(m);
    mIRChecksumRunning = int(mIRReceive.RunningSum());
    // While an upload's parts go out, the progress display is the upload's.
    const bool uploadShown = mIRUploadSending || mAwaited == Awaited::UploadReady;
    if (mAwaited == Awaited::IRDump)
        Await(command == 0x66 ? Awaited::None : Awaited::IRDump);
    if (command == 0x60) {
        if (!uploadShown) {
            SetProgress(kProgressKnob, kProgressText, 0.0);
            ShowProgress("Loading IR...");
        }
        return;
    }
    if (command == 0x65) {
        if (uploadShown)
            return;
        const double expected = double(std::max<std::size_t>(mIRReceive.Expected(), 1));
        SetProgress(kProgressKnob, kProgressText, double(mIRReceive.Image().size()) / expected,
                    true);
        return;
    }
    mIRReceiveOpen = false;
    const int slot = mIRReceive.Slot();
    mAnswers.Answered(omnar::AnswerWatch::IRDump, slot);
    if (slot >= 0 && slot < int(mIRDumpAsked.size()))
        mIRDumpAsked[std::size_t(slot)] = false;
    // The upload under way replaces this IR: what the pedal held before must
    // overwrite neither the new name nor, once accepted, the new image.
    const bool replaced = UploadingIR(slot);
    // A dump spoilt on the way is asked for once more before the IR is left
    // missing; a dump that came whole but could not be written was said already.
    if (!ReceivedIRIsWhole() && mIRDumpRetriedSlot != slot && !replaced) {
        mIRDumpRetriedSlot = slot;
        SendIRDumpRequest(slot);
        return;
    }
    mIRDumpRetriedSlot = -1;
    if (!replaced && SaveReceivedIR(slot))
        ShowReceivedIRName(slot);
    SelectIRSlot(ParamInt(kIRSelectorParam));
    if (slot != mUserIRNumberB && ParamInt(kIROnB) > 0)
        FetchMissingIR(mUserIRNumberB);
    OnIRLookupAnswer();
    if (uploadShown)
        return;
    SetProgress(kProgressKnob, kProgressText, 1.0);
    ShowGroup("progresscontrols", false);
}

// Backup: the parts of the awaited IR are kept as they came; a dump that is
// not whole and checked is taken out again and asked for once more.
void OmnarControl::OnBackupIRPart(std::span<const uint8_t> m) {
    const uint8_t command = m[5];
    const int number = m[7] * 128 + m[8];
    if (command == 0x60 && SecondPedalAnswered(omnar::AnswerWatch::IRDump, number,
                                               !mBackupReady && number == mBackupIRNumber &&
                                                   mBankLength == mBackupItemStart,
                                               m))
        return;
    if (mBackupReady || mBackupIRNumber < 0)
        return;
    if (command == 0x60) {
        if (number != mBackupIRNumber)
            return;
        mBankLength = mBackupItemStart;
    } else if (mBankLength == mBackupItemStart) {
        return;
    }
    if (mBankLength + int32_t(m.size()) > kBankBufferSize) {
        AbortBackup();
        return;
    }
    std::copy(m.begin(), m.end(), mBankBuffer.begin() + mBankLength);
    mBankLength += int32_t(m.size());
    Await(Awaited::IRDump);
    if (command != 0x66)
        return;
    Await(Awaited::None);
    const std::span<const uint8_t> dump(mBankBuffer.data() + mBackupItemStart,
                                        std::size_t(mBankLength - mBackupItemStart));
    if (!omnar::IsWholeIRDump(dump)) {
        mBankLength = mBackupItemStart;
        if (mBackupRetries++ < kMaxRetries) {
            SendIRDumpRequest(mBackupIRNumber);
            Await(Awaited::IRDump);
        } else {
            AbortBackup();
        }
        return;
    }
    mBackupRetries = 0;
    mAnswers.Answered(omnar::AnswerWatch::IRDump, mBackupIRNumber);
    SetProgress(kProgressKnob, kProgressText, double(mBackupIRIndex) / kUserIRCount);
    ShowProgress("Backing Up...");
    mBackupReady = true;
}

void OmnarControl::OnShortReply(std::span<const uint8_t> m) {
    if (m.size() > 6 && m[6] == omnar::kEditorVersionByte) {
        if (m[5] == 0x51 && m.size() == std::size_t(omnar::kParamValueSize) &&
            omnar::IsDeviceValueIndex(m[7])) {
            ApplyDeviceValue(m[7], m[8]);
            KeepEditBufferValue(m[7], m[8]);
            // The pedal's preset field is not reported: the row names what
            // the IR now played holds, fetched where the library lacks it.
            if (const auto slotA = IRSlotOfValue(m[7])) {
                ShowPlayedIRRow(*slotA);
                if (ParamInt(*slotA ? kIROnA : kIROnB) > 0)
                    FetchMissingIR(*slotA ? mUserIRNumberA : mUserIRNumberB);
            }
        }
        return;
    }
    // Another pedal took a transfer's write too and answered it: the transfer
    // stops before its next write, and the connection with it, so that the
    // gate passes nothing more until one pedal answers alone.
    if (UnaskedTransferAnswer(m[5])) {
        StopWriteTransfer(omnar::kWriteAnsweredTwice);
        LoseDevice();
        return;
    }
    switch (m[5]) {
    case 'W':
        // Only a write sent lately is confirmed; a stray one confirms nothing.
        if (mWriteWindow.Take())
            mDeviceWriteDone = true;
        else
            AskWhoSentUnaskedAnswer();
        break;
    case '_':
        OnAssignmentStep();
        break;
    case 'a': {
        const int taken = mStagedIRNumber;
        if (mAwaited == Awaited::UploadResult) {
            Await(Awaited::None);
            CommitStagedIR();
        } else if (!mImportIRAPending && !mImportIRBPending) {
            AskWhoSentUnaskedAnswer();
        }
        if (!GetGraphics())
            break;
        if (!mImportIRAPending && !mImportIRBPending) {
            SelectIRSlot(ParamInt(kIRSelectorParam));
            break;
        }
        if (mPanelBeforeImport)
            mPanelBeforeImport->takenIRs.push_back(taken);
        if (std::exchange(mImportIRAPending, false) && mImportIRBPending) {
            // The file is read again for B: one gone or changed since ends the import.
            if (const std::string why = ReadPresetFileIR(VxString(mImportPath.c_str()));
                !why.empty()) {
                EndImportChain(false);
                ShowMessage(("The preset file " + mImportPath +
                             " could not be read again for its second impulse response: " + why +
                             ".")
                                .c_str());
            }
            break;
        }
        mImportIRBPending = false;
        SelectIRSlot(ParamInt(kIRSelectorParam));
        SendImportedPreset();
        break;
    }
    case 'b':
        // The middle parts go unanswered; a refusal among them ends the upload too.
        if (mAwaited == Awaited::UploadReady || mAwaited == Awaited::UploadResult ||
            (mIRUploadSending && mTransferPos > 0)) {
            Await(Awaited::None);
            mIRUploadSending = false;
            EndImportChain(false);
            DropStagedIR(); // refused: the library keeps what it had
            ShowGroup("progresscontrols", false);
            ShowMessage("ERROR!");
        } else if (mRefusalWindow.Take()) {
            OnRefusedChange();
        } else {
            AskWhoSentUnaskedAnswer();
        }
        break;
    case 'c':
        // Only an upload that waits for it goes on; a stray one starts nothing.
        if (mAwaited == Awaited::UploadReady) {
            Await(Awaited::None);
            mIRUploadSending = true;
        }
        break;
    default:
        OnAcknowledgement(m[5]);
    }
}

void OmnarControl::OnRefusedChange() {
    // Taken first: the chain's end may finish an IR assignment, which sends.
    const SentParam sent = std::exchange(mLastParamSent, SentParam{});
    EndImportChain(false);
    std::string what = "its last message";
    if (sent.id == kKnobBankDeviceId) {
        what = "the knob bank switch";
        ApplyDeviceValue(kKnobBankIndex, sent.value > 0 ? 0 : 1);
    } else if (sent.id == kStoreDeviceId) {
        what = "the preset store";
        mStorePending = mBlinkStopArmed = false;
        if (std::size_t(sent.value) < mStoreReplyDue.size())
            mStoreReplyDue[std::size_t(sent.value)] = false;
    } else if (sent.id >= 0) {
        for (int i = 0; i < omnar::kPresetValueCount; ++i)
            if (mDeviceParamIds[std::size_t(i)] == sent.id)
                what = "the change of " + std::string(GetParam(i)->Name());
    }
    ShowMessage(("ERROR! The pedal refused " + what + ".").c_str());
}

// Acknowledgements move a restore or a factory-preset stream on; outside
// them they mean nothing.
void OmnarControl::OnAcknowledgement(uint8_t reply) {
    if (mAwaited != Awaited::RestoreAck || (!mRestoreActive && !mStreamActive)) {
        if (omnar::IsRestoreAcknowledgement(reply))
            AskWhoSentUnaskedAnswer();
        return;
    }
    Await(Awaited::None);
    const bool refused = reply == 'r' || reply == '~';
    if (mRestoreActive) {
        if (refused) {
            // The pedal must leave bulk mode whatever ends the restore.
            SendBulkMode(0);
            mRestoreActive = false;
            SetProgress(kProgressKnob, kProgressText, 0.0);
            ShowGroup("progresscontrols", false);
            ShowMessage("Communication error!");
            return;
        }
        if (++mRestoreIndex < mRestoreCount) {
            mRestoreReady = true;
            return;
        }
        if (reply == 's') {
            // Advances but never ends the restore: the deadline does, with a message.
            Await(Awaited::RestoreAck);
            return;
        }
        SendBulkMode(0);
        mRestoreActive = false;
        mRestoreDone = true;
        return;
    }
    if (refused) {
        mStreamSending = true;
        return;
    }
    if (++mStreamIndex < mStreamCount) {
        mStreamSending = true;
        return;
    }
    if (reply == 's') {
        Await(Awaited::RestoreAck);
        return;
    }
    mStreamActive = false;
    SendBulkMode(0);
    ShowGroup("factorypresetcontrols", false);
    // The library follows the pedal's presets only once the reset went.
    if (std::string why; !SendOrWhy(omnar::BuildFactoryReset(1), why, true)) {
        ShowMessage(("The factory reset was not sent: " + why + ".").c_str());
        return;
    }
    ClearLocalLibrary();
    RefreshPresetList();
    mPresetFetchWanted = true;
}

void OmnarControl::OnLoaderReply(uint8_t reply) {
    // Two pedals in their loaders (one started there answers no identity
    // request) both answer: the second ready ends the update before either
    // takes a part; a second verdict is said. A ready that a stray verdict
    // explains is the one loader's own (LoaderWitness). No serial tells a
    // second loader from one that answered twice: only what was seen is
    // said, and that the pedal waits in its loader.
    const int key = reply == 0x12 ? 0 : 1;
    const bool repeated = (reply == 0x12 || reply == 0x14 || reply == 0x15) &&
                          mAnswers.Repeats(omnar::AnswerWatch::Loader, key);
    if (repeated && (key != 0 || mLoaderWitness.SecondLoader())) {
        mAnswers.Forget();
        const std::string twice =
            key == 0 ? "The firmware was not updated: its loader answered the start twice, as two "
                       "pedals' loaders on these MIDI ports do.\nNothing more was sent, and the "
                       "pedal waits in its loader: run the update again with one pedal connected."
                     : "The firmware update's verdict came twice, as two pedals' loaders on these "
                       "MIDI ports answer: update each pedal again with only it connected.";
        if (FirmwareUnderWay())
            EndFirmware(twice);
        else
            ShowMessage(twice.c_str());
        return;
    }
    switch (reply) {
    case 0x12:
        // Only a prepared image goes to the loader; a stray ready would send
        // whatever the transfer buffer last held.
        if (!mFirmwarePrepared)
            break;
        mAnswers.Answered(omnar::AnswerWatch::Loader, key);
        if (mAwaited == Awaited::LoaderReady)
            Await(Awaited::None);
        mFirmwarePrepared = false;
        mFirmwareSending = true;
        ShowGroup("firmwarecontrols", true);
        EnableGroup("fwupdatecontrols", false);
        break;
    case 0x14:
    case 0x15:
        // A verdict with no image on its way to the loader answers nothing,
        // and only the done that follows the last part is the loader's: one
        // before it (a late or doubled reply, a MIDI merge) would call an
        // image cut short a success.
        if (!FirmwareUnderWay() || mLoaderWitness.Asking()) {
            if (reply == 0x15 && !FirmwareUnderWay())
                AskWhoSentUnaskedAnswer();
            break;
        }
        if (reply == 0x14 && mAwaited != Awaited::Loader) {
            mLoaderWitness.StrayVerdict();
            break;
        }
        if (reply == 0x15 && mFirmwareSending && mTransferPos > 0) {
            AskWhoRefusedPart();
            break;
        }
        mAnswers.Answered(omnar::AnswerWatch::Loader, key);
        mFirmwareSending = false;
        mConnected = false;
        FinishFirmware(reply == 0x14);
        break;
    default:
        break;
    }
}

void OmnarControl::ApplyDeviceValue(int index, int value) {
    if (index == kKnobBankIndex) {
        if (!GetGraphics())
            return;
        mKnobBankB = value > 0;
        for (const int tag : kKnobBankTags)
            if (vx::ui::IControl* control = GetGraphics()->FindControlByTag(tag))
                control->Hide(!mKnobBankB);
        ShowPreMidControls();
        return;
    }
    if (index < 0 || index >= omnar::kParamCount)
        return;
    mApplyingValues = true;
    ApplyByte(index, value, false);
    mApplyingValues = false;
}

// Settings are scaled by the maximum, preset values over their range.
void OmnarControl::ApplyPedalGlobals(std::span<const uint8_t> m) {
    for (int i = 0; i < 10; ++i)
        ApplyByte(89 + i, i == 5 ? (m[14] != 0 ? 1 : 0) : m[std::size_t(9 + i)], true);
    for (int i = 0; i < 3; ++i)
        ApplyByte(33 + i, m[std::size_t(19 + i)], true);
    ApplyByte(99, m[24], true);
    ApplyByte(100, m[25], true);
}

void OmnarControl::ApplyByte(int index, int byte, bool settingsScale) {
    const vx::IParam* param = GetParam(index);
    if (!param)
        return;
    const double span = settingsScale ? param->Max() : param->Max() - param->Min();
    const double offset = settingsScale ? 0.0 : param->Min();
    const double normalised = span > 0.0 ? std::clamp((byte - offset) / span, 0.0, 1.0) : 0.0;
    SetParamFromNormalised(index, normalised);
    QueueParamValueForUI(index, normalised, true);
}
