#pragma once

#include "framework/host/JackMidiClient.h"
#include "framework/host/MidiInputGate.h"
#include "framework/host/SysExAssembly.h"

#include <atomic>
#include <cstdint>
#include <span>
#include <string>

namespace host {

// The MIDI input's client of the JACK server, through libjack itself: its
// process callback counts the cycles it runs, so the host can tell a client
// the server runs but nothing in the program serves any more (libjack frees
// every client of the process, unknown to the server, once one of them hears
// of a server's end). The port's calls are its JackMidiClient's.
class JackMidiInput : public MidiInputGate, public JackMidiClient {
public:
    // Opens and activates the client; throws std::runtime_error with the reason.
    explicit JackMidiInput(const std::string& client);
    ~JackMidiInput();

    // Nothing is delivered of what it has not let through: at first neither
    // SysEx, timing nor active sensing.
    void IgnoreTypes(bool sysex, bool timing, bool activeSensing);
    // Cycles the client's process callback ran; read on any thread.
    uint64_t CyclesRun() const { return mCycles.load(); }

private:
    static int Process(uint32_t frames, void* self);
    void Take(std::span<const uint8_t> event);
    void TakeInSysEx(uint8_t byte);
    void DeliverOther(std::span<const uint8_t> message);

    std::atomic<uint64_t> mCycles{0};
    std::atomic<bool> mIgnoreSysEx{true};
    std::atomic<bool> mIgnoreTiming{true};
    std::atomic<bool> mIgnoreSensing{true};
    // The process callback's own: a SysEx whose end is still to come.
    SysExAssembly mSysEx;
};

} // namespace host
