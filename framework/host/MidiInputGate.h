#pragma once

#include "framework/host/MidiSystem.h"

#include <atomic>
#include <cstdint>
#include <span>
#include <thread>

namespace host {

// What an input's receiving thread delivers through. Set and cancelled on
// the main thread and read on the receiving one, which its own handover does
// not order after the main thread's writes.
class MidiInputGate {
public:
    void Deliver(std::span<const uint8_t> message) {
        if (!mCallback.load())
            return;
        // Counted before the callback is read again, so a cancel either
        // finds the call counted or is seen by it.
        ++mForwarding;
        if (const IMidiInput::Callback call = mCallback.load())
            call(message, mUser.load());
        --mForwarding;
    }
    void Set(IMidiInput::Callback call, void* user) {
        mUser = user;
        mCallback = call;
    }
    // Returns once no call is under way: the callback's target may go next,
    // while a JACK client's close, and so its thread, can end much later.
    void Cancel() {
        mCallback = nullptr;
        while (mForwarding.load() != 0)
            std::this_thread::yield();
    }

private:
    std::atomic<IMidiInput::Callback> mCallback{nullptr};
    std::atomic<void*> mUser{nullptr};
    std::atomic<int> mForwarding{0}; // calls of the callback under way
};

} // namespace host
