// Tells when a JACK server answers, and then stays: started by tests with the
// server's name,
//
//   jack-server-probe NAME
//
// it opens a client (no ports, never active) and prints "answers", or ends
// with 1 when the server does not take it. It keeps the client until its
// stdin closes or the server ends, and answers "yes" or "no" to each line
// read from its own map of the server's graph:
//
//   port NAME        whether the server has that port
//   connected A B    whether port A is connected to port B
//   client NAME      whether the server has a client of that name, ports or none
//
// (with port names that hold spaces, a line's words are tab-separated)
//
// and with a line of its own to these:
//
//   ports            every port of the server, tab-separated
//   frames           the server's frame count at its last cycle's start
//
// A probe that closed its client at once could hand that client's wake-up
// to a client another process opened just then (libjack keeps one per client
// number in each process, and forgets a gone client's late): that client
// never ran, and a synchronous server stood still for ten client timeouts.

#include <jack/jack.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>

namespace {

void ServerEnded(void*) {
    std::_Exit(0);
}

bool Asked(jack_client_t* client, const std::string& line) {
    std::string verb, port, other;
    if (line.find('\t') != std::string::npos) {
        // Names that hold spaces come tab-separated.
        std::istringstream fields(line);
        std::getline(fields, verb, '\t');
        std::getline(fields, port, '\t');
        std::getline(fields, other, '\t');
    } else {
        std::istringstream words(line);
        words >> verb >> port >> other;
    }
    if (verb == "client") {
        // The name is the rest of the line: a client's name may hold spaces.
        const std::string name = line.size() > verb.size() ? line.substr(verb.size() + 1) : "";
        char* uuid = jack_get_uuid_for_client_name(client, name.c_str());
        const bool known = uuid != nullptr;
        jack_free(uuid);
        return known;
    }
    const jack_port_t* found = jack_port_by_name(client, port.c_str());
    if (verb == "port")
        return found != nullptr;
    return verb == "connected" && found && jack_port_connected_to(found, other.c_str());
}

std::string Answer(jack_client_t* client, const std::string& line) {
    if (line == "frames")
        return std::to_string(jack_last_frame_time(client));
    if (line == "ports") {
        std::string names;
        if (const char** ports = jack_get_ports(client, nullptr, nullptr, 0)) {
            for (const char** port = ports; *port; ++port)
                names += (names.empty() ? "" : "\t") + std::string(*port);
            jack_free(static_cast<void*>(ports));
        }
        return names;
    }
    return Asked(client, line) ? "yes" : "no";
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: jack-server-probe NAME\n");
        return 2;
    }
    jack_status_t status;
    jack_client_t* client = jack_client_open(
        "server-probe", jack_options_t(JackNoStartServer | JackServerName), &status, argv[1]);
    if (!client)
        return 1;
    jack_on_shutdown(client, &ServerEnded, nullptr);
    std::fputs("answers\n", stdout);
    std::fflush(stdout);
    for (std::string line; std::getline(std::cin, line);) {
        std::fputs((Answer(client, line) + "\n").c_str(), stdout);
        std::fflush(stdout);
    }
    jack_client_close(client);
    return 0;
}
