#pragma once

#include "framework/MidiTypes.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace host {

// A SysEx message gathered byte by byte on the MIDI input's real-time thread,
// in room of its own: nothing is allocated there. One longer than the host's
// ring takes is dropped whole at its end: cut short, it would be read as a
// different message.
class SysExAssembly {
public:
    static constexpr size_t kLongest = vx::SysExRecord::kMaxBytes;
    static constexpr uint8_t kStart = 0xF0;
    static constexpr uint8_t kEnd = 0xF7;

    bool Underway() const { return mUnderway; }
    // F0: a message begins, whatever was under way is dropped.
    void Start();
    void Add(uint8_t dataByte);
    // F7: the whole message, or nothing when it was too long.
    std::span<const uint8_t> Finish();
    // A message that lost its F7 to another status byte goes.
    void Abandon() { mUnderway = false; }

private:
    std::array<uint8_t, kLongest> mBytes{};
    size_t mSize = 0;
    bool mUnderway = false;
    bool mTooLong = false;
};

} // namespace host
