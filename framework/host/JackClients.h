#pragma once

#include <cstdint>
#include <memory>
#include <utility>

struct _jack_client;

namespace host {

// libjack keeps one state for every client of a process: once any of them
// has heard its server end, the next client opened frees them all, without
// a word to their servers ("Jack server was closed but clients are still
// allocated, cleanup..."). A client of a gone server left open hears late
// under load, after the clients of the server come back were made, and the
// next open then frees those too: the server runs a MIDI input nothing in the
// program serves. So the clients of a gone server are closed, on the JACK
// worker before anything opened after, wherever no open since may have freed
// them; one that may have been freed is never called. Every client is opened
// through here, on the worker, so that is known.
class JackClients {
public:
    // Opens a client of the default server without starting one; counted.
    static _jack_client* Open(const char* name, unsigned* status);
    // Told by every client's end callback, on libjack's threads.
    static void HeardServerEnd();
    // Told every message of libjack's.
    static void Note(const char* message);
    // Told by each close of a client Open made, once it returned.
    static void Closed();
    // A client opened is not closed yet: its libjack threads may run.
    static bool AnyOpen();
};

// Keeps an object whose client libjack may have freed (see JackClients), or
// a server dropped without a word, until the process ends. Its clients must
// never be called again: libjack resets its shared state at the next client
// it opens after a hearing, and closing a freed client after that crashes
// (or closes whichever new client took its memory).
// The cost: libjack frees the dead clients, their threads and their shared
// memory at that next client; what stays is these objects' husks (the MIDI
// ports' objects whole, the stream without its buffers): about 20 kB of the
// program's anonymous memory a restart (48 restarts with the pedal and a
// stream on JACK; 150 kB while the stream kept its buffers), and no thread
// or /dev/shm segment.
void AbandonUntilExit(std::shared_ptr<void> object);

// On the worker: an object whose client libjack still holds is let go (its
// client closes); one whose client it may have freed is kept, uncalled.
template <class T>
void CloseOrKeep(std::shared_ptr<T> object) {
    if constexpr (requires { object->Closable(); }) {
        if (object && !object->Closable())
            AbandonUntilExit(std::move(object));
    }
}

} // namespace host
