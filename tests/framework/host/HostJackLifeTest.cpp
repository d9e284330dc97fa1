// A JACK server killed under a running stream and open MIDI ports, then
// started again. The host leaves the dead server's clients alone, tells the
// editor its ports went, takes Preferences' calls meanwhile, and is back on
// the new server with the pedal and a running stream through nothing but the
// port watch's calls; the status row says no server runs until the stream
// runs again. And a stream's client thrown out by a server that runs on.
// Run on the ThreadSanitizer tree too: libjack's threads tell of the end
// while the main thread reads what they set.
#include "framework/host/JackWorker.h"
#include "tests/framework/host/HostJackFixture.h"
#include "tests/support/Within.h"

#include <sys/socket.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <utility>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

using namespace host;
using namespace host::test;
using omnar::test::Within;

namespace {

// Armed by a test: runs on the JACK worker before the host's next listing
// (the test links with --wrap=jack_get_ports).
std::mutex gBeforeListingMutex;
std::function<void()> gBeforeListing;

} // namespace

extern "C" const char** __real_jack_get_ports(jack_client_t* client, const char* name,
                                              const char* type, unsigned long flags);
extern "C" const char** __wrap_jack_get_ports(jack_client_t* client, const char* name,
                                              const char* type, unsigned long flags) {
    std::function<void()> before;
    {
        const std::lock_guard lock(gBeforeListingMutex);
        before = std::exchange(gBeforeListing, nullptr);
    }
    if (before)
        before();
    return __real_jack_get_ports(client, name, type, flags);
}

namespace {

// The stream comes back at the port watch's looks, which the program's timer
// goes on making after the pedal answered; a stream opened anew counts its
// frames from nought.
bool StreamRunsAgain(StandaloneHost& host) {
    std::optional<uint32_t> openedAt;
    return Within(
        20s,
        [&] {
            host.RefindMidiPorts();
            if (!host.Audio() || !host.Audio()->IsStreamOpen()) {
                openedAt.reset();
                return false;
            }
            if (!openedAt)
                openedAt = host.FramesProcessed();
            return host.FramesProcessed() > *openedAt;
        },
        100ms);
}

} // namespace

TEST_F(HostJackTest, AServerKilledUnderARunningStreamIsLeftAndJoinedAgain) {
    mClientWait = devsim::test::JackClientWait::Asynchronous;
    ASSERT_NO_FATAL_FAILURE(StartHost({"server life", false, false, false}));
    ASSERT_TRUE(ExchangeIdentity(Editor()));
    ASSERT_TRUE(Within(10s, [&] { return mHost->FramesProcessed() > 0; })) << "no audio ran";

    mServer->Kill();
    mSim->Kill();
    ASSERT_TRUE(Within(10s, [&] { return mHost->RefindMidiPorts(); }))
        << "the server's end went unnoticed for 10 s";
    EXPECT_FALSE(mHost->MidiOutput() && mHost->MidiOutput()->IsPortOpen());
    // The status row names the server, not only the pedal's absence.
    const auto serverNamed = [&] {
        mHost->RefindMidiPorts();
        return mHost->AudioNotice() == StandaloneHost::kNoJackMessage;
    };
    EXPECT_TRUE(Within(10s, serverNamed))
        << "the status row says \"" << mHost->AudioNotice() << "\"";
    // What Preferences > OK calls while the server is down.
    EXPECT_FALSE(mHost->OpenMidiPortByName(MidiDirection::Input, mHost->Settings().midiInput));
    EXPECT_FALSE(mHost->OpenMidiPortByName(MidiDirection::Output, mHost->Settings().midiOutput));
    EXPECT_FALSE(mHost->ApplyAudioSettings());

    ASSERT_NO_FATAL_FAILURE(StartServer());
    ASSERT_NO_FATAL_FAILURE(StartNamedDevsim());
    bool answered = false;
    for (const auto deadline = Clock::now() + 30s; !answered && Clock::now() < deadline;) {
        mHost->RefindMidiPorts();
        Editor().replies.clear();
        answered = ExchangeIdentity(Editor(), 5s);
    }
    EXPECT_TRUE(answered) << "the pedal did not answer on the new server";
    EXPECT_TRUE(StreamRunsAgain(*mHost)) << "the stream did not run again";
    EXPECT_EQ(mHost->AudioNotice(), "") << "the row still says no server runs";
    EXPECT_EQ(mHost->Settings().midiInput, SimOutPort());
    EXPECT_EQ(mHost->Settings().midiOutput, SimInPort());
    // Its end is awaited, not timed: a loaded machine may take long.
    omnar::test::EndsWithin(kHostEndWait, "the host's end", [&] { mHost.reset(); });
}

