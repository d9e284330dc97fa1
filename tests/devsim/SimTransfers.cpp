// Packed transfers into the pedal: IR uploads and restores, and the firmware loader.

#include "tests/devsim/DeviceSim.h"

#include <algorithm>

namespace devsim {

namespace {

// OnIRFirst accepts a first part only when it declares this packed size; any other size is
// refused.
constexpr std::size_t kIRPackedSize = 2785;
// Bound on a declared firmware size: 65535 * 8 / 7 + 1 = 74897 + 1 = 74898 packed bytes. A
// declared size of 0 or above this leaves the loader.
constexpr std::size_t kMaxFirmwarePacked = 65535 * 8 / 7 + 1;
constexpr std::uint8_t kLoaderReady = 0x12;
constexpr std::uint8_t kLoaderDone = 0x14;
constexpr std::uint8_t kLoaderError = 0x15;

// Three 7-bit digits, high first, make one 21-bit value: 0x00 0x15 0x61 gives 21 * 128 + 97 =
// 2785.
std::size_t Read21(ByteView m, std::size_t at) {
    return (std::size_t{m[at]} << 14) | (std::size_t{m[at + 1]} << 7) | m[at + 2];
}

// Compares the two digits CheckDigits gives for the low 14 bits of the data's sum with the two the
// sender put after the data.
bool CheckMatches(ByteView data, std::uint8_t hi, std::uint8_t lo) {
    const auto check = CheckDigits(SumOf(data) & 0x3FFF);
    return check[0] == hi && check[1] == lo;
}

} // namespace

// Starts a new upload, dropping any earlier one. Slot and declared size are read from fixed bytes,
// and the data runs from byte 12 to all but the last byte. The sender gets 's' (restore) or 'c'
// (upload) only for an existing slot and the expected size.
DeviceSim::Outcome DeviceSim::OnIRFirst(ByteView m, bool restore) {
    mUpload = {};
    mUpload.active = true;
    mUpload.restore = restore;
    // Two 7-bit digits: m[7] = 1 and m[8] = 3 give slot 131.
    mUpload.slot = m[7] * 128 + m[8];
    mUpload.declared = Read21(m, 9);
    mUpload.packed.assign(m.begin() + 12, m.end() - 1);
    const bool slotOk = mUpload.slot < kFactoryIRFirst + kFactoryIRCount;
    if (slotOk && mUpload.declared == kIRPackedSize) {
        return {{restore ? BuildShortReply('s') : BuildShortReply('c')}, {}};
    }
    const char* why = slotOk ? "refused: packed size is not 2785" : "refused: no such IR";
    // A refused restore part is answered at once, or the restore would wait for ever.
    mUpload = {};
    return {{BuildShortReply(restore ? '~' : 'b')}, why};
}

DeviceSim::Outcome DeviceSim::OnIRMiddle(ByteView m) {
    if (!mUpload.active) {
        return {{}, "ignored: no IR transfer under way"};
    }
    // A middle part's data runs from byte 7 to all but the last byte.
    const ByteView data = m.subspan(7, m.size() - 8);
    // The upload stays active but marked failed, so the last part is refused rather than stored.
    if (mUpload.packed.size() + data.size() > mUpload.declared) {
        // Held back rather than stored: a sender that never stops must not grow it.
        mUpload.failed = true;
        return {{}, "more data than declared"};
    }
    mUpload.packed.insert(mUpload.packed.end(), data.begin(), data.end());
    return {};
}

DeviceSim::Outcome DeviceSim::OnIRLast(ByteView m) {
    // The last part's byte 5 decides restore or upload; one that does not match how the transfer
    // began is refused and clears it.
    const bool restore = m[5] == 0x79;
    const Bytes refusal = BuildShortReply(restore ? '~' : 'b');
    if (!mUpload.active || mUpload.restore != restore) {
        mUpload = {};
        return {{refusal}, "refused: no IR transfer under way"};
    }
    // Moved out and reset first, so every return below leaves no transfer under way.
    Upload upload = std::move(mUpload);
    mUpload = {};
    // The last part ends with two check digits and one closing byte, which are kept out of the
    // data.
    upload.packed.insert(upload.packed.end(), m.begin() + 7, m.end() - 3);
    const std::uint8_t hi = m[m.size() - 3];
    const std::uint8_t lo = m[m.size() - 2];
    if (upload.failed || upload.packed.size() != upload.declared) {
        return {{refusal}, "refused: transfer incomplete or oversized"};
    }
    if (!CheckMatches(upload.packed, hi, lo)) {
        return {{refusal}, "refused: bad transfer checksum"};
    }
    const Bytes image = Unpack7To8(upload.packed);
    IRImage stored;
    std::copy_n(image.begin(), stored.size(), stored.begin());
    // Slots below kUserIRCount are user IRs; higher ones index the factory IRs from
    // kFactoryIRFirst.
    if (upload.slot < kUserIRCount) {
        mState.userIRs[upload.slot] = stored;
    } else {
        mState.factoryIRs[upload.slot - kFactoryIRFirst] = stored;
    }
    return {{BuildShortReply(restore ? '}' : 'a')}, "IR stored"};
}

DeviceSim::Outcome DeviceSim::OnLoader(ByteView m, std::int64_t nowMs) {
    // Until 0x10 starts the loader, every other loader command is answered with an error.
    if (!mState.loaderActive && m[5] != 0x10) {
        return {{BuildLoaderReply(kLoaderError)}, "refused: the loader is not running"};
    }
    switch (m[5]) {
    case 0x10:
        mState.loaderActive = true;
        mLoader = {};
        return {{BuildLoaderReply(kLoaderReady)}, "loader entered"};
    // A start resets any earlier transfer and reads the declared size from bytes 6 to 8; its own
    // data follows from byte 9.
    case 0x13:
        mLoader = {};
        mLoader.started = true;
        mLoader.declared = Read21(m, 6);
        if (mLoader.declared == 0 || mLoader.declared > kMaxFirmwarePacked) {
            return LeaveLoader(
                {{BuildLoaderReply(kLoaderError)}, "refused: packed size out of range"});
        }
        return LoaderAppend(m.subspan(9, m.size() - 10), nowMs);
    default:
        if (!mLoader.started) {
            return LeaveLoader({{BuildLoaderReply(kLoaderError)}, "refused: chunk before start"});
        }
        return LoaderAppend(m.subspan(6, m.size() - 7), nowMs);
    }
}

// Gathers chunks until the declared size plus two check digits have come. With 100 declared, it
// waits for 102 bytes, and bytes 100 and 101 are the check. More than that, or a wrong check, ends
// the loader with an error.
DeviceSim::Outcome DeviceSim::LoaderAppend(ByteView data, std::int64_t nowMs) {
    mLoader.received.insert(mLoader.received.end(), data.begin(), data.end());
    const std::size_t total = mLoader.declared + 2;
    if (mLoader.received.size() < total) {
        return {};
    }
    const ByteView packed = ByteView(mLoader.received).first(mLoader.declared);
    if (mLoader.received.size() > total ||
        !CheckMatches(packed, mLoader.received[total - 2], mLoader.received[total - 1])) {
        return LeaveLoader({{BuildLoaderReply(kLoaderError)}, "refused: bad firmware transfer"});
    }
    mState.firmware = Unpack7To8(packed);
    ++mState.firmwareUpdates;
    // While the clock is before this time, the pedal counts as rebooting.
    mRebootUntilMs = nowMs + mOptions.rebootMs;
    return LeaveLoader({{BuildLoaderReply(kLoaderDone)}, "firmware accepted, rebooting"});
}

// Every end of a transfer, accepted or refused, clears the loader's state here.
DeviceSim::Outcome DeviceSim::LeaveLoader(Outcome outcome) {
    mState.loaderActive = false;
    mLoader = {};
    return outcome;
}

} // namespace devsim
