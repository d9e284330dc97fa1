#pragma once

// Starts a private JACK server with the dummy driver for a test or benchmark
// and waits until it answers. Shared by the GoogleTest fixture and the
// benchmarks, which cannot use a fixture.

#include "tests/devsim/ChildProcess.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace devsim::test {

// The dummy driver's own period, 1024 frames (23 ms at 44.1 kHz): every MIDI
// message waits for a cycle, so a chain of replies advances one cycle a step.
inline constexpr unsigned kDefaultJackPeriod = 1024;
inline constexpr unsigned kDefaultJackRate = 44100;

// How long devsim may take to say it is ready, or that it cannot be: it waits
// up to 30 s for its ports, each client slow to open on a loaded machine.
inline constexpr auto kDevsimReadyWait = std::chrono::seconds(60);

// JACK lists every server of the machine in one shared table of eight rows. A
// server frees its row when it ends cleanly, or a later server of the same name
// takes it over; a killed one keeps it.
inline constexpr const char* kJackServerTable = "/dev/shm/jack-shm-registry";

// How long the server waits for a client's answer before it throws the client
// out; long, as a sanitised client on a loaded machine answers slowly.
inline constexpr auto kJackClientTimeout = std::chrono::milliseconds(5000);
// How long a server may take to end on SIGTERM: it gives a client that does
// not answer the whole client timeout first. A server killed instead keeps
// its row in JACK's table of servers (see FreeServerRow).
inline constexpr auto kJackServerStopGrace = 4 * kJackClientTimeout;

// How the server waits for its clients each cycle. Synchronous: a late client
// delays the cycle instead of losing its MIDI. Asynchronous: a client that dies
// without closing (SIGKILL) is dropped at once; a synchronous server stalls for
// ten client timeouts a client first.
enum class JackClientWait { Synchronous, Asynchronous };

// jackd -n name at the given rate (44,100 Hz) with the given period in frames and
// client timeout (none: jackd's own, as a user's server starts), its stderr in
// folder/jackd.err. Returns nullptr with the reason in error when it did not
// answer within timeout.
std::unique_ptr<ChildProcess> StartJackServer(
    const std::string& name, const std::filesystem::path& folder, std::chrono::milliseconds timeout,
    std::string& error, unsigned periodFrames = kDefaultJackPeriod,
    JackClientWait wait = JackClientWait::Synchronous, unsigned sampleRate = kDefaultJackRate,
    std::optional<std::chrono::milliseconds> clientTimeout = kJackClientTimeout);

// Starts and stops a server of that name, which frees the row a killed one
// kept (see kJackServerTable), so tests that kill their server do not fill
// the table. False with the reason in error when it failed.
bool FreeServerRow(const std::string& name, const std::filesystem::path& folder,
                   std::string& error);

} // namespace devsim::test
