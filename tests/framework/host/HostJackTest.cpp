// The host end to end on a private JACK server: the editor's identity request
// reaches the device simulator, and the reply comes back through the MIDI
// callback and the rings to the editor on the main thread.
#include "framework/host/JackSession.h"
#include "tests/devsim/ClientArrivals.h"
#include "tests/framework/host/HostJackFixture.h"
#include "tests/support/StoppedProcess.h"

#include <jack/ringbuffer.h>

#include <atomic>
#include <dlfcn.h>
#include <fstream>
#include <span>
#include <string>
#include <thread>

using namespace host;
using namespace host::test;

TEST_F(HostJackTest, DefaultOrderLandsOnJackWhereTheSequencerCannotOpen) {
    RunRow({"default order", false, false, true});
}

TEST_F(HostJackTest, PortsOpenedByName) {
    RunRow({"ports by name", false, false, false});
}

TEST_F(HostJackTest, VirtualPortsJoinedByHand) {
    RunRow({"virtual ports", true, false, false});
}

TEST_F(HostJackTest, NoAudioDeviceStillAnswersMidi) {
    RunRow({"no audio device", false, true, false});
}

// The pedal switched off (devsim killed, its ports gone) and on again under
// the same names: the host notices the open ports gone, keeps the names, and
// reopens them once they are listed again.
TEST_F(HostJackTest, APedalSwitchedOffAndOnIsReachedAgainUnderItsNames) {
    mClientWait = devsim::test::JackClientWait::Asynchronous;
    ASSERT_NO_FATAL_FAILURE(StartHost({"restart", false, true, false}));
    ASSERT_TRUE(ExchangeIdentity(Editor()));
    mSim->Kill();
    // The server drops a client that died without closing after its client
    // timeout (5 s); a synchronous one would stall for ten of them per client.
    const auto gone = [&] {
        const auto deadline = Clock::now() + 30s;
        while (Clock::now() < deadline) {
            if (mHost->RefindMidiPorts())
                return true;
            std::this_thread::sleep_for(5ms);
        }
        return false;
    };
    ASSERT_TRUE(gone()) << "the ports' end went unnoticed for 30 s";
    ASSERT_NO_FATAL_FAILURE(StartNamedDevsim());
    // Looked up again as the editor's port watch does, until the pedal answers.
    bool answered = false;
    for (int attempt = 0; attempt < 4 && !answered; ++attempt) {
        mHost->RefindMidiPorts();
        Editor().replies.clear();
        answered = ExchangeIdentity(Editor(), 5s);
    }
    EXPECT_TRUE(answered) << "the pedal did not answer through the reopened ports";
    EXPECT_EQ(mHost->Settings().midiInput, SimOutPort());
    EXPECT_EQ(mHost->Settings().midiOutput, SimInPort());
}

// A send on JACK has left once the server has run a whole cycle after it. A
// server that stands still (stopped here, as one waiting on a client that
// died stands) passes no mark taken meanwhile, and does once it runs again.
TEST_F(HostJackTest, AMarkPassesOnlyOnceTheServerRanPastIt) {
    ASSERT_NO_FATAL_FAILURE(StartHost({"marks", false, true, false}));
    ASSERT_TRUE(ExchangeIdentity(Editor()));
    // The program's client has a mark once it has seen a cycle.
    uint64_t sent = 0;
    ASSERT_TRUE(omnar::test::Within(10s, [&] {
        mHost->RefindMidiPorts();
        sent = mHost->MidiOutputMark();
        return sent != 0;
    })) << "no mark on JACK";
    EXPECT_TRUE(omnar::test::Within(10s, [&] { return mHost->MidiOutputPassed(sent); }))
        << "a running server passed no mark";
    {
        omnar::test::StoppedProcess server(mServer->Pid());
        ASSERT_TRUE(server.Stopped(10s)) << "the server did not stop";
        const uint64_t held = mHost->MidiOutputMark();
        EXPECT_FALSE(mHost->MidiOutputPassed(held)) << "a stopped server passed a mark";
        server.Resume();
        EXPECT_TRUE(omnar::test::Within(10s, [&] { return mHost->MidiOutputPassed(held); }))
            << "the server running again passed no mark";
    }
    // A server gone takes nothing more: a mark taken on it never passes.
    const uint64_t last = mHost->MidiOutputMark();
    ASSERT_NE(last, 0u);
    mServer->Kill();
    ASSERT_TRUE(omnar::test::Within(30s, [&] { return mHost->RefindMidiPorts(); }))
        << "the server's end went unnoticed";
    EXPECT_FALSE(mHost->MidiOutputPassed(last)) << "a gone server passed a mark";
    omnar::test::EndsWithin(kHostEndWait, "the host's end", [&] { mHost.reset(); });
}

