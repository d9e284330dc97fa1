/*
 * Runs the simulated pedal until SIGINT, SIGTERM or the --exit-after deadline. It opens the
 * optional log and builds a DeviceSim from factory state, the option overrides, saved slot files
 * and fault rules. It then waits for the JACK ports and prints a ready line. Each loop turn
 * receives at most one message and feeds it to the sim. It then runs any console lines, collects
 * the sim's due messages and sends the outbox paced by gapMs, and it writes the trace. At the end
 * it saves the state folder and closes the ports within a bounded time. It returns 0, 1 when
 * saving failed, 2 when the log cannot be opened, or 3 when the JACK ports did not open.
 */
#include "tests/devsim/DevsimRun.h"

#include "platform/sys/File.h"

#include "tests/devsim/DeviceSim.h"
#include "tests/devsim/JackMidiPorts.h"
#include "tests/devsim/SimConsole.h"
#include "tests/devsim/SimSlotFiles.h"
#include "tests/support/Watchdog.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <optional>
#include <unistd.h>

namespace devsim {

namespace {

using Clock = std::chrono::steady_clock;
// A server just started on a loaded machine may take seconds for each client.
constexpr auto kPortPatience = std::chrono::seconds(30);
// Caps each Receive wait, so a stop, console lines and the deadline are looked at at least every
// 20 ms.
constexpr std::int64_t kIdleWaitMs = 20;
// Closing a JACK client waits on libjack's own thread, which was seen to hold
// it for good while its server was being stopped; by then the pedal's state
// is saved, so the close gets a few seconds and the program then ends anyway.
constexpr auto kClosePatience = std::chrono::seconds(3);

// A zero timeout makes sigtimedwait a poll: it answers the number of a pending SIGINT or SIGTERM
// and consumes it, so each stop is seen by one call only.
bool StopRequested() {
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGINT);
    sigaddset(&stops, SIGTERM);
    const timespec now{0, 0};
    return sigtimedwait(&stops, nullptr, &now) > 0;
}

// With a log, every entry becomes one line holding the time in seconds, the direction, the length
// and the first 12 bytes in hex. A 20-byte message, for example, shows 12 bytes then " ..".
// Without a log, only entries whose text holds " -- " go to stderr. The trace is cleared
// afterwards, so each entry is written once.
void WriteTrace(DeviceSim& sim, std::FILE* log) {
    for (const TraceEntry& entry : sim.Trace()) {
        const bool noted = entry.text.find(" -- ") != std::string::npos;
        if (log) {
            std::fprintf(log, "%9.3f %s %3zu", entry.timeMs / 1000.0,
                         entry.outgoing ? "out" : "in ", entry.bytes.size());
            for (std::size_t i = 0; i < std::min<std::size_t>(entry.bytes.size(), 12); ++i) {
                std::fprintf(log, " %02X", entry.bytes[i]);
            }
            std::fprintf(log, "%s  %s\n", entry.bytes.size() > 12 ? " .." : "", entry.text.c_str());
            // A flush per entry keeps the log complete up to the last message even if the process
            // is killed.
            std::fflush(log);
        } else if (noted) {
            std::fprintf(stderr, "devsim: %s\n", entry.text.c_str());
        }
    }
    sim.ClearTrace();
}

SimState InitialState(const DevsimOptions& options) {
    SimState state = FactoryState();
    state.versionByte = options.versionByte;
    state.serial = options.serial;
    if (!options.stateDir.empty()) {
        // Slot files load after the overrides and may replace parts of that state; each problem is
        // reported and the run still starts.
        for (const std::string& problem : LoadSlotFiles(options.stateDir, state)) {
            std::fprintf(stderr, "devsim: %s\n", problem.c_str());
        }
    }
    return state;
}

} // namespace

