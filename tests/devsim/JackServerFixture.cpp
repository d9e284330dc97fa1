#include "tests/devsim/JackServerFixture.h"

#include "tests/devsim/JackServerStart.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace devsim::test {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

std::vector<std::string>
UnfinishedCycleLines(const std::string& serverStderr,
                     const std::function<bool(const std::string&)>& picked) {
    // jackd: "JackEngine::XRun: client = NAME was not finished, state = ..."
    static const std::string kClient = "client = ";
    static const std::string kUnfinished = " was not finished";
    std::vector<std::string> lines;
    std::istringstream in(serverStderr);
    for (std::string line; std::getline(in, line);) {
        const auto end = line.find(kUnfinished);
        const auto start = line.find(kClient);
        if (end != std::string::npos && start != std::string::npos && start < end &&
            picked(line.substr(start + kClient.size(), end - start - kClient.size())))
            lines.push_back(line);
    }
    return lines;
}

void JackServerTest::SetUp() {
    // The folder's random suffix also names the server and every client,
    // so parallel runs, and runs after a killed one, never meet: JACK
    // keeps a client's sockets under its name, whatever its server.
    std::string pattern = (fs::temp_directory_path() / "omnar-jack-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr) << "no temporary folder";
    mDir = pattern;
    mServerName = mDir.filename().string();
    // Clients of this process and of its children reach only the private
    // server, and never start one of their own.
    setenv("JACK_DEFAULT_SERVER", mServerName.c_str(), 1);
    setenv("JACK_NO_START_SERVER", "1", 1);
}

void JackServerTest::TearDown() {
    if (mSim) {
        mSim->Stop(5s);
    }
    // Killed by the test or here, a server keeps its row in JACK's table.
    const bool rowKept = mServer && mServer->Stop(kJackServerStopGrace) != 0;
    if (HasFailure()) {
        std::fprintf(stderr, "--- jackd stderr ---\n%s\n--- devsim stderr ---\n%s\n",
                     mServer ? mServer->StderrText().c_str() : "",
                     mSim ? mSim->StderrText().c_str() : "");
    }
    if (std::string error; rowKept && !FreeServerRow(mServerName, mDir, error)) {
        std::fprintf(stderr, "JACK's table of servers keeps the row of %s: %s\n",
                     mServerName.c_str(), error.c_str());
    }
    if (!mDir.empty()) {
        std::error_code ignored;
        fs::remove_all(mDir, ignored);
    }
}

void JackServerTest::StartServer() {
    std::string error;
    // A bound, not a speed: jackd and its first client start slowly under load.
    mServer = StartJackServer(mServerName, mDir, 30s, error, mServerPeriod, mClientWait,
                              mServerRate, mClientTimeout);
    ASSERT_TRUE(mServer) << error;
}

void JackServerTest::StartSlowClient(std::chrono::milliseconds hold, int quick,
                                     std::unique_ptr<ChildProcess>& client) const {
    std::string error;
    client = ChildProcess::Start({"env", "JACK_DEFAULT_SERVER=" + mServerName,
                                  JACK_SLOW_CLIENT_PATH, mServerName + "-slow",
                                  std::to_string(hold.count()), std::to_string(quick)},
                                 (mDir / "slow-client.err").string(), error);
    ASSERT_TRUE(client) << error;
    const auto ready = client->ReadLine(60s);
    ASSERT_EQ(ready, std::optional<std::string>("ready")) << client->StderrText();
}

bool JackServerTest::GraphHas(const std::string& question) const {
    return AskProbe(question) == "yes";
}

std::optional<std::string> JackServerTest::AskProbe(const std::string& question) const {
    ChildProcess* probe = mServer ? mServer->Companion() : nullptr;
    if (!probe || !probe->WriteLine(question))
        return std::nullopt;
    // A bound, not a speed: the probe answers from memory.
    return probe->ReadLine(10s);
}

std::vector<std::string> JackServerTest::PortsOnServer() const {
    std::vector<std::string> names;
    std::istringstream listed(AskProbe("ports").value_or(""));
    for (std::string name; std::getline(listed, name, '\t');)
        names.push_back(name);
    std::sort(names.begin(), names.end());
    return names;
}

std::optional<uint32_t> JackServerTest::ServerFrameTime() const {
    const std::optional<std::string> answer = AskProbe("frames");
    uint32_t frames = 0;
    if (!answer ||
        std::from_chars(answer->data(), answer->data() + answer->size(), frames).ec != std::errc{})
        return std::nullopt;
    return frames;
}

void JackServerTest::StartDevsim(const std::vector<std::string>& extra) {
    // Its end is the test's; this bound only ends one a killed test left. A
    // minute was less than a loaded machine's test may need the pedal for.
    std::vector<std::string> argv = {DEVSIM_PATH, "--exit-after", "600"};
    argv.insert(argv.end(), extra.begin(), extra.end());
    std::string error;
    mSim = ChildProcess::Start(argv, (mDir / "devsim.err").string(), error);
    ASSERT_TRUE(mSim) << error;
}

void JackServerTest::StartNamedDevsim() {
    ASSERT_NO_FATAL_FAILURE(StartDevsim({"--name", SimName(), "--state", (mDir / "state").string(),
                                         "--log", (mDir / "devsim.log").string(), "--commands"}));
    const auto ready = mSim->ReadLine(kDevsimReadyWait);
    ASSERT_TRUE(ready) << "no ready line within a minute";
    ASSERT_EQ(*ready, "devsim ready: in " + SimInPort() + " out " + SimOutPort());
}

} // namespace devsim::test
