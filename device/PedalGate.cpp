#include "device/PedalGate.h"

#include "device/DeviceMessage.h"

#include <algorithm>

namespace omnar {
// Named: the protocol library is built as one unit, whose other files have
// constants of these names.
namespace pedal_gate {

// The older header of the alternative parameter path and of the block
// loader: 00 21 11, then its group.
constexpr std::uint8_t kOtherMakerId[] = {0x00, 0x21, 0x11};
constexpr std::uint8_t kAltHeaderGroup = 0x04;
constexpr std::uint8_t kAltHeaderRequest = 0x02;
constexpr std::uint8_t kBlockLoaderGroup = 0x01;

constexpr std::uint8_t kParamChange = 0x50;
// The parameter whose change stores the edit buffer in the slot it names.
constexpr std::uint8_t kStoreParamId = 0x12;

PedalGate::Kind EditorCommandKind(std::span<const std::uint8_t> m) {
    using Kind = PedalGate::Kind;
    switch (m[5]) {
    case 0x40: // a preset's dump asked for
    case 0x55: // settings or identity asked for
    case 0x5A: // bulk begin: the checksums asked for
    case 0x5B: // bulk end
    case 0x5F: // the editor closes
    case 0x69: // an IR's dump asked for
    case 0x6A: // a block of IR names asked for
        return Kind::Request;
    case 0x20: // the panel to the edit buffer
    case 0x23: // a preset selected
        return Kind::Play;
    case kParamChange:
        return m.size() > 7 && m[7] == kStoreParamId ? Kind::Store : Kind::Play;
    default:
        return Kind::Store;
    }
}

bool HasMaker(std::span<const std::uint8_t> m, std::span<const std::uint8_t> maker) {
    return std::equal(maker.begin(), maker.end(), m.begin() + 1);
}

} // namespace pedal_gate

using namespace pedal_gate;

PedalGate::Kind PedalGate::KindOf(std::span<const std::uint8_t> m) {
    if (m.size() < 6 || m[0] != kSysExStart)
        return Kind::Store;
    if (HasMaker(m, kMakerId)) {
        if (m[4] == kLoaderGroup)
            return Kind::Loader;
        if (m[4] == kEditorGroup)
            return EditorCommandKind(m);
        return Kind::Store;
    }
    if (HasMaker(m, kOtherMakerId)) {
        if (m[4] == kBlockLoaderGroup)
            return Kind::Loader;
        if (m[4] == kAltHeaderGroup)
            return m[5] == kAltHeaderRequest ? Kind::Request : Kind::Play;
    }
    return Kind::Store;
}

const char* PedalGate::Refusal(Kind kind, Link link) {
    if (kind == Kind::Request || link == Link::OnePedal)
        return nullptr;
    switch (link) {
    case Link::TwoPedals:
        return "two pedals answer on these MIDI ports";
    case Link::None:
        // A pedal started in its loader answers nothing but the loader's messages.
        return kind == Kind::Loader ? nullptr : "the pedal is not connected";
    case Link::Busy:
        // The edit buffer is no transfer's: the player's values go meanwhile.
        return kind == Kind::Play ? nullptr : "the pedal is busy with another transfer";
    case Link::OtherPedal:
        // Not the pedal on the panel: its edits and stores are another's.
        return "another pedal answered on these MIDI ports";
    case Link::OnePedal:
        break;
    }
    return nullptr;
}

bool PedalGate::Pass(std::span<const std::uint8_t> message, Link link, const char* busyWith) {
    const char* why = Refusal(KindOf(message), link);
    if (!why)
        return true;
    mLastRefusal = link == Link::Busy && busyWith ? busyWith : why;
    return false;
}

void PedalGate::Asked() {
    mPedalAnswered = mOtherAnswered = false;
}

void PedalGate::Answered(const std::string& serial) {
    if (mPedal && *mPedal == serial) {
        mPedalAnswered = true;
        mAlone = !mOtherAnswered;
        return;
    }
    mOtherAnswered = true;
    mAlone = false;
}

void PedalGate::Connected(const std::string& serial) {
    mPedal = serial;
    mAlone = mPedalAnswered = true;
    mOtherAnswered = false;
}

void PedalGate::Lost() {
    mPedal.reset();
    mAlone = false;
}

} // namespace omnar
