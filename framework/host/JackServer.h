#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace host {

// What the program learns from the JACK server through a client of its own:
// whether one answers, and its news (a port come or gone, the server going
// away), told by the server instead of asked for by listing.
class IJackWatch {
public:
    virtual ~IJackWatch() = default;
    // Whether a server answers now. Opens the watch's client when it has none,
    // on the JACK worker (JackWorker.h): an open that outruns its wait answers
    // false, and a later call takes it once it ended. A failed try says
    // nothing on stderr. While a departure is not acted on
    // (ActedOn) it opens nothing and answers false: libjack frees every
    // client of a dead server at the next client opened in the process.
    virtual bool Answers() = 0;
    // Counts the server's news; any thread may read it.
    virtual uint64_t News() const = 0;
    // How often a server this watch was a client of went away.
    virtual uint64_t Departures() const = 0;
    // The program holds nothing of the servers gone up to this count.
    virtual void ActedOn(uint64_t departures) = 0;
    // Another client of the program heard the server end before the watch's
    // own did, or was thrown out (libjack then frees every client of the
    // program at the next one opened): the departure is counted now, and the
    // watch's client, left unused, is not counted again when it hears.
    virtual void Departed() = 0;
    // The last departure counted was no end of the server: libjack freed the
    // program's clients (the watch's with them) while the server ran on, as
    // it does at the next open after one the server refused.
    virtual bool ClientsLost() const { return false; }
    // Whether the server a departure came from runs on: the program's
    // client was thrown out or dropped, not ended with its server. Makes the
    // next client to tell, as Answers would.
    virtual bool ServerRanOn() { return false; }
    // The server's frame time now, the frame its last cycle began at (as the
    // watch's own client saw it), its period in frames, and which server it
    // is (the departures acted on before it came), read from the server's
    // shared state (no request); nothing while the watch has no client of a
    // live server that has run a cycle.
    struct Frames {
        uint32_t now = 0;
        uint32_t lastCycle = 0;
        uint32_t period = 0;
        uint64_t server = 0;
    };
    virtual std::optional<Frames> ServerFrames() const { return std::nullopt; }
    // How long the server's cycles stood still as the watch's own client
    // sees them: since the last one began, or the wait that one ended when
    // longer (a graph held between its cycles), or since a live server
    // began holding the making of its client, before the first cycle.
    virtual std::chrono::milliseconds CyclesStillFor() { return {}; }
    // Whether the watch's own client, of a server not known to have ended,
    // began two cycles after the time: one cycle may have been under way
    // then, the second shows the server ran on.
    virtual bool CycledSince(std::chrono::steady_clock::time_point) const { return false; }
    // How long the cycles the watch's own client saw have followed each
    // other within kJackStallBound, from the first of that run to the last:
    // nothing while the server is slow to take its client (ServerSlow) or
    // its client of a live server has seen no cycle yet; as long as can be
    // while it has none (the worker's calls tell then).
    virtual std::optional<std::chrono::milliseconds> CyclesRegularFor() const {
        return std::chrono::milliseconds::max();
    }
    // The name the server gave the program's client, which is not the one
    // asked for when another client holds that; empty before the first.
    virtual std::string ClientName() const { return {}; }
    // Whether the server the watch's client is on still lists its own
    // (`system`) ports: a listing that lacks the program's ports tells a
    // dropped client only then, not while the server dies or has gone.
    virtual bool ServerListsItsOwnPorts() { return true; }
    // How long the open of the program's client has been held by a server
    // that does not answer it (stopped, or hung); zero while none is under way.
    virtual std::chrono::milliseconds OpenHeldFor() const { return {}; }
    // A server is there but slow to take the watch's client: its open is
    // under way, or the server refused it or its activation (a held graph).
    virtual bool ServerSlow() const { return false; }
};

class JackSession;

// The watch is a view of the program's one client.
std::unique_ptr<IJackWatch> MakeJackWatch(std::shared_ptr<JackSession> session);

} // namespace host
