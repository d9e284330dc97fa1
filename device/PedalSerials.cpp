#include "device/MessageBuilders.h"
#include "device/OmnarControl.h"
#include "device/ReplyRules.h"

#include <memory>
#include <string>
#include <utility>

namespace {

// A second pedal's identity reply comes within this many transfer ticks of
// the request: only then is the first pedal's taken as alone.
constexpr int kWhoAnswersTicks = 3;
// Replies held for who answers are taken after this many ticks unanswered.
constexpr int kHeldDeadlineTicks = 30;

std::string SerialOf(std::span<const uint8_t> m) {
    return omnar::ReceivedPresetName(m.subspan(omnar::kIdentitySerialAt, omnar::kTextFieldSize));
}

} // namespace

// Each answer to an identity request names its pedal's serial. A second
// serial to the same request is a second pedal on the ports: what either
// sends would reach the library as one pedal's, so the connection ends, and
// none is made until a request is answered by one pedal alone.
bool OmnarControl::PedalAnswersAlone(std::span<const uint8_t> m) {
    const std::string serial = SerialOf(m);
    mGate.Answered(serial);
    if (!mIdentitySerial || *mIdentitySerial == serial) {
        mIdentitySerial = serial;
        return !mTwoPedals;
    }
    mOtherSerialAnswered = mTwoPedals = true;
    using Gate = omnar::PedalGate;
    const std::string twoPedals = Gate::Refusal(Gate::Kind::Store, Gate::Link::TwoPedals);
    // Cut short here, an action says what it says when two pedals were
    // known before it was chosen: its own words follow the box about them.
    std::string cutShort;
    if (mConnected) {
        // The firmware's question is the loader's too, but two serials are two pedals.
        const bool loaderQuestion =
            mAwaited == Awaited::WhoAnswers && mWhoAnswers.then && mWhoAnswers.loaderMayAnswer;
        const std::string refused = loaderQuestion ? mWhoAnswers.refused : RefusalOfWaitingAction();
        if (mBackupActive)
            cutShort = BackupNotWrittenText(twoPedals);
        else if (!refused.empty())
            cutShort = refused + ": " + twoPedals + ".";
        StopWriteTransfer(twoPedals);
        LoseDeviceToTwoPedals();
    }
    if (!std::exchange(mTwoPedalsSaid, true))
        ShowMessage(TwoPedalsText(*mIdentitySerial, serial).c_str());
    if (!cutShort.empty())
        ShowMessage(cutShort.c_str());
    return false;
}

std::string OmnarControl::TwoPedalsText(const std::string& first, const std::string& second) {
    const std::string which = first.empty() ? "" : ": " + first + " and " + second;
    return "Two pedals answer on these MIDI ports" + which +
           ".\nConnect only one of them: the editor reads and writes nothing until one pedal "
           "answers alone.";
}

void OmnarControl::RecordPedalSerial(std::span<const uint8_t> m) {
    const std::string serial = SerialOf(m);
    if (mPedalSerial == serial)
        return;
    if (mPedalSerial) {
        mPedalIRs.fill(std::nullopt);
        mPresetIRFields = {};
        ForgetPedalTables("another pedal answered");
        ReadOpenMidiPageAgain();
    }
    mPedalSerial = serial;
    // The row's last line, under a stall said over it (see ShowLastStatusLine).
    SetLastStatusLine("SERIAL: " +
                      std::string(m.begin() + omnar::kIdentitySerialAt,
                                  m.begin() + omnar::kIdentitySerialAt + omnar::kTextFieldSize));
}

// Whatever request it answers, an identity reply naming another serial is
// another pedal, as when it answers the poll: the connection to the one that
// went ends, and the new one is connected as the poll connects it (settings,
// checksums, the presets that differ). An action waiting on who answers is
// refused first, once it is known that the other pedal answered alone
// (RunWhoAnswers): it was meant for the pedal on the panel.
bool OmnarControl::ConnectAnotherPedal(std::span<const uint8_t> m) {
    if (!mPedalSerial || *mPedalSerial == SerialOf(m))
        return false;
    if (mAwaited == Awaited::WhoAnswers)
        return true;
    StopWriteTransfer("another pedal answered on these MIDI ports");
    ForgetPedalTables("another pedal answered");
    LoseDevice();
    OnIdentityReply(m);
    return true;
}

// A pedal joined to the ports of a connected editor is heard only in what it
// answers: asked first, it is found before anything is read or written.
void OmnarControl::AskWhoAnswers(std::string refused, std::function<void()> then) {
    if (!mConnected) {
        then();
        return;
    }
    mWhoAnswers = {std::move(refused), std::move(then)};
    // An action refused by two pedals is said, however often the poll said so.
    mTwoPedalsSaid = false;
    SendIdentityRequest();
    Await(Awaited::WhoAnswers);
}

void OmnarControl::AskWhoAnswersBeforeLoader(std::function<void()> then) {
    // The firmware page talks to whatever answers, a pedal found or not.
    mConnected = true;
    mPollEnabled = false;
    AskWhoAnswers("The firmware was not updated", std::move(then));
    mWhoAnswers.loaderMayAnswer = true;
}

// A second serial ends the connection before this; what follows may ask
// modal questions, so it runs from the main loop.
void OmnarControl::RunWhoAnswers() {
    if (mAwaited != Awaited::WhoAnswers || !mIdentitySerial || mAwaitTicks < kWhoAnswersTicks)
        return;
    if (mGate.OtherPedalAlone()) {
        RefuseForAnotherPedal();
        return;
    }
    GoOnOnceAnswered();
}

