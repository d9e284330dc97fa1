#pragma once

#include "framework/host/MidiInputGate.h"

#include <atomic>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

struct _jack_client;
struct _jack_port;

namespace host {

// The MIDI input's client of the JACK server, through libjack itself: its
// process callback counts the cycles it runs, so the host can tell a client
// the server runs but nothing in the program serves any more (libjack frees
// every client of the process, unknown to the server, once one of them hears
// of a server's end). Its calls wait on the server: the host makes them on
// the JACK worker, all but the listing, which reads the process's own map of
// the server's table.
class JackMidiInput : public MidiInputGate {
public:
    // Opens and activates the client; throws std::runtime_error with the reason.
    explicit JackMidiInput(const std::string& client);
    ~JackMidiInput();
    JackMidiInput(const JackMidiInput&) = delete;
    JackMidiInput& operator=(const JackMidiInput&) = delete;

    // The server's MIDI outputs, listed anew at each call; past the end the
    // name is empty.
    unsigned PortCount();
    std::string PortName(unsigned index);
    // Makes the input port and joins the listed output at `index` to it.
    void OpenPort(unsigned index, const std::string& name);
    void OpenVirtualPort(const std::string& name);
    void ClosePort();
    // Nothing is delivered of what it has not let through: at first neither
    // SysEx, timing nor active sensing.
    void IgnoreTypes(bool sysex, bool timing, bool activeSensing);
    // Whether libjack still holds its client (see JackClients): else the
    // object is kept, never called.
    bool Closable() const;
    // Cycles the client's process callback ran; read on any thread.
    uint64_t CyclesRun() const { return mCycles.load(); }

private:
    static int Process(uint32_t frames, void* self);
    void Take(std::span<const uint8_t> event);
    std::vector<std::string> SourcePorts() const;

    _jack_client* mClient = nullptr;
    uint64_t mOpened = 0; // the client's open (see JackClients)
    std::atomic<_jack_port*> mPort{nullptr};
    std::atomic<uint64_t> mCycles{0};
    std::atomic<bool> mIgnoreSysEx{true};
    std::atomic<bool> mIgnoreTiming{true};
    std::atomic<bool> mIgnoreSensing{true};
    // The process callback's own: a SysEx whose end is still to come.
    std::vector<uint8_t> mMessage;
    bool mContinuing = false;
};

} // namespace host
