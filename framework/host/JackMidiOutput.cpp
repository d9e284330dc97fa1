#include "framework/host/JackMidiOutput.h"

#include "framework/host/JackCallbacks.h"

#include <jack/jack.h>
#include <jack/midiport.h>

#include <cstdio>
#include <stdexcept>

namespace host {

namespace {

// As much as the MIDI library held: several of the pedal's longest messages.
constexpr size_t kRingBytes = 16384;

using Length = uint32_t;

} // namespace

JackMidiOutput::JackMidiOutput(const std::string& client)
    : JackMidiClient(client, Side::Output), mRing(jack_ringbuffer_create(kRingBytes)) {
    if (!mRing)
        throw std::runtime_error("no memory for the MIDI client \"" + client + "\"");
    Activate(&Uncancelled<&JackMidiOutput::Process>::Call, this);
}

JackMidiOutput::~JackMidiOutput() {
    Close();
}

void JackMidiOutput::Send(std::span<const uint8_t> message) {
    const Length length = static_cast<Length>(message.size());
    if (message.empty())
        return;
    if (jack_ringbuffer_write_space(mRing.get()) < sizeof length + length) {
        std::fprintf(stderr,
                     "OmnarControl: the JACK MIDI output is full: a message of %u bytes "
                     "is dropped\n",
                     length);
        return;
    }
    jack_ringbuffer_write(mRing.get(), reinterpret_cast<const char*>(&length), sizeof length);
    jack_ringbuffer_write(mRing.get(), reinterpret_cast<const char*>(message.data()), length);
}

// A message the port has no room for in this cycle is dropped, as the MIDI
// library did: held for the next instead, an upload cut by the pedal's end
// was never said to have failed.
int JackMidiOutput::Process(jack_nframes_t frames, void* self) {
    auto* output = static_cast<JackMidiOutput*>(self);
    jack_ringbuffer_t* ring = output->mRing.get();
    jack_port_t* port = output->Port();
    if (!port)
        return 0;
    void* buffer = jack_port_get_buffer(port, frames);
    jack_midi_clear_buffer(buffer);
    Length length = 0;
    while (jack_ringbuffer_peek(ring, reinterpret_cast<char*>(&length), sizeof length) ==
               sizeof length &&
           jack_ringbuffer_read_space(ring) >= sizeof length + length) {
        jack_ringbuffer_read_advance(ring, sizeof length);
        jack_midi_data_t* event = jack_midi_event_reserve(buffer, 0, length);
        if (!event) {
            jack_ringbuffer_read_advance(ring, length);
            continue;
        }
        jack_ringbuffer_read(ring, reinterpret_cast<char*>(event), length);
    }
    return 0;
}

} // namespace host