namespace {

// The program's clients among those that came to the server since `arrivals`
// began listening: every one not named after the server, as the test's own
// and the pedal's are. Told up to a client opened now, which the server
// tells of after every one before it.
std::vector<std::string> ProgramArrivals(devsim::test::ClientArrivals& arrivals,
                                         const std::string& server) {
    static int markers = 0;
    const std::string marker = server + "-marker-" + std::to_string(++markers);
    if (jack_client_t* client = jack_client_open(marker.c_str(), JackNoStartServer, nullptr))
        jack_client_close(client);
    std::vector<std::string> arrived;
    const bool told = omnar::test::Within(10s, [&] {
        arrived = arrivals.Arrived();
        return std::find(arrived.begin(), arrived.end(), marker) != arrived.end();
    });
    EXPECT_TRUE(told) << "the server told of no client " << marker;
    std::erase_if(arrived, [&](const std::string& name) { return name.starts_with(server); });
    return arrived;
}

// What the server has of a client: its audio ports of one direction, as a
// client of the test's own sees them.
unsigned AudioPorts(jack_client_t* look, const std::string& client, unsigned long flags) {
    unsigned count = 0;
    if (const char** ports =
            jack_get_ports(look, ("^" + client + ":").c_str(), JACK_DEFAULT_AUDIO_TYPE, flags)) {
        while (ports[count])
            ++count;
        jack_free(static_cast<void*>(ports));
    }
    return count;
}

} // namespace

