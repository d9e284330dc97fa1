#pragma once

#include <jack/ringbuffer.h>

#include <cstdint>
#include <memory>
#include <span>

namespace host {

// What goes out of a JACK MIDI output port: Send puts each message in a
// ring, which the process callback empties into the port's buffer. The ring
// outlives every cycle that reads it.
class JackMidiWriter {
public:
    // Throws std::bad_alloc without memory for the ring.
    JackMidiWriter();

    // Never waits: a message the ring has no room for is dropped, and said.
    void Send(std::span<const uint8_t> message);
    // What waits for the next cycle is let go there: what is sent after it
    // goes in its place. What a cycle took before has gone.
    void LetWaitingGo();
    // On the process callback: the port's buffer for this cycle, filled.
    void Write(void* portBuffer);
    // Whether nothing waits to be sent.
    bool Empty() const { return jack_ringbuffer_read_space(mRing.get()) == 0; }
    // On the process callback: what waits is let go.
    void Drop();

private:
    void Put(std::span<const uint8_t> message);

    struct RingFree {
        void operator()(jack_ringbuffer_t* ring) const { jack_ringbuffer_free(ring); }
    };
    std::unique_ptr<jack_ringbuffer_t, RingFree> mRing;
};

} // namespace host
