#pragma once

#include "winlayer/WinTypes.h"

#include <cstdint>
#include <mutex>
#include <span>
#include <string>

namespace vx {

// The host's MIDI output as the plug-in object uses it.
class IMidiOutputPort {
public:
    virtual ~IMidiOutputPort() = default;
    // True while a port, real or virtual, is open.
    virtual bool IsPortOpen() const = 0;
    // Sends one whole message; false when the output library reported a failure.
    virtual bool SendBytes(std::span<const uint8_t> bytes) = 0;
};

// The start's verdict on the settings file the plug-in object keeps its own
// keys in: whether they are read from it, and whether it may be written.
struct SettingsFileUse {
    bool read = true;
    bool writable = true;
};

// What the plug-in object needs of the standalone host that owns it.
class IStandaloneHostLink {
public:
    virtual ~IStandaloneHostLink() = default;
    // Null when the host has no MIDI output object.
    virtual IMidiOutputPort* MidiOutput() = 0;
    // Held around every send and around the host's port open and close: the
    // output library is not thread-safe and both main and audio thread send.
    virtual std::mutex& MidiOutputMutex() = 0;
    // Null when there is no main window.
    virtual HWND MainWindow() const = 0;
    // Looks the stored MIDI ports up again: closes a direction whose port
    // has left the system's list and reopens one whose port is listed again.
    // True when a port that was open has gone.
    virtual bool RefindMidiPorts() { return false; }
    // True once after the MIDI server stood still and runs again: what was
    // sent either way meanwhile may be lost, so a device is asked again.
    virtual bool MidiResumed() { return false; }
    // A mark of the MIDI output's progress, taken after a send, and whether
    // what was sent before it has left for the other end since: a JACK server
    // whose cycles stand still (one waiting for a client that died) takes
    // nothing. An output that hands each message over as it is sent has
    // passed every mark.
    virtual uint64_t MidiOutputMark() { return 0; }
    virtual bool MidiOutputPassed(uint64_t /*mark*/) { return true; }
    // False while the user has not chosen both MIDI ports.
    virtual bool HasMidiPortsChosen() const { return true; }
    // True while both MIDI directions have their chosen port open and joined
    // to it (a virtual port counts once open: who joins it is the user's
    // business); a message sent before is lost, and so is its answer.
    virtual bool MidiPortsJoined() const { return true; }
    // How the settings file may be used; a host that judges none uses it as it is.
    virtual SettingsFileUse SettingsFileVerdict() const { return {}; }
    // What the status row says of the audio: empty while nothing is amiss.
    virtual std::string AudioNotice() const { return {}; }
    // What the status row says over all else while the server that carries
    // MIDI and audio stands still, a pedal found or not: empty while it answers.
    virtual std::string StallNotice() const { return {}; }
};

// The start-up record handed to the plug-in object's constructor.
struct InstanceInfo {
    IStandaloneHostLink* host = nullptr;
};

} // namespace vx