// The host on JACK is one client of the server, under the program's name,
// carrying its audio and MIDI ports; listing the audio devices opens no
// other, and gives a device per client with audio ports as the server has
// them: its channels, the server's rate, the first as the default.
TEST_F(HostJackTest, TheHostIsOneClientAndItsListingAgreesWithTheServer) {
    ASSERT_NO_FATAL_FAILURE(StartServer());
    ASSERT_NO_FATAL_FAILURE(StartNamedDevsim());
    // A second device beside the dummy driver's "system": 3 ports in, 1 out.
    const std::string box = mServerName + "-box";
    const std::unique_ptr<jack_client_t, int (*)(jack_client_t*)> device(
        jack_client_open(box.c_str(), JackNoStartServer, nullptr), &jack_client_close);
    ASSERT_NE(device, nullptr);
    for (const char* port : {"in_1", "in_2", "in_3"})
        ASSERT_NE(
            jack_port_register(device.get(), port, JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0),
            nullptr);
    ASSERT_NE(
        jack_port_register(device.get(), "out_1", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0),
        nullptr);
    devsim::test::ClientArrivals arrivals(mServerName + "-arrivals", mDir);
    ASSERT_TRUE(arrivals.Listening());

    ASSERT_NO_FATAL_FAILURE(MakeHost({"one client", false, false, false}));
    {
        // As the program starts.
        const StandaloneHost::StartBatch once(*mHost);
        ASSERT_TRUE(mHost->StartUp());
        ASSERT_TRUE(mHost->ApplyAudioSettings());
    }
    ASSERT_TRUE(ExchangeIdentity(Editor()));
    EXPECT_EQ(ProgramArrivals(arrivals, mServerName), std::vector<std::string>{kProgramClientName});
    const std::vector<std::string> ports = PortsOnServer();
    std::vector<std::string> own;
    std::copy_if(ports.begin(), ports.end(), std::back_inserter(own),
                 [](const std::string& port) { return port.starts_with(kProgramClientName); });
    for (const char* name : {kInputPortName, kOutputPortName, "out_1"})
        EXPECT_THAT(own, testing::Contains(ProgramPort(name)));
    EXPECT_EQ(Owners(own), std::vector<std::string>{kProgramClientName});

    IAudioInterface* audio = mHost->Audio();
    ASSERT_NE(audio, nullptr);
    std::vector<AudioDeviceInfo> listed;
    audio->ListDevices([&](unsigned id, const AudioDeviceInfo& info) {
        EXPECT_EQ(id, listed.size());
        listed.push_back(info);
    });
    EXPECT_EQ(audio->DeviceCount(), listed.size());
    EXPECT_EQ(ProgramArrivals(arrivals, mServerName), std::vector<std::string>{kProgramClientName})
        << "clients opened for the listing";

    // The server's own answers, through a client of the test's.
    const std::unique_ptr<jack_client_t, int (*)(jack_client_t*)> look(
        jack_client_open((mServerName + "-look").c_str(), JackNoStartServer, nullptr),
        &jack_client_close);
    ASSERT_NE(look, nullptr);
    std::vector<std::string> withAudio;
    if (const char** all = jack_get_ports(look.get(), nullptr, JACK_DEFAULT_AUDIO_TYPE, 0)) {
        for (const char** port = all; *port; ++port)
            withAudio.emplace_back(*port);
        jack_free(static_cast<void*>(all));
    }
    std::vector<std::string> clients;
    for (const std::string& port : withAudio)
        if (const std::string owner = port.substr(0, port.find(':'));
            clients.empty() || clients.back() != owner)
            clients.push_back(owner);
    ASSERT_EQ(listed.size(), clients.size());
    ASSERT_FALSE(clients.empty());
    EXPECT_EQ(clients.front(), "system");
    EXPECT_NE(std::find(clients.begin(), clients.end(), box), clients.end());
    for (unsigned id = 0; id < listed.size(); ++id) {
        SCOPED_TRACE(clients[id]);
        const AudioDeviceInfo asked = audio->DeviceInfo(id);
        EXPECT_EQ(asked.name, listed[id].name);
        EXPECT_EQ(listed[id].name, clients[id]);
        EXPECT_TRUE(listed[id].probed);
        // The server's inputs are where the device plays, and the other way round.
        EXPECT_EQ(listed[id].outputChannels, AudioPorts(look.get(), clients[id], JackPortIsInput));
        EXPECT_EQ(listed[id].inputChannels, AudioPorts(look.get(), clients[id], JackPortIsOutput));
        EXPECT_EQ(listed[id].isDefaultOutput, id == 0);
        EXPECT_EQ(listed[id].isDefaultInput, id == 0);
        EXPECT_EQ(listed[id].sampleRates, std::vector<unsigned>{mServerRate});
        if (listed[id].name == box) {
            EXPECT_EQ(listed[id].outputChannels, 3u);
            EXPECT_EQ(listed[id].inputChannels, 1u);
        }
    }
}

