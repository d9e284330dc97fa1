/*
 * Lets a fuzz target make the editor and its panel once, then return both to one remembered state
 * after each input. ResettableEditor wraps the editor type: Remember copies every field named in
 * OMNAR_EDITOR_FIELDS, every parameter value, and each control's values, visibility, enabled state
 * and text. PutBack writes all of these back and aborts if the panel's controls are no longer the
 * same objects. The field list is an X-macro expanded three times, to declare the saved copy, to
 * save it and to restore it, so a field left out of the list keeps whatever the last input left in
 * it. Remember must run once before any PutBack. LibraryWatch empties the library folders when
 * constructed and, after that, only when inotify reports that something was made or moved in.
 */
#pragma once

#include "controls/ITextControl.h"
#include "tests/support/RecordingCanvas.h"
#include "toolkit/ICanvas.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/inotify.h>
#include <unistd.h>
#include <vector>

// For fuzz targets that make the editor and its panel once (most of an
// input's time went into making them) and put them back after every input to
// the state they were in when first ready: the editor's fields, the
// parameters, the panel's values, texts and groups, and empty library
// folders. An input then meets the same editor whether it runs alone or after
// others, and a crash it finds is found again by running it alone.
namespace omnar::test {

// Every field of the editor but the object's own helpers (the background
// pattern, the library scanner, the document opener, the main loop's poster
// and the token it checks), which no input changes. A field added to the
// editor belongs here.
#define OMNAR_EDITOR_FIELDS(X)                                                                     \
    X(mUserEditing)                                                                                \
    X(mBulkBeginPending)                                                                           \
    X(mMessagePending)                                                                             \
    X(mPendingMessage)                                                                             \
    X(mStatusText)                                                                                 \
    X(mPollEnabled)                                                                                \
    X(mPresetEdited)                                                                               \
    X(mLayoutBuilt)                                                                                \
    X(mPresetNumberRestorePending)                                                                 \
    X(mPresetNumberRestoreTicks)                                                                   \
    X(mCurrentPage)                                                                                \
    X(mIRSampleRate)                                                                               \
    X(mApplyingValues)                                                                             \
    X(mConnected)                                                                                  \
    X(mDeviceParamIds)                                                                             \
    X(mDeviceValues)                                                                               \
    X(mPresetNumber)                                                                               \
    X(mPresetUpHeld)                                                                               \
    X(mPresetDownHeld)                                                                             \
    X(mStoreArmed)                                                                                 \
    X(mRecallArmed)                                                                                \
    X(mRepeatTicks)                                                                                \
    X(mStorePending)                                                                               \
    X(mStoreReplyDue)                                                                              \
    X(mRecallPending)                                                                              \
    X(mBlinkPhase)                                                                                 \
    X(mBlinkStopTicks)                                                                             \
    X(mBlinkStopArmed)                                                                             \
    X(mFactoryIRNames)                                                                             \
    X(mBankExportPath)                                                                             \
    X(mAmpModeDefaults)                                                                            \
    X(mReverbModeDefaults)                                                                         \
    X(mHighlightedRow)                                                                             \
    X(mStoredPresetValues)                                                                         \
    X(mPresetChecksums)                                                                            \
    X(mSlotChanged)                                                                                \
    X(mSlotSyncActive)                                                                             \
    X(mSlotSyncSlot)                                                                               \
    X(mSlotSyncTotal)                                                                              \
    X(mSlotSyncDone)                                                                               \
    X(mUnreadPresets)                                                                              \
    X(mDeviceWriteDone)                                                                            \
    X(mPresetFetchWanted)                                                                          \
    X(mIRReceive)                                                                                  \
    X(mIRChecksumRunning)                                                                          \
    X(mProgramMap)                                                                                 \
    X(mUnsentCCEntries)                                                                            \
    X(mUnsentProgramEntries)                                                                       \
    X(mPedalCCTable)                                                                               \
    X(mPedalProgramMap)                                                                            \
    X(mUserIRNumberA)                                                                              \
    X(mUserIRNumberB)                                                                              \
    X(mUserIRNameA)                                                                                \
    X(mUserIRNameB)                                                                                \
    X(mPresetIRFields)                                                                             \
    X(mPresetNameField)                                                                            \
    X(mIRAssignStep)                                                                               \
    X(mAssignWindow)                                                                               \
    X(mIRAssignFrom)                                                                               \
    X(mIRAssignTo)                                                                                 \
    X(mIRAssignWaiting)                                                                            \
    X(mIRAssignWaitingFrom)                                                                        \
    X(mIRAssignWaitingTo)                                                                          \
    X(mUserIRFocusA)                                                                               \
    X(mUserIRFocusB)                                                                               \
    X(mKnobBankB)                                                                                  \
    X(mPresetRows)                                                                                 \
    X(mIRListRows)                                                                                 \
    X(mPresetListSelector)                                                                         \
    X(mDynamicsGraph)                                                                              \
    X(mIRListSelect)                                                                               \
    X(mCustomIRSelectLeft)                                                                         \
    X(mCustomIRSelectRight)                                                                        \
    X(mPreMidMode)                                                                                 \
    X(mPresetListOffset)                                                                           \
    X(mLastPresetPath)                                                                             \
    X(mLastChangeIndex)                                                                            \
    X(mLastChangeValue)                                                                            \
    X(mMappingTexts)                                                                               \
    X(mSuppressParamSend)                                                                          \
    X(mHeldParamSends)                                                                             \
    X(mDumpWaitArmed)                                                                              \
    X(mDumpWaitTicks)                                                                              \
    X(mIRPreviewPending)                                                                           \
    X(mPollTicks)                                                                                  \
    X(mTransferBuffer)                                                                             \
    X(mTransferPos)                                                                                \
    X(mTransferRemaining)                                                                          \
    X(mTransferSize)                                                                               \
    X(mTransferCheckHi)                                                                            \
    X(mTransferCheckLo)                                                                            \
    X(mFirmwareSending)                                                                            \
    X(mFirmwarePartMark)                                                                           \
    X(mFirmwarePartWait)                                                                           \
    X(mFirmwarePrepared)                                                                           \
    X(mIRUploadSending)                                                                            \
    X(mIRUploadSlot)                                                                               \
    X(mStagedIRImage)                                                                              \
    X(mStagedIRNumber)                                                                             \
    X(mStreamSending)                                                                              \
    X(mStreamIndex)                                                                                \
    X(mStreamCount)                                                                                \
    X(mStreamBuffer)                                                                               \
    X(mRestoreActive)                                                                              \
    X(mRestoreReady)                                                                               \
    X(mRestoreDone)                                                                                \
    X(mRestoreIndex)                                                                               \
    X(mRestoreCount)                                                                               \
    X(mBackupActive)                                                                               \
    X(mBackupReady)                                                                                \
    X(mBackupPresetIndex)                                                                          \
    X(mBackupIRIndex)                                                                              \
    X(mBackupIRWanted)                                                                             \
    X(mBankBuffer)                                                                                 \
    X(mBankLength)                                                                                 \
    X(mStreamActive)                                                                               \
    X(mDumpRequestSlot)                                                                            \
    X(mDumpRetries)                                                                                \
    X(mAwaited)                                                                                    \
    X(mAwaitTicks)                                                                                 \
    X(mSlotSyncRetries)                                                                            \
    X(mBackupItemStart)                                                                            \
    X(mBackupIRNumber)                                                                             \
    X(mBackupRetries)                                                                              \
    X(mIRReceiveOpen)                                                                              \
    X(mIRDumpAwaited)                                                                              \
    X(mIRDumpAsked)                                                                                \
    X(mIRDumpRetriedSlot)                                                                          \
    X(mIdentityAnswered)                                                                           \
    X(mSettingsAsked)                                                                              \
    X(mGateMessageShown)                                                                           \
    X(mIRSamples)                                                                                  \
    X(mIRGain)                                                                                     \
    X(mIRNames)                                                                                    \
    X(mLastWavPath)                                                                                \
    X(mIRImportBusy)                                                                               \
    X(mIRListPage)                                                                                 \
    X(mIRDisplay)                                                                                  \
    X(mBankPath)                                                                                   \
    X(mImportPath)                                                                                 \
    X(mImportIRAPending)                                                                           \
    X(mImportIRBPending)                                                                           \
    X(mImportWriteOpen)                                                                            \
    X(mImportWriteHeld)                                                                            \
    X(mInTransferTick)                                                                             \
    X(mTickBoxes)                                                                                  \
    X(mFirmwareBlockBuffer)                                                                        \
    X(mFirmwareBlocksReady)                                                                        \
    X(mFirmwareBlockIndex)                                                                         \
    X(mFirmwareBlockCount)                                                                         \
    X(mFirmwareLineCount)

// Base is the editor (or a test subclass of it) with its panel open.
template <class Base>
class ResettableEditor : public Base {
public:
    using Base::Base;

