/*
 * Start writes F0 and clears the state, Add appends data bytes until the buffer is full, and
 * Finish appends F7 and returns the message.
 */
#include "framework/host/SysExAssembly.h"

namespace host {

void SysExAssembly::Start() {
    mBytes[0] = kStart;
    mSize = 1;
    mUnderway = true;
    mTooLong = false;
}

void SysExAssembly::Add(uint8_t dataByte) {
    if (mSize < kLongest)
        mBytes[mSize++] = dataByte;
    else
        mTooLong = true;
}

std::span<const uint8_t> SysExAssembly::Finish() {
    mUnderway = false;
    // A buffer filled exactly to kLongest has no room left for F7, so it is dropped as too long.
    if (mTooLong || mSize == kLongest)
        return {};
    mBytes[mSize++] = kEnd;
    return {mBytes.data(), mSize};
}

} // namespace host