// A listing kept open, as the start keeps it for what opens after it, and
// let go, adds no client and takes nothing of the program's one: its ports
// stay and the pedal still answers through them.
TEST_F(HostJackTest, AKeptListingLetGoLeavesTheOneClientAsItWas) {
    ASSERT_NO_FATAL_FAILURE(StartServer());
    ASSERT_NO_FATAL_FAILURE(StartNamedDevsim());
    devsim::test::ClientArrivals arrivals(mServerName + "-arrivals", mDir);
    ASSERT_TRUE(arrivals.Listening());
    ASSERT_NO_FATAL_FAILURE(MakeHost({"kept listing", false, false, false}));
    ASSERT_TRUE(mHost->StartUp());
    ASSERT_TRUE(mHost->ApplyAudioSettings());
    ASSERT_TRUE(ExchangeIdentity(Editor()));
    const auto own = [&] {
        std::vector<std::string> ports = PortsOnServer();
        std::erase_if(ports, [](const std::string& port) {
            return !port.starts_with(std::string(kProgramClientName) + ":");
        });
        return ports;
    };
    const std::vector<std::string> before = own();
    ASSERT_FALSE(before.empty());

    IAudioInterface* audio = mHost->Audio();
    ASSERT_NE(audio, nullptr);
    audio->KeepListingOpen(true);
    for (int listing = 0; listing < 2; ++listing) {
        unsigned devices = 0;
        audio->ListDevices([&](unsigned, const AudioDeviceInfo&) { ++devices; });
        // The dummy driver's "system" and the program itself.
        EXPECT_EQ(devices, 2u) << "listing " << listing;
    }
    audio->KeepListingOpen(false);
    EXPECT_EQ(ProgramArrivals(arrivals, mServerName), std::vector<std::string>{kProgramClientName});
    EXPECT_EQ(own(), before) << "the program's ports changed";
    Editor().replies.clear();
    EXPECT_TRUE(ExchangeIdentity(Editor())) << "the pedal no longer answers";
}

namespace {

// This machine's audio drivers as one without a sound card has them: JACK
// as it is, through the host's one client, every other driver listing no
// device.
class NoSoundCard : public IAudioSystem {
public:
    explicit NoSoundCard(std::shared_ptr<JackSession> session)
        : mReal(MakeRtAudioSystem(std::move(session))) {}
    std::vector<std::string> DriverNames() override { return mReal->DriverNames(); }
    std::unique_ptr<IAudioInterface> Create(int driver) override {
        const auto names = DriverNames();
        if (driver >= 0 && size_t(driver) < names.size() && names[size_t(driver)] == "Jack")
            return mReal->Create(driver);
        return mNone.Create(driver);
    }

private:
    std::unique_ptr<IAudioSystem> mReal;
    FakeAudioSystem mNone{std::make_shared<FakeAudioState>()};
};

// The drivers are named without a server: the client is never reached.
int JackDriverIndex() {
    const auto names =
        MakeRtAudioSystem(std::make_shared<JackSession>(kProgramClientName))->DriverNames();
    return int(std::find(names.begin(), names.end(), "Jack") - names.begin());
}

} // namespace

namespace {

// The host on the test's JACK server, on a machine whose other drivers list
// no device.
class WithoutSoundCard : public HostJackTest {
protected:
    // settings.ini as given (none: a first start), the host started on it.
    void StartWithoutSoundCard(const std::filesystem::path& folder, const std::string& settings) {
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        if (!settings.empty())
            std::ofstream(folder / "settings.ini") << settings;
        HostOptions options = JackEditorOptions();
        options.jackSession = std::make_shared<JackSession>(kProgramClientName);
        options.audio = std::make_shared<NoSoundCard>(options.jackSession);
        mMessages.clear();
        mHost = std::make_unique<StandaloneHost>(std::move(options));
        const StandaloneHost::StartBatch once(*mHost);
        ASSERT_TRUE(mHost->StartUp());
        EXPECT_TRUE(mHost->ApplyAudioSettings());
    }
};

} // namespace

