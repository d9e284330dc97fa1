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

private:
    void TakeInSysEx(uint8_t byte);
    void DeliverOther(std::span<const uint8_t> message);

    std::atomic<bool> mIgnoreSysEx{true};
    std::atomic<bool> mIgnoreTiming{true};
    std::atomic<bool> mIgnoreSensing{true};
    // The process callback's own: a SysEx whose end is still to come.
    SysExAssembly mSysEx;
};

} // namespace host
