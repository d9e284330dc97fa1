#pragma once

// The simulator's two JACK MIDI ports, on its one client of the server
// (host::JackSession): <name>:midi_in receives from the editor,
// <name>:midi_out sends to it.

#include "tests/devsim/MidiInbox.h"
#include "tests/devsim/SimWire.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace host {
class JackSession;
} // namespace host

namespace devsim {

class JackMidiPorts {
public:
    ~JackMidiPorts();
    JackMidiPorts(const JackMidiPorts&) = delete;
    JackMidiPorts& operator=(const JackMidiPorts&) = delete;

    // Tries until both ports exist, the time is up or giveUp answers true
    // between two tries; on failure error holds JACK's last complaint, and
    // noServer whether it was that no server runs. JACK's
    // own error and info lines are silenced for the process: the caller says
    // in one line what went wrong.
    static std::unique_ptr<JackMidiPorts> Open(const std::string& name,
                                               std::chrono::milliseconds patience,
                                               const std::function<bool()>& giveUp,
                                               std::string& error, bool& noServer);

    const std::string& InputPortName() const { return mInputName; }
    const std::string& OutputPortName() const { return mOutputName; }

    void Send(const Bytes& message);
    // The oldest received message, waiting at most timeout for one.
    std::optional<Bytes> Receive(std::chrono::milliseconds timeout);

private:
    JackMidiPorts() = default;
    bool TryOpen(const std::string& name, std::string& error, bool& noServer);

    // Before the client, whose input delivers to it.
    MidiInbox mInbox;
    std::unique_ptr<host::JackSession> mSession;
    std::string mInputName;
    std::string mOutputName;
};

} // namespace devsim
