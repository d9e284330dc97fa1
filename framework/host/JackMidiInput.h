#pragma once

#include "framework/host/JackMidiClient.h"
#include "framework/host/JackMidiReader.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace host {

// The MIDI input's client of the JACK server, through libjack itself: its
// process callback counts the cycles it runs, so the host can tell a client
// the server runs but nothing in the program serves any more (libjack frees
// every client of the process, unknown to the server, once one of them hears
// of a server's end). The port's calls are its JackMidiClient's.
class JackMidiInput : public JackMidiReader, public JackMidiClient {
public:
    // Opens and activates the client; throws std::runtime_error with the reason.
    explicit JackMidiInput(const std::string& client);
    ~JackMidiInput();

    // Cycles the client's process callback ran; read on any thread.
    uint64_t CyclesRun() const { return mCycles.load(); }

private:
    static int Process(uint32_t frames, void* self);

    std::atomic<uint64_t> mCycles{0};
};

} // namespace host
