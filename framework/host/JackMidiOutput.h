#pragma once

#include "framework/host/JackMidiClient.h"

#include "framework/host/JackMidiWriter.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace host {

// The MIDI output's client of the JACK server, through libjack itself: Send
// puts each message in a ring, which the process callback empties into the
// port. Its end stops the client's cycles before the ring goes: the MIDI
// library freed its ring first, and a cycle under way on a loaded machine
// then read freed memory, so the process could crash at a close. The port's
// calls are its JackMidiClient's.
class JackMidiOutput : public JackMidiClient {
public:
    // Opens and activates the client; throws std::runtime_error with the reason.
    explicit JackMidiOutput(const std::string& client);
    ~JackMidiOutput();

    void Send(std::span<const uint8_t> message) { mWriter.Send(message); }

private:
    static int Process(uint32_t frames, void* self);

    // Freed even when the activation throws, after the destructor's Close.
    JackMidiWriter mWriter;
};

} // namespace host