    // The state to go back to: call once the editor and its panel are ready.
    void Remember() {
// Copy-assigns each listed field into saved, whose members share the fields' declared types. A
// listed field whose type can't be copy-assigned stops the build here.
#define OMNAR_SAVE(field) saved.field = this->field;
        OMNAR_EDITOR_FIELDS(OMNAR_SAVE)
#undef OMNAR_SAVE
        params.clear();
        // Parameter values are stored by index, and PutBack reads them back by the same index, so
        // the parameter count must not change between the two calls.
        for (int i = 0; i < this->NParams(); ++i)
            params.push_back(this->GetParam(i)->CurrentValue());
        // Clearing both lists makes a second Remember replace the earlier snapshot instead of
        // adding to it.
        controls.clear();
        // The panel must already be open, since its canvas supplies the controls. They are held by
        // pointer here and matched again by pointer in PutBack.
        vx::ui::ICanvas* canvas = this->GetGraphics();
        for (int i = 0; i < canvas->NControls(); ++i) {
            vx::ui::IControl* control = canvas->GetControl(i);
            // The members are filled in declaration order: the control, its values (filled just
            // below), hidden, disabled, then the text, with isText false until a text control is
            // found.
            ControlState state{control, {}, control->IsHidden(), control->IsDisabled(), {}, false};
            for (int slot = 0; slot < control->NVals(); ++slot)
                state.values.push_back(control->GetValue(slot));
            // Only controls whose dynamic type is an ITextControl get their text saved. Their
            // isText flag lets PutBack cast them later without checking the type again.
            if (const auto* text = dynamic_cast<const vx::ui::ITextControl*>(control)) {
                state.text = text->GetString();
                state.isText = true;
            }
            // Moved into the list, so the values and text aren't copied a second time.
            controls.push_back(std::move(state));
        }
    }

