#pragma once

// The messages a JACK MIDI input delivers on its own thread, taken in order
// on another.

#include "tests/devsim/SimWire.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <span>

namespace devsim {

class MidiInbox {
public:
    // An input's callback (host::MidiInputGate::Set), with the inbox as `self`.
    static void Deliver(std::span<const uint8_t> message, void* self);
    // The oldest message, waiting at most timeout for one.
    std::optional<Bytes> Take(std::chrono::milliseconds timeout);

private:
    std::mutex mLock;
    std::condition_variable mArrived;
    std::deque<Bytes> mMessages;
};

} // namespace devsim
