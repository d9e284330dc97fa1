// Tells which clients come to a JACK server, from a process of its own:
//
//   jack-client-arrivals NAME
//
// opens an active client NAME (only an active client hears of others),
// prints "listening", then "arrived CLIENT" for each client that registers,
// until its stdin closes or the server ends. A test that kept such a client
// in its own process would share libjack's state for that process with the
// client under test: once one of them heard of a server's end, libjack frees
// both at the next open, and the test's later close of its own runs into
// freed memory.

#include <jack/jack.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

namespace {

void ServerEnded(void*) {
    std::_Exit(0);
}

// Called on libjack's notification thread, the only one that prints after
// the start.
void OnClient(const char* name, int registered, void*) {
    if (!registered)
        return;
    std::printf("arrived %s\n", name);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: jack-client-arrivals NAME\n");
        return 2;
    }
    jack_status_t status;
    jack_client_t* client = jack_client_open(argv[1], JackNoStartServer, &status);
    if (!client) {
        std::fprintf(stderr, "jack-client-arrivals: no client (status 0x%x)\n", unsigned(status));
        return 1;
    }
    jack_on_shutdown(client, &ServerEnded, nullptr);
    jack_set_client_registration_callback(client, &OnClient, nullptr);
    if (jack_activate(client) != 0) {
        std::fprintf(stderr, "jack-client-arrivals: the client did not activate\n");
        return 1;
    }
    std::fputs("listening\n", stdout);
    std::fflush(stdout);
    for (std::string line; std::getline(std::cin, line);) {
    }
    jack_client_close(client);
    return 0;
}
