#include "device/OmnarControl.h"
#include "device/ReplyRules.h"

#include <string>
#include <utility>

// Each answer to an identity request names its pedal's serial. A second
// serial to the same request is a second pedal on the ports: what either
// sends would reach the library as one pedal's, so the connection ends, and
// none is made until a request is answered by one pedal alone.
bool OmnarControl::PedalAnswersAlone(std::span<const uint8_t> m) {
    const std::string serial =
        omnar::ReceivedPresetName(m.subspan(omnar::kIdentitySerialAt, omnar::kTextFieldSize));
    if (!mIdentitySerial || *mIdentitySerial == serial) {
        mIdentitySerial = serial;
        return !mTwoPedals;
    }
    mOtherSerialAnswered = true;
    if (mConnected)
        LoseDevice();
    if (!std::exchange(mTwoPedals, true))
        ShowMessage(("Two pedals answer on these MIDI ports: " + *mIdentitySerial + " and " +
                     serial +
                     ".\nConnect only one of them: the editor reads and writes nothing until "
                     "one pedal answers alone.")
                        .c_str());
    return false;
}
