#pragma once

#include <string>

namespace host {

// Gives libjack the program's hooks, once, before any client is made (the
// JACK worker's start makes the call): its messages go through the program's
// own filter, and the threads it makes carry a name of their own. What it
// says while a JackQuiet lives on the same thread (a server looked for,
// which may not be there) is dropped; the rest is copied into a fixed ring,
// without a lock or an allocation, as libjack may speak on a real-time
// thread. libjack reads the hooks unguarded from any of its threads, so
// nothing sets them again: the audio library's JACK driver, which would put
// in a silent filter of its own, is never made.
void RouteJackMessages();

// On the main loop: libjack's lines copied since, each one line of the
// program's log, and how many a full ring dropped.
void WriteJackLines();

// Why libjack refused a client, from the status word of jack_client_open.
std::string JackOpenFailure(unsigned status);

class JackQuiet {
public:
    JackQuiet();
    ~JackQuiet();
    JackQuiet(const JackQuiet&) = delete;
    JackQuiet& operator=(const JackQuiet&) = delete;
};

} // namespace host
