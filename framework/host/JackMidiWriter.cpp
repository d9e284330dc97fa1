#include "framework/host/JackMidiWriter.h"

#include <jack/midiport.h>

#include <cstdio>
#include <new>

namespace host {

namespace {

// As much as the MIDI library held: several of the pedal's longest messages.
constexpr size_t kRingBytes = 16384;

using Length = uint32_t;

} // namespace

JackMidiWriter::JackMidiWriter() : mRing(jack_ringbuffer_create(kRingBytes)) {
    if (!mRing)
        throw std::bad_alloc();
}

void JackMidiWriter::Send(std::span<const uint8_t> message) {
    if (!message.empty())
        Put(message);
}

// A record of no bytes: the cycle that reads it lets go of what it took
// before it from the ring.
void JackMidiWriter::LetWaitingGo() {
    Put({});
}

void JackMidiWriter::Put(std::span<const uint8_t> message) {
    const Length length = static_cast<Length>(message.size());
    if (jack_ringbuffer_write_space(mRing.get()) < sizeof length + length) {
        std::fprintf(stderr,
                     "OmnarControl: the JACK MIDI output is full: a message of %u bytes "
                     "is dropped\n",
                     length);
        return;
    }
    // Made readable at once, length and bytes: a cycle that lets go of
    // what waits never cuts a message in two.
    jack_ringbuffer_data_t room[2];
    jack_ringbuffer_get_write_vector(mRing.get(), room);
    size_t at = 0;
    const auto put = [&](const void* bytes, size_t count) {
        const auto* from = static_cast<const char*>(bytes);
        for (size_t i = 0; i < count; ++i, ++at) {
            const bool first = at < room[0].len;
            (first ? room[0].buf : room[1].buf)[first ? at : at - room[0].len] = from[i];
        }
    };
    put(&length, sizeof length);
    put(message.data(), length);
    jack_ringbuffer_write_advance(mRing.get(), at);
}

// A message the port has no room for in this cycle is dropped, as the MIDI
// library did: held for the next instead, an upload cut by the pedal's end
// was never said to have failed.
void JackMidiWriter::Write(void* buffer) {
    jack_ringbuffer_t* ring = mRing.get();
    jack_midi_clear_buffer(buffer);
    Length length = 0;
    while (jack_ringbuffer_peek(ring, reinterpret_cast<char*>(&length), sizeof length) ==
               sizeof length &&
           jack_ringbuffer_read_space(ring) >= sizeof length + length) {
        jack_ringbuffer_read_advance(ring, sizeof length);
        if (length == 0) {
            jack_midi_clear_buffer(buffer);
            continue;
        }
        jack_midi_data_t* event = jack_midi_event_reserve(buffer, 0, length);
        if (!event) {
            jack_ringbuffer_read_advance(ring, length);
            continue;
        }
        jack_ringbuffer_read(ring, reinterpret_cast<char*>(event), length);
    }
}

void JackMidiWriter::Drop() {
    jack_ringbuffer_read_advance(mRing.get(), jack_ringbuffer_read_space(mRing.get()));
}

} // namespace host