// The pedal on the ports is no longer the one on the panel: the action meant
// for that one sends nothing, and the new pedal is connected as the poll
// connects one.
void OmnarControl::RefuseForAnotherPedal() {
    using Gate = omnar::PedalGate;
    const WhoAnswersWait wait = std::exchange(mWhoAnswers, {});
    const std::string why = Gate::Refusal(Gate::Kind::Store, Gate::Link::OtherPedal);
    Await(Awaited::None);
    if (!wait.saidByTables)
        ShowMessage((wait.refused + ": " + why + ".").c_str());
    ForgetPedalTables(why.c_str());
    LoseDevice();
    SendIdentityRequest();
}

void OmnarControl::GoOnOnceAnswered() {
    Await(Awaited::None);
    mRunOnMainLater(
        [this, alive = std::weak_ptr<int>(mLifeToken), wait = std::exchange(mWhoAnswers, {})] {
            if (alive.expired())
                return;
            if (!mConnected && !wait.loaderMayAnswer) {
                if (!wait.saidByTables)
                    RefuseForNoPedal(wait.refused);
                return;
            }
            wait.then();
        });
}

// The second answer names no serial: the pedals are asked who answers, and
// the connection goes on. Two serials end it, with a box naming both
// (PedalAnswersAlone); one has the repeat taken as that pedal's.
bool OmnarControl::SecondPedalAnswered(omnar::AnswerWatch::Kind kind, int key, bool asked,
                                       std::span<const uint8_t> m) {
    if (asked) {
        mAnswers.Answered(kind, key);
        return false;
    }
    if (mTakingHeldReplies || !mAnswers.Repeats(kind, key))
        return false;
    mHeldReplies.emplace_back(m.begin(), m.end());
    if (mHeldTicks < 0) {
        mHeldTicks = 0;
        mHeldAnswered = false;
        SendIdentityRequest();
    }
    return true;
}

// An answer no write awaits (a refusal, an acknowledgement, a second 'W')
// may be a second pedal's, which took the write too: the pedals are asked
// who answers, and a second serial ends the connection with the box about
// two pedals (PedalAnswersAlone). One pedal alone leaves it as it is.
void OmnarControl::AskWhoSentUnaskedAnswer() {
    // Held while the pedals were asked, it was asked about already.
    if (!mConnected || mHeldTicks >= 0 || mTakingHeldReplies || mAwaited == Awaited::WhoAnswers)
        return;
    mHeldTicks = 0;
    mHeldAnswered = false;
    SendIdentityRequest();
}

bool OmnarControl::KeptWhileAskingWhoAnswers(std::span<const uint8_t> m) {
    const bool identity = m.size() > 7 && m[5] == 0x52 && m[7] == omnar::kSettingsIdentity;
    if (mHeldTicks < 0 || mTakingHeldReplies || identity)
        return false;
    mHeldReplies.emplace_back(m.begin(), m.end());
    return true;
}

// A second pedal's serial comes within ticks of the first's. With no answer
// at all, outside a stall, the replies are taken too: two pedals would both
// have answered, and a pedal that went is found by the waits of what runs.
void OmnarControl::RunHeldReplies() {
    if (mHeldTicks < 0)
        return;
    mHeldTicks += mTickIntervals;
    const bool unanswered =
        !mHeldAnswered && (mHeldTicks < kHeldDeadlineTicks || !StallNotice().empty());
    if (unanswered || mHeldTicks < kWhoAnswersTicks)
        return;
    const auto held = std::exchange(mHeldReplies, {});
    const auto changes = std::exchange(mChangesWhileHeld, {});
    mHeldTicks = -1;
    mTakingHeldReplies = true;
    // The pedal took each of the player's values after the replies held
    // before it were sent, so it holds the player's: the panel shows it too.
    auto change = changes.begin();
    for (std::size_t taken = 0; taken < held.size() && mConnected; ++taken) {
        ProcessReply(held[taken]);
        const bool applying = std::exchange(mApplyingValues, true);
        for (; change != changes.end() && change->afterHeld <= taken + 1; ++change)
            SetParamAndQueue(change->index, change->normalised);
        mApplyingValues = applying;
    }
    mTakingHeldReplies = false;
}

void OmnarControl::DropHeldReplies() {
    mHeldReplies.clear();
    mChangesWhileHeld.clear();
    mHeldTicks = -1;
}

void OmnarControl::NoteSentWhileHeld(int index) {
    const vx::IParam* param = GetParam(index);
    if (mHeldTicks >= 0 && param)
        mChangesWhileHeld.push_back(
            {mHeldReplies.size(), index, param->ToNormalised(param->CurrentValue())});
}

bool OmnarControl::TakeAskedDump(int slot) {
    if (slot < 0 || slot >= int(mDumpsAskedFor.size()) || mDumpsAskedFor[std::size_t(slot)] <= 0)
        return false;
    --mDumpsAskedFor[std::size_t(slot)];
    return true;
}

// A backup under way, or an action waiting for who answers, ends here
// without the words of a lost pedal: its caller says two pedals.
void OmnarControl::LoseDeviceToTwoPedals() {
    mBackupActive = mBackupReady = false;
    mWhoAnswers = {};
    mIRLookup = {};
    LoseDevice();
}