// A server killed is heard in the middle of a port look, after the look
// found no end to leave: what it lists then, or what its gone client cannot,
// is no client dropped by a server that runs on. Only its end is said.
TEST_F(HostJackTest, AServerKilledDuringAPortLookIsSaidToHaveGoneAlone) {
    mClientWait = devsim::test::JackClientWait::Asynchronous;
    ASSERT_NO_FATAL_FAILURE(StartServer());
    ASSERT_NO_FATAL_FAILURE(StartNamedDevsim());
    const auto session = std::make_shared<JackSession>(kProgramClientName);
    ASSERT_NO_FATAL_FAILURE(MakeHost({"killed mid-look", false, false, false}, session));
    ASSERT_TRUE(mHost->StartUp());
    ASSERT_TRUE(mHost->ApplyAudioSettings());
    ASSERT_TRUE(ExchangeIdentity(Editor()));
    ASSERT_TRUE(Within(10s, [&] { return mHost->FramesProcessed() > 0; })) << "no audio ran";
    ASSERT_TRUE(Within(10s, [] { return JackWorker::Idle(); })) << "the worker stayed busy";

    const uint64_t departures = session->Departures();
    std::atomic<bool> heard{false};
    {
        const std::lock_guard lock(gBeforeListingMutex);
        gBeforeListing = [&] {
            mServer->Kill();
            mSim->Kill();
            heard = Within(10s, [&] { return session->Departures() > departures; });
        };
    }
    testing::internal::CaptureStderr();
    const bool noticed = Within(
        20s, [&] { return mHost->RefindMidiPorts(); }, 100ms);
    const std::string said = testing::internal::GetCapturedStderr();
    {
        const std::lock_guard lock(gBeforeListingMutex);
        gBeforeListing = nullptr;
    }
    ASSERT_TRUE(heard) << "the client never heard its server's end";
    EXPECT_TRUE(noticed) << "the server's end went unnoticed:\n" << said;
    EXPECT_EQ(said.find("dropped the program's clients"), std::string::npos) << said;
    EXPECT_NE(said.find("the JACK server went away"), std::string::npos) << said;
    omnar::test::EndsWithin(kHostEndWait, "the host's end", [&] { mHost.reset(); });
}

namespace {

// The program's open sockets, by their inode.
std::map<std::string, int> OpenSockets() {
    std::map<std::string, int> sockets;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
        if (!error && target.starts_with("socket:"))
            sockets[target] = std::stoi(entry.path().filename().string());
    }
    return sockets;
}

} // namespace

// A running server may throw a client out, and libjack then tells it, as at
// an end, through its shutdown callback. The program's one client is thrown
// out whole: it is made anew on the same server, which did not end: nothing
// says it went away, and the pedal and the stream are back on it through the
// port watch's calls alone.
TEST_F(HostJackTest, AStreamThrownOutByARunningServerIsNoServersEnd) {
    // A synchronous server stands for many client timeouts on a client gone
    // mid-graph, as on a pedal switched off (see the fixture).
    mClientWait = devsim::test::JackClientWait::Asynchronous;
    // The sockets the host opens are its one client's.
    const auto before = OpenSockets();
    ASSERT_NO_FATAL_FAILURE(StartHost({"thrown out", false, false, false}));
    ASSERT_TRUE(ExchangeIdentity(Editor()));
    ASSERT_TRUE(Within(10s, [&] { return mHost->FramesProcessed() > 0; })) << "no audio ran";
    ASSERT_TRUE(Within(10s, [] { return JackWorker::Idle(); })) << "the worker stayed busy";
    std::map<std::string, int> sockets;
    for (const auto& [inode, socket] : OpenSockets())
        if (!before.contains(inode))
            sockets.emplace(inode, socket);

    testing::internal::CaptureStderr();
    // Cut from the server, the client hears what a thrown-out one does, and
    // the server drops it from its graph. A number whose socket
    // closed since may be another client's by now: only the same socket is cut.
    const auto open = OpenSockets();
    for (const auto& [inode, socket] : sockets)
        if (const auto now = open.find(inode); now != open.end() && now->second == socket)
            shutdown(socket, SHUT_RDWR);
    const bool heard = Within(10s, [&] { return mHost->Audio()->ServerGone(); });
    bool noServerSaid = false;
    bool answered = false;
    // A bound, not a speed: the server waits on each client it drops.
    for (const auto deadline = Clock::now() + 60s; heard && !answered && Clock::now() < deadline;) {
        mHost->RefindMidiPorts();
        noServerSaid |= mHost->AudioNotice() == StandaloneHost::kNoJackMessage;
        Editor().replies.clear();
        answered = ExchangeIdentity(Editor(), 5s);
    }
    const std::string said = testing::internal::GetCapturedStderr();
    ASSERT_FALSE(sockets.empty()) << "the host opened no socket";
    ASSERT_TRUE(heard) << "the client never heard it was thrown out";
    EXPECT_EQ(said.find("the JACK server went away"), std::string::npos) << said;
    EXPECT_NE(said.find("the JACK server dropped the program's clients"), std::string::npos)
        << said;
    EXPECT_FALSE(noServerSaid) << "the status row said no server runs";
    EXPECT_TRUE(answered) << "the pedal did not answer again:\n" << said;
    EXPECT_TRUE(StreamRunsAgain(*mHost)) << "the stream did not run again:\n" << said;
    omnar::test::EndsWithin(kHostEndWait, "the host's end", [&] { mHost.reset(); });
}

// Whatever still holds the program's JACK session at the host's end (a port
// kept uncalled until the process ends does), the host's end closes its one
// client: the process would otherwise end with it open, its callbacks
// running into what the end took down, and a synchronous server waiting on
// it.
TEST_F(HostJackTest, TheHostsEndClosesItsClientWhateverHoldsTheSession) {
    ASSERT_NO_FATAL_FAILURE(StartServer());
    ASSERT_NO_FATAL_FAILURE(StartNamedDevsim());
    const auto kept = std::make_shared<JackSession>(kProgramClientName);
    ASSERT_NO_FATAL_FAILURE(MakeHost({"kept", false, false, false}, kept));
    ASSERT_TRUE(mHost->StartUp());
    ASSERT_TRUE(ExchangeIdentity(Editor()));
    ASSERT_EQ(ProgramClientsOnServer(), std::vector<std::string>{kProgramClientName});
    omnar::test::EndsWithin(kHostEndWait, "the host's end", [&] { mHost.reset(); });
    EXPECT_TRUE(Within(10s, [&] { return ProgramClientsOnServer().empty(); }))
        << "the program's client stayed on the server after the host's end";
    EXPECT_FALSE(kept->Reach()) << "a client was made again after the host's end";
}
