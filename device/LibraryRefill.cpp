#include "device/MessageBuilders.h"
#include "device/OmnarControl.h"

#include <utility>

namespace {

// A second pedal's identity reply comes within this many transfer ticks of
// the request, as for any action that asks who answers.
constexpr int kRebuildAskTicks = 3;

} // namespace

// Agreed to: with a pedal connected the rebuild goes once one answers alone,
// at once or after the running transfer. With none, the library has no pedal
// to come from until one connects, which the poll does once one answers
// alone: while two answered the last request they are asked again first, so
// that with two there nothing is deleted and the box about two pedals says why.
void OmnarControl::RebuildAgreed() {
    if (mConnected) {
        if (!RebuildLibrary(true))
            RebuildAfterTransfer(true);
        return;
    }
    if (GateLink(false) != omnar::PedalGate::Link::TwoPedals) {
        DeleteLibraryUntilConnected();
        return;
    }
    // An action refused by two pedals is said, however often the poll said so.
    mTwoPedalsSaid = false;
    // The request stands for the poll's, whose answers would mix with its own.
    mPollTicks = 0;
    SendIdentityRequest();
    mRebuildAskTicks = 0;
}

void OmnarControl::DeleteLibraryUntilConnected() {
    DeleteLocalLibrary();
    ShowMessage("The local library was deleted. The pedal's presets are fetched again once the "
                "pedal is connected.");
}

// A second serial said so itself (PedalAnswersAlone); one pedal alone, or
// none, leaves the library to the next connection.
void OmnarControl::RunRebuildAsk() {
    if (mRebuildAskTicks < 0 || (mRebuildAskTicks += mTickIntervals) < kRebuildAskTicks)
        return;
    mRebuildAskTicks = -1;
    if (mOtherSerialAnswered)
        return;
    if (mConnected)
        RebuildAgreed();
    else
        DeleteLibraryUntilConnected();
}

// What waits to refill the library belongs to the connection it was asked
// in: another pedal connected later must not have its presets fetched over
// the library unasked. A deferred rebuild says it was dropped; the presets
// a factory reset emptied are fetched by the next connection's sync anyway.
void OmnarControl::ForgetLibraryRefills(const char* why) {
    mResetRefill = ResetRefill::None;
    if (std::exchange(mLibraryRefillWanted, false))
        ShowMessage((std::string("The local library was not rebuilt: ") + why + ".").c_str());
}

// At a transfer tick with no transfer running.
void OmnarControl::RunLibraryRefills() {
    if (!mConnected) {
        // A restore's or an update's end disconnects the pedal itself.
        ForgetLibraryRefills("the connection to the pedal ended with the running transfer");
        return;
    }
    if (PedalBusyWith() || mAwaited != Awaited::None)
        return;
    if (mResetRefill == ResetRefill::Due) {
        mResetRefill = ResetRefill::None;
        RefillAfterReset();
        return;
    }
    if (mLibraryRefillWanted && RebuildLibrary(false))
        mLibraryRefillWanted = false;
}

// The pedal confirmed the reset that emptied the library: due now. True
// when the refill will ask for the settings at its end.
bool OmnarControl::ResetConfirmed() {
    if (mResetRefill != ResetRefill::Unconfirmed)
        return false;
    mResetRefill = ResetRefill::Due;
    return true;
}

// The pedal holds its factory presets now: every slot is fetched (no pedal
// sends the checksums recorded, its bytes being 7-bit), and the sync's end
// reads its settings and the preset it plays, as a connection's does.
void OmnarControl::RefillAfterReset() {
    mPresetChecksums.fill({0x80, 0x80});
    SendSettingsRequest(omnar::kSettingsChecksums);
    Await(Awaited::Checksums);
}