// A JACK server at 48 kHz: the stream runs at the server's rate, which is
// kept, whatever rate was stored; a first start on a machine whose other
// drivers list no device takes JACK. No box either way.
TEST_F(WithoutSoundCard, TheStreamRunsAtTheServersRate) {
    mServerRate = 48000;
    ASSERT_NO_FATAL_FAILURE(StartServer());
    mConfig.emplace("XDG_CONFIG_HOME", (mDir / "config").string());
    mData.emplace("XDG_DATA_HOME", (mDir / "data").string());
    const int jack = JackDriverIndex();
    const struct {
        const char* name;
        std::string settings; // empty: none, a first start
    } cases[] = {
        {"first start", ""},
        {"JACK stored at 44100", "[audio]\ndriver=" + std::to_string(jack) + "\nsr=44100\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto folder = mDir / "config" / "OmnarControl";
        ASSERT_NO_FATAL_FAILURE(StartWithoutSoundCard(folder, c.settings));
        EXPECT_EQ(mHost->Settings().driver, jack);
        EXPECT_EQ(mHost->StreamRate(), 48000.0);
        EXPECT_EQ(ReadHostSettings((folder / "settings.ini").string()).sampleRate, 48000);
        EXPECT_EQ(mMessages, std::vector<std::string>{});
        const uint32_t frames = mHost->FramesProcessed();
        const auto deadline = Clock::now() + 10s;
        while (mHost->FramesProcessed() == frames && Clock::now() < deadline)
            std::this_thread::sleep_for(5ms);
        EXPECT_GT(mHost->FramesProcessed(), frames) << "the stream does not run";
        mHost.reset();
    }
}

namespace {

class ServerPeriod : public WithoutSoundCard, public ::testing::WithParamInterface<unsigned> {};

} // namespace

// A JACK server's stream runs at the server's period whatever size was
// stored: the host takes it as the buffer size, keeps it in settings.ini and
// offers it alone to Preferences, at a first start as with 512 stored.
TEST_P(ServerPeriod, IsTheBufferSizeShownAndKept) {
    mServerPeriod = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartServer());
    mConfig.emplace("XDG_CONFIG_HOME", (mDir / "config").string());
    mData.emplace("XDG_DATA_HOME", (mDir / "data").string());
    const int period = static_cast<int>(GetParam());
    const struct {
        const char* name;
        std::string settings; // empty: none, a first start
    } cases[] = {
        {"first start", ""},
        {"JACK stored at 512",
         "[audio]\ndriver=" + std::to_string(JackDriverIndex()) + "\nbuffer=512\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto folder = mDir / "config" / "OmnarControl";
        ASSERT_NO_FATAL_FAILURE(StartWithoutSoundCard(folder, c.settings));
        EXPECT_EQ(mHost->GrantedBufferFrames(), period) << "the stream's frames";
        EXPECT_EQ(mHost->Settings().bufferFrames, period) << "the buffer size Preferences shows";
        EXPECT_EQ(ReadHostSettings((folder / "settings.ini").string()).bufferFrames, period);
        // Once the server has run cycles for the client, as when Preferences opens.
        EXPECT_TRUE(
            omnar::test::Within(10s, [&] { return mHost->FixedBufferFrames().has_value(); }));
        EXPECT_EQ(mHost->FixedBufferFrames(), std::optional<int>(period))
            << "the one size Preferences offers";
        EXPECT_EQ(mMessages, std::vector<std::string>{});
        omnar::test::EndsWithin(kHostEndWait, "the host's end", [&] { mHost.reset(); });
    }
}

INSTANTIATE_TEST_SUITE_P(, ServerPeriod, ::testing::Values(1024u, 256u),
                         [](const auto& info) { return std::to_string(info.param) + "Frames"; });

namespace {

// The program's one client on the test's server, of which the MIDI ports
// made here are views.
struct ProgramMidi {
    explicit ProgramMidi(const std::string& name)
        : session(std::make_shared<JackSession>(name)), midi(MakeRtMidiSystem(session)) {}
    // A port of the client, once a port made it.
    std::string Port(const std::string& port) const { return session->Name() + ":" + port; }

    std::shared_ptr<JackSession> session;
    std::unique_ptr<IMidiSystem> midi;
};

// A call of the MIDI callback that stays under way until the cancel returns,
// or for 3 s.
struct HeldCall {
    std::atomic<bool> entered{false};
    std::atomic<bool> cancelReturned{false};
    std::atomic<bool> cancelReturnedDuringCall{false};
    std::atomic<bool> left{false};

    static void Callback(std::span<const uint8_t>, void* user) {
        auto* held = static_cast<HeldCall*>(user);
        if (held->entered.exchange(true))
            return;
        held->cancelReturnedDuringCall =
            omnar::test::Within(3s, [&] { return held->cancelReturned.load(); });
        held->left = true;
    }
};

} // namespace

// The host's end cancels the input's callback and deletes its target next,
// while the program's JACK client may close much later on the worker: no
// call may still be under way once the cancel returns.
TEST_F(HostJackTest, TheMidiCallbackCancelledHasNoCallUnderWay) {
    mClientWait = devsim::test::JackClientWait::Asynchronous; // a held call misses cycles
    ASSERT_NO_FATAL_FAILURE(StartServer());
    ProgramMidi program(mServerName + "-program");
    HeldCall held;
    auto input = program.midi->CreateInput(MidiApi::Jack, kInputClientName, 100);
    input->SetCallback(&HeldCall::Callback, &held);
    input->OpenVirtualPort("in");
    auto output = program.midi->CreateOutput(MidiApi::Jack, kOutputClientName);
    output->OpenVirtualPort("out");
    // The client's output fed to its own input through the server.
    ASSERT_NO_FATAL_FAILURE(Join(program.Port("out"), program.Port("in")));

    const uint8_t note[] = {0x90, 60, 100};
    ASSERT_TRUE(omnar::test::Within(10s, [&] {
        output->Send(note);
        return omnar::test::Within(200ms, [&] { return held.entered.load(); });
    })) << "no message reached the callback";
    input->CancelCallback();
    held.cancelReturned = true;
    ASSERT_TRUE(omnar::test::Within(10s, [&] { return held.left.load(); }))
        << "the held call never ended";
    EXPECT_FALSE(held.cancelReturnedDuringCall)
        << "the cancel returned while a call of the callback was under way";
}

namespace {

// One cycle of a MIDI output's process callback held, once armed, at its
// look at the ring's content, until the ring is freed or a client's close
// begins (which stops the client's cycles, waiting for one under way). It
// spins, as a cycle preempted on a loaded machine stands, and never meets a
// point where the close's cancel of the client's thread could end it.
struct HeldRingRead {
    std::atomic<bool> armed{false};
    std::atomic<const jack_ringbuffer_t*> held{nullptr};
    std::atomic<bool> closing{false};
    std::atomic<bool> freed{false};
    std::atomic<bool> released{false};
    std::atomic<bool> readAfterFree{false};
};
HeldRingRead gRingRead;

template <class Function>
Function Real(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

} // namespace

// The program's calls of libjack come here first (the test program exports
// these names).
extern "C" size_t jack_ringbuffer_read_space(const jack_ringbuffer_t* ring) {
    static const auto real = Real<size_t (*)(const jack_ringbuffer_t*)>(__func__);
    if (!gRingRead.armed.exchange(false))
        return real(ring);
    gRingRead.held = ring;
    const auto deadline = Clock::now() + 60s;
    while (!gRingRead.freed && !gRingRead.closing && Clock::now() < deadline)
        std::this_thread::yield();
    gRingRead.readAfterFree = gRingRead.freed.load();
    gRingRead.released = true;
    return gRingRead.freed ? 0 : real(ring); // a freed ring is not touched here
}

extern "C" void jack_ringbuffer_free(jack_ringbuffer_t* ring) {
    static const auto real = Real<void (*)(jack_ringbuffer_t*)>(__func__);
    if (ring && ring == gRingRead.held.load() && !gRingRead.released)
        gRingRead.freed = true;
    real(ring);
}

extern "C" int jack_client_close(jack_client_t* client) {
    static const auto real = Real<int (*)(jack_client_t*)>(__func__);
    if (gRingRead.held.load())
        gRingRead.closing = true;
    return real(client);
}

// Every cycle of the program's client reads the MIDI output's ring, its
// port open or not (what was sent for no port is let go there), and the
// ring goes with the client at the program's end, its ports closed first,
// on the JACK worker: a cycle under way then ends before the ring goes. A
// ring freed first, waiting at most a second for the cycle, had a loaded
// machine's cycle read freed memory (a crash in memmove).
TEST_F(HostJackTest, TheClientsEndLetsACycleUnderWayEndBeforeTheOutputsRingGoes) {
    ASSERT_NO_FATAL_FAILURE(StartServer());
    auto program = std::make_unique<ProgramMidi>(mServerName + "-program");
    auto output = program->midi->CreateOutput(MidiApi::Jack, kOutputClientName);
    output->OpenVirtualPort("out");
    const uint8_t note[] = {0x90, 60, 100};
    output->Send(note);
    // As the host's end: the port first, then the client.
    output.reset();
    ASSERT_TRUE(omnar::test::Within(30s, [] { return JackWorker::Idle(); }))
        << "the port's end did not end";
    gRingRead.armed = true;
    ASSERT_TRUE(omnar::test::Within(30s, [] { return gRingRead.held.load() != nullptr; }))
        << "no cycle of the client looked at the output's ring";
    program.reset();
    ASSERT_TRUE(omnar::test::Within(60s, [] { return gRingRead.released.load(); }))
        << "the held cycle never ended";
    ASSERT_TRUE(omnar::test::Within(30s, [] { return JackWorker::Idle(); }))
        << "the client's end did not end";
    EXPECT_FALSE(gRingRead.readAfterFree)
        << "the output's ring was freed while a cycle of the client was reading it";
}

namespace {

std::atomic<int> gFloodCalls{0};

void CountCall(std::span<const uint8_t>, void*) {
    ++gFloodCalls;
}

} // namespace

// The program cancels an input's callback at every quit, port change and
// server return, while the pedal may be sending: a cancel that lands in the
// middle of the library's delivery must cost nothing, and a callback set
// again gets the messages again. The library's own cancel clears its function
// a few instructions before the flag its thread tests, so only a delivery in
// that gap shows it: four notes every half millisecond, and the cancels and
// sets as fast as they come, until many thousands of deliveries have met
// them, however long a loaded machine takes for that.
// A delivery's chance of meeting a cancel in the gap is the same however
// close the deliveries come, while the cancels' spin holds a processor for as
// long as they take: one note at a time, it held one for a minute.
TEST_F(HostJackTest, ACallbackCancelledAndSetUnderAFloodOfMessages) {
    constexpr int kMet = 20000; // deliveries made while the cancels run
    ASSERT_NO_FATAL_FAILURE(StartServer());
    ProgramMidi program(mServerName + "-program");
    auto input = program.midi->CreateInput(MidiApi::Jack, kInputClientName, 100);
    input->SetCallback(&CountCall, nullptr);
    input->OpenVirtualPort("in");
    auto output = program.midi->CreateOutput(MidiApi::Jack, kOutputClientName);
    output->OpenVirtualPort("out");
    ASSERT_NO_FATAL_FAILURE(Join(program.Port("out"), program.Port("in")));

    std::atomic<bool> flooding{true};
    std::thread flood([&] {
        const uint8_t note[] = {0x90, 60, 100};
        while (flooding.load()) {
            for (int i = 0; i < 4; ++i)
                output->Send(note);
            std::this_thread::sleep_for(500us);
        }
    });
    const auto delivered = [] {
        const int before = gFloodCalls.load();
        return omnar::test::Within(10s, [&] { return gFloodCalls.load() > before; });
    };
    EXPECT_TRUE(delivered()) << "the flood did not reach the callback";
    long cycles = 0;
    const int before = gFloodCalls.load();
    int last = before;
    auto moved = Clock::now();
    while (gFloodCalls.load() - before < kMet) {
        input->CancelCallback();
        input->SetCallback(&CountCall, nullptr);
        ++cycles;
        // Bounded by the flood's progress: it stands still only when broken.
        if (const int now = gFloodCalls.load(); now != last) {
            last = now;
            moved = Clock::now();
        } else if (Clock::now() - moved > 10s) {
            break;
        }
    }
    const int met = gFloodCalls.load() - before;
    EXPECT_GE(met, kMet) << "the flood stopped reaching the callback between " << cycles
                         << " cancels";
    EXPECT_TRUE(delivered()) << "the callback set again after " << cycles << " cancels got nothing";
    input->CancelCallback();
    flooding = false;
    flood.join();
}

// A stored JACK output that is not on the server at the start (a client the
// user starts later) is kept, not replaced by the server's own: the status
// row says so, stderr once, settings.ini keeps its name, and the stream opens
// on it when it comes, through the port watch's looks alone.
TEST_F(HostJackTest, AStoredOutputAbsentAtTheStartIsKeptSaidAndTakenWhenItComes) {
    ASSERT_NO_FATAL_FAILURE(StartServer());
    mConfig.emplace("XDG_CONFIG_HOME", (mDir / "config").string());
    mData.emplace("XDG_DATA_HOME", (mDir / "data").string());
    const auto folder = mDir / "config" / "OmnarControl";
    std::filesystem::create_directories(folder);
    const std::string settings = (folder / "settings.ini").string();
    const std::string thru = mServerName + "-thru";
    std::ofstream(settings) << "[audio]\ndriver=" << JackDriverIndex() << "\noutdev=" << thru
                            << "\n";
    const std::string notice =
        "The audio device \"" + thru + "\" is not there: the audio is off until it comes back";

    testing::internal::CaptureStderr();
    mHost = std::make_unique<StandaloneHost>(JackEditorOptions());
    bool opened = true;
    {
        // As the program starts.
        const StandaloneHost::StartBatch once(*mHost);
        mHost->StartUp();
        opened = mHost->ApplyAudioSettings();
    }
    EXPECT_FALSE(opened) << "a stream opened without the stored output";
    EXPECT_EQ(mHost->AudioNotice(), notice);
    EXPECT_EQ(ReadHostSettings(settings).audioOutput, thru) << "the stored output was replaced";

    // The device comes: two playback ports. Closed at the test's end, once
    // the host has closed its stream.
    const std::unique_ptr<jack_client_t, int (*)(jack_client_t*)> device(
        jack_client_open(thru.c_str(), JackNoStartServer, nullptr), &jack_client_close);
    jack_port_t* playback = nullptr;
    if (device) {
        playback = jack_port_register(device.get(), "playback_1", JACK_DEFAULT_AUDIO_TYPE,
                                      JackPortIsInput, 0);
        jack_port_register(device.get(), "playback_2", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        jack_activate(device.get());
    }
    // At about the editor's pace of looks.
    const bool taken = playback && omnar::test::Within(
                                       30s,
                                       [&] {
                                           mHost->RefindMidiPorts();
                                           return jack_port_connected(playback) > 0;
                                       },
                                       50ms);
    const std::string said = testing::internal::GetCapturedStderr();
    ASSERT_NE(playback, nullptr) << "no device client";
    EXPECT_TRUE(taken) << "the stream did not open on the stored output within 30 s of its coming";
    size_t lines = 0;
    for (size_t at = said.find(notice); at != std::string::npos; at = said.find(notice, at + 1))
        ++lines;
    EXPECT_EQ(lines, 1u) << said;
    EXPECT_EQ(mHost->AudioNotice(), "") << "the row still says the output is missing";
    EXPECT_EQ(mHost->Settings().audioOutput, thru);
    EXPECT_EQ(ReadHostSettings(settings).audioOutput, thru);
    EXPECT_EQ(mMessages, std::vector<std::string>{});
    // Its end is awaited, not timed: a loaded machine may take long.
    omnar::test::EndsWithin(kHostEndWait, "the host's end", [&] { mHost.reset(); });
}
