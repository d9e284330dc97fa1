// A JACK client whose process callback holds each cycle: on a synchronous
// server the whole graph then runs one cycle per hold, as a loaded machine's
// graph was seen to. Started by tests with the server in JACK_DEFAULT_SERVER:
//
//   jack-slow-client NAME HOLD_MS
//
// prints "ready" once active, and leaves the server (closing its client) when
// its stdin closes or a line "leave" comes.

#include <jack/jack.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>

namespace {

int HoldCycle(jack_nframes_t, void* hold) {
    std::this_thread::sleep_for(std::chrono::milliseconds(*static_cast<long*>(hold)));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: jack-slow-client NAME HOLD_MS\n");
        return 2;
    }
    long hold = std::strtol(argv[2], nullptr, 10);
    jack_status_t status;
    jack_client_t* client = jack_client_open(argv[1], JackNoStartServer, &status);
    if (!client) {
        std::fprintf(stderr, "jack-slow-client: no client (status 0x%x)\n", unsigned(status));
        return 1;
    }
    jack_set_process_callback(client, &HoldCycle, &hold);
    if (jack_activate(client) != 0) {
        std::fprintf(stderr, "jack-slow-client: the client did not activate\n");
        return 1;
    }
    std::cout << "ready" << std::endl;
    for (std::string line; std::getline(std::cin, line) && line != "leave";) {
    }
    jack_client_close(client);
    return 0;
}
