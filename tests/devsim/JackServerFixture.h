#pragma once

// A private JACK server with the dummy driver and, when asked, the device
// simulator on it. Every wait is bounded; both programs are stopped and every
// file removed, whatever happens, and a failing test prints their stderr.

#include "tests/devsim/ChildProcess.h"
#include "tests/devsim/JackServerStart.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace devsim::test {

// The lines of a server's stderr saying a client had not finished its part
// of a cycle, of the clients `picked` picks by name.
std::vector<std::string>
UnfinishedCycleLines(const std::string& serverStderr,
                     const std::function<bool(const std::string&)>& picked);

class JackServerTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts jackd at mServerRate and mServerPeriod and waits up to 30 s for
    // it to answer.
    void StartServer();
    unsigned mServerRate = kDefaultJackRate;
    unsigned mServerPeriod = kDefaultJackPeriod;
    // Nothing: jackd's own, as a user's server has it.
    std::optional<std::chrono::milliseconds> mClientTimeout = kJackClientTimeout;

    // Set before StartServer by tests that kill a client outright.
    JackClientWait mClientWait = JackClientWait::Synchronous;
    // Starts devsim (ending itself after 600 s) with the extra options.
    void StartDevsim(const std::vector<std::string>& extra);
    // devsim on this server named <server>-sim, reading commands from
    // mSim->WriteLine, its ready line awaited up to 10 s.
    void StartNamedDevsim();
    std::string SimName() const { return mServerName + "-sim"; }
    std::string SimOutPort() const { return SimName() + ":midi_out"; }
    std::string SimInPort() const { return SimName() + ":midi_in"; }
    // Asked of the server's probe ("port NAME", "connected A B"), which reads
    // its own map of the graph: a tool started for each look opens and closes
    // a client each time, which can hand a client opened just then by another
    // process that client's wake-up, and stand a synchronous server still.
    bool GraphHas(const std::string& question) const;
    // The probe's answer, or nothing when it gave none (its server gone).
    std::optional<std::string> AskProbe(const std::string& question) const;
    // Every port on the server, sorted, by the probe.
    std::vector<std::string> PortsOnServer() const;
    // The server's frame count at its last cycle's start, by the probe.
    std::optional<uint32_t> ServerFrameTime() const;
    // A client on the server that holds each cycle `hold` (jack-slow-client),
    // `quick` unheld ones after each held one: a synchronous server's whole
    // graph then runs one cycle per hold. Its ready line awaited; it says
    // "held" after each held cycle and leaves at a line "leave".
    void StartSlowClient(std::chrono::milliseconds hold, int quick,
                         std::unique_ptr<ChildProcess>& client) const;

    std::filesystem::path mDir;
    std::string mServerName;
    std::unique_ptr<ChildProcess> mServer;
    std::unique_ptr<ChildProcess> mSim;
};

} // namespace devsim::test
