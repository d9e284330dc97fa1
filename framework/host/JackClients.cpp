#include "framework/host/JackClients.h"

#include "framework/host/JackMessages.h"

#include <jack/jack.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <vector>

namespace host {

namespace {

constexpr char kCleanup[] = "Jack server was closed but clients are still allocated";

std::atomic<uint64_t> gOpensBegun{0};
// The first open that may have freed every client made before it.
std::atomic<uint64_t> gFreedBefore{0};
// A client heard its server end since the last open: the next one frees all.
std::atomic<bool> gHeard{false};
// Clients opened and not closed since.
std::atomic<int64_t> gOpen{0};

void FreedBefore(uint64_t open) {
    uint64_t known = gFreedBefore.load();
    while (known < open && !gFreedBefore.compare_exchange_weak(known, open)) {
    }
}

} // namespace

jack_client_t* JackClients::Open(const char* name, unsigned* status) {
    ++gOpensBegun;
    jack_status_t said{};
    jack_client_t* client = jack_client_open(name, JackNoStartServer, &said);
    // An open that ends after a hearing is taken for one that freed every
    // client before it, whether or not libjack said so (the hearing may have
    // come just before it began); libjack starts afresh with it.
    if (gHeard.exchange(false))
        FreedBefore(gOpensBegun.load());
    if (client)
        ++gOpen;
    if (status)
        *status = said;
    return client;
}

void JackClients::HeardServerEnd() {
    gHeard = true;
}

void JackClients::Note(const char* message) {
    // Said inside the open that frees: that open's own client stands.
    if (std::strncmp(message, kCleanup, sizeof kCleanup - 1) == 0)
        FreedBefore(gOpensBegun.load());
}

void JackClients::Closed() {
    --gOpen;
}

bool JackClients::AnyOpen() {
    return gOpen.load() > 0;
}

void AbandonUntilExit(std::shared_ptr<void> object) {
    // Reachable from here until the end, so a leak check counts none of it.
    static auto* kept = new std::vector<std::shared_ptr<void>>;
    static std::mutex guard;
    std::lock_guard lock(guard);
    kept->push_back(std::move(object));
}

} // namespace host
