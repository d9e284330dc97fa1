#pragma once

#include "framework/host/MidiInputGate.h"
#include "framework/host/SysExAssembly.h"

#include <atomic>
#include <cstdint>
#include <span>

namespace host {

// What a process callback reads from a JACK MIDI input port, made whole
// messages and delivered through the gate. Called on that callback alone; it
// allocates nothing there.
class JackMidiReader : public MidiInputGate {
public:
    // Every event of the port's buffer in this cycle.
    void Read(void* portBuffer, uint32_t frames);
    // Nothing is delivered of what it has not let through: at first neither
    // SysEx, timing nor active sensing.
    void IgnoreTypes(bool sysex, bool timing, bool activeSensing);
    // One event's bytes; a SysEx may come in several.
    void Take(std::span<const uint8_t> event);
    // The reader outlives the objects that deliver through it, and a new one
    // sets its callback before the old one is cancelled: an object cancels
    // only the callback it set itself. Main thread.
    void SetFor(const void* owner, IMidiInput::Callback call, void* user) {
        mOwner = owner;
        Set(call, user);
    }
    void CancelFor(const void* owner) {
        if (mOwner == owner)
            Cancel();
    }

private:
    void TakeInSysEx(uint8_t byte);
    void DeliverOther(std::span<const uint8_t> message);

    std::atomic<bool> mIgnoreSysEx{true};
    std::atomic<bool> mIgnoreTiming{true};
    std::atomic<bool> mIgnoreSensing{true};
    const void* mOwner = nullptr; // the main thread's
    // The process callback's own: a SysEx whose end is still to come.
    SysExAssembly mSysEx;
};

} // namespace host
