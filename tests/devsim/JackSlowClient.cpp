// A JACK client whose process callback holds each cycle: on a synchronous
// server the whole graph then runs one cycle per hold, as a loaded machine's
// graph was seen to. Started by tests with the server in JACK_DEFAULT_SERVER:
//
//   jack-slow-client NAME HOLD_MS [QUICK]
//
// lets QUICK cycles (none by default) pass unheld after each held one, as a
// synchronous server that gives up waiting on its graph runs a burst of short
// cycles between held ones. It prints "ready" once active, then "held" at the
// end of each cycle it held, and leaves the server (closing its client) when
// its stdin closes or a line "leave" comes.

#include <jack/jack.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>

namespace {

struct Hold {
    long ms = 0;
    long quick = 0;
    long cycle = 0;                // the process thread's alone
    std::atomic<bool> told{false}; // "ready" is out: the held cycles may be told
};

int HoldCycle(jack_nframes_t, void* held) {
    auto* hold = static_cast<Hold*>(held);
    if (hold->cycle++ % (hold->quick + 1) != 0)
        return 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(hold->ms));
    if (hold->told.load()) {
        std::fputs("held\n", stdout);
        std::fflush(stdout);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: jack-slow-client NAME HOLD_MS [QUICK]\n");
        return 2;
    }
    Hold hold;
    hold.ms = std::strtol(argv[2], nullptr, 10);
    hold.quick = argc == 4 ? std::strtol(argv[3], nullptr, 10) : 0;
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
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    hold.told = true;
    for (std::string line; std::getline(std::cin, line) && line != "leave";) {
    }
    jack_client_close(client);
    return 0;
}
