#pragma once

#include <string>

namespace host {

// Sends libjack's messages through the program's own filter: what it says
// while a JackQuiet lives on the same thread (a server looked for, which may
// not be there) is dropped; the rest goes to the program's log, one line each. The audio
// library's JACK driver puts in a silent filter of its own whenever it is
// made, so this is called again after each.
void RouteJackMessages();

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
