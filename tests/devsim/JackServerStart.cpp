#include "tests/devsim/JackServerStart.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sys/file.h>
#include <unistd.h>

namespace devsim::test {

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

// Once eight rows of the table are held no server starts at all.
constexpr const char* kTableFull = "Too many servers already active";

// Asked from a child process: a test process that once opened a client stays
// attached to the server table it saw then, and after a stale table is
// replaced it would never find another server again. The probe that got an
// answer stays, its client open, until the server ends (see
// jack-server-probe). It may take the whole time left: on a loaded machine a
// client's handshake alone can outlast a few seconds, and a probe cut short
// never answers however often it is asked.
std::unique_ptr<ChildProcess> AnsweringProbe(const std::string& name, const fs::path& folder,
                                             Clock::time_point deadline) {
    std::string ignored;
    auto probe = ChildProcess::Start({JACK_SERVER_PROBE_PATH, name},
                                     (folder / "probe.err").string(), ignored);
    if (!probe) {
        return nullptr;
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    const std::optional<std::string> line = probe->ReadLine(std::max(left, 1000ms));
    return line && *line == "answers" ? std::move(probe) : nullptr;
}

// A zombie counts as ended: it holds no row any more, whoever reaps it.
bool AnyJackServerRuns() {
    for (const auto& entry : fs::directory_iterator("/proc")) {
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line)) {
            continue;
        }
        const auto open = line.find('(');
        const auto close = line.rfind(')');
        if (open != std::string::npos && close != std::string::npos && close + 2 < line.size() &&
            line.compare(open + 1, close - open - 1, "jackd") == 0 && line[close + 2] != 'Z') {
            return true;
        }
    }
    return false;
}

// Servers of tests and benchmarks start one at a time, so a full table found
// while no jackd runs holds only the rows of the dead.
class StartLock {
public:
    StartLock()
        : mFd(open((fs::temp_directory_path() / "omnar-jackd-start.lock").c_str(),
                   O_RDWR | O_CREAT | O_CLOEXEC, 0666)) {
        if (mFd >= 0) {
            while (flock(mFd, LOCK_EX) != 0 && errno == EINTR) {
            }
        }
    }
    ~StartLock() {
        if (mFd >= 0) {
            close(mFd); // also releases the lock
        }
    }
    StartLock(const StartLock&) = delete;
    StartLock& operator=(const StartLock&) = delete;

private:
    int mFd;
};

enum class Outcome { Answers, TableFull, Failed };

Outcome TryStart(const std::string& name, const fs::path& folder, std::chrono::milliseconds timeout,
                 unsigned periodFrames, unsigned sampleRate, JackClientWait wait,
                 std::optional<std::chrono::milliseconds> clientTimeout,
                 std::unique_ptr<ChildProcess>& server, std::string& error) {
    // A long client timeout (see kJackClientTimeout) unless the test asks
    // for jackd's own. Synchronous:
    // a late client delays the cycle instead of losing its MIDI, as the
    // firmware transfer, which has no acknowledgements, would show.
    std::vector<std::string> argv = {"jackd", "-n", name};
    if (wait == JackClientWait::Synchronous)
        argv.push_back("-S");
    argv.push_back("--no-realtime");
    if (clientTimeout)
        argv.insert(argv.end(), {"-t", std::to_string(clientTimeout->count())});
    argv.insert(argv.end(), {"-d", "dummy", "-r", std::to_string(sampleRate), "-p",
                             std::to_string(periodFrames)});
    server = ChildProcess::Start(argv, (folder / "jackd.err").string(), error);
    if (!server) {
        return Outcome::Failed;
    }
    const auto deadline = Clock::now() + timeout;
    std::unique_ptr<ChildProcess> probe;
    while (!(probe = AnsweringProbe(name, folder, deadline))) {
        if (server->WaitForExit(100ms)) {
            const std::string output = server->StderrText();
            server.reset();
            error = "jackd ended early:\n" + output;
            return output.find(kTableFull) != std::string::npos ? Outcome::TableFull
                                                                : Outcome::Failed;
        }
        if (Clock::now() >= deadline) {
            error =
                "the JACK server did not answer within " +
                std::to_string(std::chrono::duration_cast<std::chrono::seconds>(timeout).count()) +
                " s:\n" + server->StderrText();
            server.reset();
            return Outcome::Failed;
        }
    }
    server->KeepBeside(std::move(probe));
    return Outcome::Answers;
}

} // namespace

std::unique_ptr<ChildProcess>
StartJackServer(const std::string& name, const fs::path& folder, std::chrono::milliseconds timeout,
                std::string& error, unsigned periodFrames, JackClientWait wait, unsigned sampleRate,
                std::optional<std::chrono::milliseconds> clientTimeout) {
    const StartLock lock;
    std::unique_ptr<ChildProcess> server;
    Outcome outcome = TryStart(name, folder, timeout, periodFrames, sampleRate, wait, clientTimeout,
                               server, error);
    if (outcome == Outcome::TableFull) {
        if (AnyJackServerRuns()) {
            error += "(every row of " + std::string(kJackServerTable) +
                     " is taken and a jackd still runs, so none is known to be free)";
            return nullptr;
        }
        // Only the dead are listed: jackd makes a fresh table when none exists.
        std::error_code ignored;
        fs::remove(kJackServerTable, ignored);
        outcome = TryStart(name, folder, timeout, periodFrames, sampleRate, wait, clientTimeout,
                           server, error);
    }
    return outcome == Outcome::Answers ? std::move(server) : nullptr;
}

bool FreeServerRow(const std::string& name, const fs::path& folder, std::string& error) {
    // jackd takes over a dead row of its own name before it looks for a free one.
    const std::unique_ptr<ChildProcess> server = StartJackServer(name, folder, 30s, error);
    if (!server) {
        return false;
    }
    if (server->Stop(kJackServerStopGrace) != 0) {
        error = "the JACK server that was to free its row did not end on SIGTERM";
        return false;
    }
    return true;
}

} // namespace devsim::test