    // Only meaningful after Remember, because params and controls are indexed by the positions
    // Remember recorded. Fields go back first, then parameters, then controls.
    void PutBack() {
// Assigns each saved field back to the editor's own field of the same name.
#define OMNAR_RESTORE(field) this->field = saved.field;
        OMNAR_EDITOR_FIELDS(OMNAR_RESTORE)
#undef OMNAR_RESTORE
        // The values alone, as the device path sets them: nothing is sent.
        for (int i = 0; i < this->NParams(); ++i)
            this->GetParam(i)->Set(params[std::size_t(i)]);
        // The canvas is fetched again rather than kept from Remember. Its control count and
        // pointers are checked against the snapshot below.
        vx::ui::ICanvas* canvas = this->GetGraphics();
        // The calls an input made (its message boxes among them) are freed
        // within it: kept, every input that showed a box ended with more
        // allocations than frees, and the fuzzer searched the whole heap for
        // a leak after each, half of the editor targets' time.
        if (auto* recording = dynamic_cast<vx::test::RecordingCanvas*>(canvas))
            recording->ClearCalls();
        // The count is compared before any control is touched. Otherwise controls, which holds
        // exactly as many entries as the panel had at Remember, could be indexed past its end.
        if (canvas->NControls() != int(controls.size()))
            std::abort(); // the panel is laid out once; no input may add or remove controls
        for (int i = 0; i < canvas->NControls(); ++i) {
            const ControlState& state = controls[std::size_t(i)];
            // A different control at the same position would receive another control's state, so
            // each pointer must equal the one recorded.
            if (canvas->GetControl(i) != state.control)
                std::abort();
            // Only what the input changed: hiding, enabling and setting a
            // text mark the control for drawing and took most of an input's time.
            if (state.control->IsHidden() != state.hidden)
                state.control->Hide(state.hidden);
            if (state.control->IsDisabled() != state.disabled)
                state.control->SetDisabled(state.disabled);
            // Values are written back to every saved slot without comparing first. Only hiding,
            // enabling and text are guarded by a comparison.
            for (int slot = 0; slot < int(state.values.size()); ++slot)
                state.control->SetValue(state.values[std::size_t(slot)], slot);
            if (state.isText) {
                // isText was set only where the dynamic_cast to ITextControl succeeded for this
                // same pointer, and the pointer check above proves it is still the same control.
                auto* text = static_cast<vx::ui::ITextControl*>(state.control);
                // The text is compared first and set only when it differs, since setting it marks
                // the control for drawing.
                if (text->GetString() != state.text)
                    text->SetString(state.text.c_str());
            }
        }
    }

private:
    // One control's recorded state, taken in Remember and compared with the control's current
    // state in PutBack.
    struct ControlState {
        vx::ui::IControl* control;
        std::vector<double> values;
        bool hidden;
        bool disabled;
        std::string text; // text controls only
        bool isText;
    };
    // Holds one member per listed field, each with the declared type of the editor's field. Naming
    // each field through ResettableEditor requires every listed field to be reachable from this
    // subclass.
    struct Saved {
#define OMNAR_DECLARE(field) decltype(ResettableEditor::field) field;
        OMNAR_EDITOR_FIELDS(OMNAR_DECLARE)
#undef OMNAR_DECLARE
    };
    // Fields are copied into saved by Remember and copied back out by PutBack.
    Saved saved;
    std::vector<double> params;
    // Holds one entry per panel control, in canvas order. The pointers are not owned: the canvas
    // keeps the controls, and nothing here deletes them.
    std::vector<ControlState> controls;
};

// The library folders, emptied of what an input wrote into them. Listing
// them for every input took longer than the input: the kernel says whether
// anything was made there since the last look.
class LibraryWatch {
public:
    // Opens a non-blocking, close-on-exec inotify instance and aborts if none can be made. Empty
    // then clears the folders and watches every one, so only events after construction count.
    explicit LibraryWatch(std::string root)
        : root(std::move(root)), fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        if (fd < 0)
            std::abort();
        Empty();
    }
    // Closing the descriptor also drops every watch added through it.
    ~LibraryWatch() { close(fd); }