int RunDevsim(const DevsimOptions& options) {
    sys::UniqueFile log;
    if (!options.logFile.empty()) {
        log = sys::OpenFile(options.logFile.c_str(), "w");
        if (!log) {
            std::perror(("devsim: cannot open log " + options.logFile).c_str());
            // A log that cannot be opened counts as a bad option, exit code 2.
            return 2;
        }
    }
    DeviceSim sim(InitialState(options));
    for (const FaultRule& rule : options.faults) {
        sim.AddFault(rule);
    }

    // A stop while the ports are awaited ends the wait; nothing has changed
    // yet, so there is no state to save.
    bool stopped = false;
    // Records whether a stop ended the wait, since Open's null result alone does not say why it
    // gave up.
    const auto stopWaiting = [&] { return stopped = StopRequested(); };
    std::string error;
    bool noServer = false;
    auto ports = JackMidiPorts::Open(options.name, kPortPatience, stopWaiting, error, noServer);
    if (stopped) {
        return 0;
    }
    if (!ports && noServer) {
        const char* server = std::getenv("JACK_DEFAULT_SERVER");
        std::fprintf(stderr, "devsim: no JACK server is running (JACK_DEFAULT_SERVER=%s)\n",
                     server && *server ? server : "default");
        return 3;
    }
    if (!ports) {
        std::fprintf(stderr, "devsim: JACK ports not opened: %s\n", error.c_str());
        return 3;
    }
    std::printf("devsim ready: in %s out %s\n", ports->InputPortName().c_str(),
                ports->OutputPortName().c_str());
    std::fflush(stdout);

    const auto start = Clock::now();
    const auto nowMs = [&] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    };
    // -1 means no deadline; --exit-after 2.5 gives 2500 ms.
    const std::int64_t endMs = options.exitAfterSeconds > 0
                                   ? static_cast<std::int64_t>(options.exitAfterSeconds * 1000)
                                   : -1;
    std::deque<Bytes> outbox;
    std::int64_t nextSendMs = 0;
    std::optional<ConsoleInput> console;
    if (options.commands) {
        console.emplace(STDIN_FILENO);
    }

    while (!StopRequested() && (endMs < 0 || nowMs() < endMs)) {
        std::int64_t waitMs = kIdleWaitMs;
        if (!outbox.empty()) {
            // Waits only until the next send is allowed: with nextSendMs 103 and now 100 it waits
            // 3 ms, and an overdue send waits 0.
            waitMs = std::clamp<std::int64_t>(nextSendMs - nowMs(), 0, kIdleWaitMs);
        } else if (const std::int64_t due = sim.NextDueMs(); due >= 0) {
            waitMs = std::clamp<std::int64_t>(due - nowMs(), 0, kIdleWaitMs);
        }
        if (auto message = ports->Receive(std::chrono::milliseconds(waitMs))) {
            for (Bytes& reply : sim.Receive(*message, nowMs())) {
                outbox.push_back(std::move(reply));
            }
        }
        // A bad line is reported and the rest still run: a test's typo must not end the pedal.
        for (const std::string& line :
             console ? console->TakeLines() : std::vector<std::string>{}) {
            const ConsoleOutcome outcome = RunConsoleLine(line, sim, options.stateDir, nowMs());
            if (!outcome.error.empty()) {
                std::fprintf(stderr, "devsim: %s: %s\n", line.c_str(), outcome.error.c_str());
            }
            if (!outcome.reply.empty()) {
                std::printf("%s\n", outcome.reply.c_str());
                std::fflush(stdout);
            }
        }
        for (Bytes& due : sim.Poll(nowMs())) {
            outbox.push_back(std::move(due));
        }
        // One message per gap, so the editor's input queue is not flooded.
        while (!outbox.empty() && nowMs() >= nextSendMs) {
            ports->Send(outbox.front());
            outbox.pop_front();
            nextSendMs = nowMs() + options.gapMs;
        }
        WriteTrace(sim, log.get());
    }

    // Messages still in the outbox when the loop ends are never sent.
    int status = 0;
    if (!options.stateDir.empty()) {
        if (const std::string failure = SaveSlotFiles(options.stateDir, sim.State());
            !failure.empty()) {
            std::fprintf(stderr, "devsim: state not saved: %s\n", failure.c_str());
            status = 1;
        }
    }
    // ports.reset() runs the JackMidiPorts destructor, which cancels input and closes the JACK
    // client.
    omnar::test::EndsWithin(
        kClosePatience, "devsim: closing its JACK ports", [&] { ports.reset(); }, status);
    return status;
}

} // namespace devsim
