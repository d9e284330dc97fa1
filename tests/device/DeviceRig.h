#pragma once

#include "tests/device/LibraryFixtures.h"
#include "tests/devsim/DeviceSim.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace omnar::test {

// The editor with the reply handling's and the timer's state in reach.
class RigEditor : public LibraryEditor {
public:
    using LibraryEditor::LibraryEditor;
    using OmnarControl::mAwaited;
    using OmnarControl::mBackupActive;
    using OmnarControl::mBackupIRIndex;
    using OmnarControl::mBackupIRWanted;
    using OmnarControl::mBackupPresetIndex;
    using OmnarControl::mBackupReady;
    using OmnarControl::mBankBuffer;
    using OmnarControl::mBankExportPath;
    using OmnarControl::mBankLength;
    using OmnarControl::mBankPath;
    using OmnarControl::mBlinkPhase;
    using OmnarControl::mBlinkStopArmed;
    using OmnarControl::mBlinkStopTicks;
    using OmnarControl::mBulkBeginPending;
    using OmnarControl::mDeviceValues;
    using OmnarControl::mDumpWaitArmed;
    using OmnarControl::mHeldReplies;
    using OmnarControl::mImportIRAPending;
    using OmnarControl::mImportIRBPending;
    using OmnarControl::mImportPath;
    using OmnarControl::mIRAssignStep;
    using OmnarControl::mIRDumpAsked;
    using OmnarControl::mKnobBankB;
    using OmnarControl::mMessagePending;
    using OmnarControl::mOpenDocument;
    using OmnarControl::mPendingMessage;
    using OmnarControl::mPollEnabled;
    using OmnarControl::mPresetDownHeld;
    using OmnarControl::mPresetEdited;
    using OmnarControl::mPresetNumber;
    using OmnarControl::mPresetNumberRestorePending;
    using OmnarControl::mPresetNumberRestoreTicks;
    using OmnarControl::mPresetUpHeld;
    using OmnarControl::mProgramMap;
    using OmnarControl::mRecallPending;
    using OmnarControl::mRepeatTicks;
    using OmnarControl::mRestoreActive;
    using OmnarControl::mRestoreCount;
    using OmnarControl::mRestoreDone;
    using OmnarControl::mRestoreIndex;
    using OmnarControl::mRestoreReady;
    using OmnarControl::mRunOnMainLater;
    using OmnarControl::mSlotChanged;
    using OmnarControl::mSlotSyncSlot;
    using OmnarControl::mStoredPresetValues;
    using OmnarControl::mStorePending;
    using OmnarControl::mStoreReplyDue;
    using OmnarControl::mStreamActive;
    using OmnarControl::mStreamBuffer;
    using OmnarControl::mStreamIndex;
    using OmnarControl::mStreamSending;
    using OmnarControl::mUserIRNameA;
    using OmnarControl::mUserIRNameB;
};

// The editor and the simulated pedal on one clock. A 100 ms step is one
// transfer tick and five UI ticks; before each UI tick the messages the
// editor sent reach the pedal, and the replies due by then enter the
// callback ring the UI tick empties. What the editor hands to the main loop
// runs after the timer callback that posted it. Nothing sleeps.
class DeviceRig {
public:
    explicit DeviceRig(bool panel = true, devsim::SimState state = devsim::FactoryState());

    // For a rig made without a panel: the program's start, which tells the
    // editor every parameter, then OpenTheProgramsWindow.
    void StartAsTheProgram();
    // The window opened as the program opens it: the editor's own layout,
    // then every parameter sent to it.
    void OpenTheProgramsWindow();

    void Step();
    void Steps(int count);
    // Steps until the condition holds; false when it did not within maxSteps.
    bool RunUntil(const std::function<bool()>& condition, int maxSteps);
    // Identity, checksums, slot sync, settings and the current preset.
    bool Connect(int maxSteps = 400);
    // As the callback thread hands a message over; taken at the next UI tick.
    void Feed(const Bytes& message);
    // Feeds and runs one UI tick; what the editor sent in it reaches the pedal.
    void FeedNow(const Bytes& message);