    // Meant to run between inputs. It drains every pending event and empties the folders only if
    // at least one arrived, so an input that wrote nothing costs a single read.
    void EmptyIfChanged() {
        bool changed = false;
        // The buffer is aligned for inotify_event because the kernel writes whole events into it.
        // Its contents are never examined, only whether read returned any bytes.
        alignas(inotify_event) char events[4096];
        // Reads until read returns 0 or -1. With IN_NONBLOCK an empty queue returns -1 at once
        // instead of blocking. Draining the queue fully keeps old events from setting off the next
        // call.
        while (read(fd, events, sizeof events) > 0)
            changed = true;
        if (changed)
            Empty();
    }

private:
    // Removes every file, and watches every folder (new ones too) for what is made or moved in.
    void Empty() {
        // The root is watched again on every call. Adding a watch to a path already watched
        // updates that watch rather than adding a second one, so repeated calls don't pile up
        // watches.
        Watch(root);
        // Files are gathered first and removed only after the walk ends. Removing entries while
        // recursive_directory_iterator is walking the tree could change what it visits.
        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
            // Folders are kept and watched, so a folder an input made is watched from here on.
            // Files inside it are removed even if they were made before the watch existed.
            if (entry.is_directory())
                Watch(entry.path());
            else
                files.push_back(entry.path());
        }
        // Removals make none of the events the watch asks for, since the mask holds only IN_CREATE
        // and IN_MOVED_TO. Emptying the folders therefore doesn't set off the next EmptyIfChanged.
        for (const auto& file : files)
            std::filesystem::remove(file);
    }
    // Aborts on failure, because a folder left unwatched could gather files without ever raising
    // an event that leads to Empty.
    void Watch(const std::filesystem::path& folder) {
        if (inotify_add_watch(fd, folder.c_str(), IN_CREATE | IN_MOVED_TO) < 0)
            std::abort();
    }

    // The folder whose whole tree is watched and emptied.
    std::string root;
    // The inotify descriptor, opened in the constructor and closed by the destructor.
    int fd;
};

} // namespace omnar::test
