#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace host {

// The MIDI library's back ends the host may try, in its own terms.
enum class MidiApi { Alsa, Jack };

// The order the host tries them in: the ALSA sequencer, then JACK.
inline const std::vector<MidiApi> kDefaultMidiApiOrder = {MidiApi::Alsa, MidiApi::Jack};

// One direction's port list and open port. Every call may throw
// std::exception carrying the library's message; the host catches them all.
class IMidiPort {
public:
    virtual ~IMidiPort() = default;
    virtual unsigned PortCount() = 0;
    virtual std::string PortName(unsigned index) = 0;
    virtual void OpenPort(unsigned index, const std::string& clientPortName) = 0;
    virtual void OpenVirtualPort(const std::string& portName) = 0;
    virtual void ClosePort() = 0;
    // An open that outran the host's wait still runs (on JACK): the next
    // open of the same port takes it once it ended, and a close or another
    // open closes it in turn.
    virtual bool OpenUnderWay() const { return false; }
    // Joins the open port again to the one it was opened on, when something
    // else cut them apart (a patchbay, on JACK); true when it did.
    virtual bool Rejoin() { return false; }
};

class IMidiInput : public IMidiPort {
public:
    // Runs on the library's thread with each whole message.
    using Callback = void (*)(std::span<const uint8_t> message, void* user);
    virtual void SetCallback(Callback callback, void* user) = 0;
    virtual void CancelCallback() = 0;
    virtual void IgnoreTypes(bool sysex, bool timing, bool activeSensing) = 0;
};

class IMidiOutput : public IMidiPort {
public:
    virtual void Send(std::span<const uint8_t> message) = 0;
    // What waits to be sent and has not begun to leave is let go: what is
    // sent next goes in its place. A back end that sends at once has none.
    virtual void LetWaitingGo() {}
};

// Makes the input and output objects of one back end; throws when it cannot.
// On JACK a making that outruns the host's wait throws JackNoAnswer and goes
// on: the next call for that direction takes what it made.
class IMidiSystem {
public:
    virtual ~IMidiSystem() = default;
    virtual std::unique_ptr<IMidiInput> CreateInput(MidiApi api, const std::string& clientName,
                                                    unsigned queueSize) = 0;
    virtual std::unique_ptr<IMidiOutput> CreateOutput(MidiApi api,
                                                      const std::string& clientName) = 0;
    // The JACK server went away: an object still being made on it is never
    // handed over (nor called).
    virtual void ServerLeft() {}
    // Whether the machine has the back end at all (the ALSA sequencer's
    // device): one it lacks is never tried, so its library says nothing.
    virtual bool Offers(MidiApi) const { return true; }
};

class JackSession;

// The MIDI library itself, and on JACK views of the program's one client.
std::unique_ptr<IMidiSystem> MakeRtMidiSystem(std::shared_ptr<JackSession> session);

} // namespace host