    // Every message the editor sent, in order, and the ones from `from` on
    // that carry the command.
    std::vector<Bytes> SentWithCommand(int command, std::size_t from = 0) const;
    std::vector<std::string> MessageBoxes() const;
    // Boxes stay up until answered, as a user's do; one shown in a UI tick
    // holds that tick (and with it the reading of replies) until then, while
    // the transfer timer goes on, and one shown in a transfer tick holds the
    // transfer ticks while the UI ticks go on, as the program's main loop
    // runs them. A box shown from a task on the main loop holds neither.
    void ModalBoxes();
    // The user's OK to the oldest box standing; false when none stands.
    bool AnswerBox();
    std::string PresetFile(int slot) const;
    // Writes a decaying WAV of that name into the data folder and makes it
    // the next file dialog's answer.
    void OfferWav(const std::string& name);
    // Runs `meanwhile` inside the next file dialog, before its answer is
    // taken: the program's main loop, and both timers with it, goes on while
    // a chooser stands, so the rig may step there.
    void WhileNextChooserStands(std::function<void()> meanwhile);
    // Sets parameter `index` on the panel, as the user turns it, to a value
    // the stored preset does not hold (a global setting: the panel does not
    // show), and lets the change go; returns it.
    double EditParam(int index);
    // Types the value into the shown number box of parameter `index`, as the
    // player does: a double click on it, the number and Return.
    void TypeIntoBox(int index, int value);

    TempDataHome home;
    TempDataHome configHome{"XDG_CONFIG_HOME"};
    vx::test::FakeHost host;
    std::unique_ptr<RigEditor> editor;
    devsim::DeviceSim pedal;
    // Pedals joined to the same pair of ports: each takes every message the
    // editor sends, and their replies follow the first pedal's.
    std::vector<devsim::DeviceSim> otherPedals;
    std::vector<Bytes> sent;
    std::vector<int> sentTicks; // the transfer tick each sent message belongs to
    // Called with each message the first pedal took, once it answered, at
    // nowMs: a test acts as the pedal's player at that moment.
    std::function<void(const Bytes&)> whenPedalTook;
    std::int64_t nowMs = 0;
    int ticks = 0;
    // The time from one transfer tick to the next; a main loop held up (the
    // port watch waiting on a JACK server) makes it longer than 100 ms.
    int transferTickMs = 100;

private:
    bool mModalBoxes = false;
    bool mUIHeldByBox = false;
    bool mTransferHeldByBox = false;
    std::vector<std::function<void()>> mPosted;
    std::size_t BoxesStanding() const;
    void UITick();
    void RunTimer(bool& heldByBox, uint32_t intervals,
                  const std::function<void(vx::Timer&)>& callback);
    void RunPosted();
    void DeliverOutgoing();
};

// The pedal's preset `slot` plays IR n on position A (values 40, 53, 54) or
// B (41, 55, 56) under that name; so does the edit buffer when it is current.
void PlayIR(devsim::SimState& state, int slot, bool a, int n, const std::string& name);

// A click (or double click) on row `row` (0..15) of the left column of the
// slot's IR list.
void ListGesture(DeviceRig& rig, int row, bool doubleClick);

// Every regular file under a folder with its bytes, by path.
using Library = std::map<std::string, Bytes>;
Library Snapshot(const std::string& folder);
// The library files written since `before` that do not hold what the pedal
// holds, each named with why; empty when every write is the pedal's.
std::vector<std::string> UnverifiedWrites(const DeviceRig& rig, const Library& before);

// A second pedal for `otherPedals`: serial OMN-SIM-000002, its presets all
// named "X...", and an image in its user IR 0.
// A pedal other than the rig's: its serial, every preset's name starting
// with the letter, an image in its user IR 0.
devsim::SimState AnotherPedal(const std::string& serial, char nameLetter, int irSeed);
devsim::SimState SecondPedal();
// What the editor says while the rig's pedal and SecondPedal() both answer.
extern const std::string kTwoPedalsBox;
// What a pedal stores that differs between two of its states, each named
// ("preset 3", "user IR 7", "CC table", ...); empty when every byte is the same.
std::vector<std::string> StoresChanged(const devsim::SimState& was, const devsim::SimState& now);

// The identity request ("who answers"), as the editor sends it.
Bytes IdentityRequest();
// The 2-byte command key of a message: group and command ("05 40").
int CommandOf(const Bytes& message);
std::string Hex(const Bytes& bytes, std::size_t count = 16);

} // namespace omnar::test
