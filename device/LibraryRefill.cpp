#include "device/MessageBuilders.h"
#include "device/OmnarControl.h"

#include <utility>

// Agreed to: the rebuild goes once the connection's pedal answered alone,
// at once or after the running transfer. With none connected nothing is
// touched: the library has no pedal to come from, and a pedal connected
// later with a preset it cannot send would lose its only copy.
void OmnarControl::RebuildAgreed() {
    if (!mConnected) {
        RefuseForNoPedal("The local library was not rebuilt");
        return;
    }
    if (!RebuildLibrary(true))
        RebuildAfterTransfer(true);
}

// What waits to refill the library belongs to the connection it was asked
// in: another pedal connected later must not have its presets fetched over
// the library unasked. A deferred rebuild says it was dropped, in place of
// the box that promised it; the presets a factory reset emptied are fetched
// by the next connection's sync anyway.
void OmnarControl::ForgetLibraryRefills(const char* why) {
    mResetRefill = ResetRefill::None;
    const std::string promise = std::exchange(mRebuildPromise, {});
    if (std::exchange(mLibraryRefillWanted, false))
        ShowMessageInPlaceOf(promise,
                             std::string("The local library was not rebuilt: ") + why + ".");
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
    if (mLibraryRefillWanted && RebuildLibrary(false)) {
        mLibraryRefillWanted = false;
        mRebuildPromise.clear(); // kept: it said what now happens
    }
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
