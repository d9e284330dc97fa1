// The host end to end on a private JACK server: the editor's identity request
// reaches the device simulator, and the reply comes back through the MIDI
// callback and the rings to the editor on the main thread.
#include "tests/framework/host/HostJackFixture.h"
#include "tests/support/StoppedProcess.h"

#include <jack/ringbuffer.h>

#include <atomic>
#include <dlfcn.h>
#include <fstream>
#include <mutex>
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
    // The watch's client opens on the JACK worker, taken at a later look.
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

// The audio device listing on JACK asks through one client what the audio
// library asks through a client per question, and gets the same answers: a
// device per client name with audio ports, its channels, the server's rate,
// the first device as the default.
TEST_F(HostJackTest, TheAudioListingOpensOneClientAndAgreesWithTheLibrary) {
    ASSERT_NO_FATAL_FAILURE(StartServer());
    // A second device beside the dummy driver's "system": 3 ports in, 1 out.
    jack_client_t* device =
        jack_client_open((mServerName + "-box").c_str(), JackNoStartServer, nullptr);
    ASSERT_NE(device, nullptr);
    for (const char* port : {"in_1", "in_2", "in_3"})
        ASSERT_NE(jack_port_register(device, port, JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0),
                  nullptr);
    ASSERT_NE(jack_port_register(device, "out_1", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0),
              nullptr);

    // Every client that comes to the server, in the order the server tells.
    struct Arrivals {
        std::mutex mutex;
        std::vector<std::string> names;
    } arrivals;
    jack_client_t* watcher =
        jack_client_open((mServerName + "-watch").c_str(), JackNoStartServer, nullptr);
    ASSERT_NE(watcher, nullptr);
    jack_set_client_registration_callback(
        watcher,
        [](const char* name, int registered, void* arg) {
            auto* a = static_cast<Arrivals*>(arg);
            if (registered) {
                const std::lock_guard lock(a->mutex);
                a->names.emplace_back(name);
            }
        },
        &arrivals);
    ASSERT_EQ(jack_activate(watcher), 0);

    const auto system = MakeRtAudioSystem();
    const auto names = system->DriverNames();
    const int jack = int(std::find(names.begin(), names.end(), "Jack") - names.begin());
    const auto audio = system->Create(jack);
    ASSERT_NE(audio, nullptr);
    std::vector<AudioDeviceInfo> listed;
    audio->ListDevices([&](unsigned id, const AudioDeviceInfo& info) {
        EXPECT_EQ(id, listed.size());
        listed.push_back(info);
    });
    // A client opened after the listing: once the server has told of it, it
    // has told of every client the listing opened.
    jack_client_t* marker =
        jack_client_open((mServerName + "-marker").c_str(), JackNoStartServer, nullptr);
    ASSERT_NE(marker, nullptr);
    jack_client_close(marker);
    std::vector<std::string> opened;
    for (const auto deadline = Clock::now() + 10s;;) {
        {
            const std::lock_guard lock(arrivals.mutex);
            const auto end =
                std::find(arrivals.names.begin(), arrivals.names.end(), mServerName + "-marker");
            if (end != arrivals.names.end()) {
                opened.assign(arrivals.names.begin(), end);
                break;
            }
        }
        ASSERT_LT(Clock::now(), deadline) << "the server told of no marker client";
        std::this_thread::sleep_for(5ms);
    }
    EXPECT_EQ(opened.size(), 1u) << "clients opened for the listing";

    // The library's own answers, one client each.
    ASSERT_EQ(listed.size(), audio->DeviceCount());
    ASSERT_EQ(listed.size(), 2u);
    for (unsigned id = 0; id < listed.size(); ++id) {
        SCOPED_TRACE(listed[id].name);
        const AudioDeviceInfo expected = audio->DeviceInfo(id);
        EXPECT_EQ(listed[id].probed, expected.probed);
        EXPECT_EQ(listed[id].name, expected.name);
        EXPECT_EQ(listed[id].inputChannels, expected.inputChannels);
        EXPECT_EQ(listed[id].outputChannels, expected.outputChannels);
        EXPECT_EQ(listed[id].isDefaultInput, expected.isDefaultInput);
        EXPECT_EQ(listed[id].isDefaultOutput, expected.isDefaultOutput);
        EXPECT_EQ(listed[id].sampleRates, expected.sampleRates);
    }
    EXPECT_EQ(listed[1].name, mServerName + "-box");
    EXPECT_EQ(listed[1].outputChannels, 3u);
    EXPECT_EQ(listed[1].inputChannels, 1u);
    jack_client_close(watcher);
    jack_client_close(device);
}

// Kept open, the listing's client serves the next listing too and stays on
// the server until let go: later clients of the start share its mapping of
// the server's port table.
TEST_F(HostJackTest, AKeptListingUsesOneClientUntilLetGo) {
    ASSERT_NO_FATAL_FAILURE(StartServer());
    jack_client_t* looker =
        jack_client_open((mServerName + "-look").c_str(), JackNoStartServer, nullptr);
    ASSERT_NE(looker, nullptr);
    const auto present = [looker](const char* name) {
        char* uuid = jack_get_uuid_for_client_name(looker, name);
        const bool found = uuid != nullptr;
        jack_free(uuid);
        return found;
    };
    const auto system = MakeRtAudioSystem();
    const auto names = system->DriverNames();
    const auto audio =
        system->Create(int(std::find(names.begin(), names.end(), "Jack") - names.begin()));
    ASSERT_NE(audio, nullptr);
    audio->KeepListingOpen(true);
    for (int listing = 0; listing < 2; ++listing) {
        unsigned devices = 0;
        audio->ListDevices([&](unsigned, const AudioDeviceInfo&) { ++devices; });
        EXPECT_EQ(devices, 1u) << "listing " << listing;
        EXPECT_TRUE(present("RtApiJackInfo")) << "listing " << listing;
        // JACK renames a second client of a taken name.
        EXPECT_FALSE(present("RtApiJackInfo-01")) << "listing " << listing;
    }
    audio->KeepListingOpen(false);
    EXPECT_FALSE(present("RtApiJackInfo"));
    jack_client_close(looker);
}

namespace {

// This machine's audio drivers as one without a sound card has them: JACK
// as it is, every other driver listing no device.
class NoSoundCard : public IAudioSystem {
public:
    std::vector<std::string> DriverNames() override { return mReal->DriverNames(); }
    std::unique_ptr<IAudioInterface> Create(int driver) override {
        const auto names = DriverNames();
        if (driver >= 0 && size_t(driver) < names.size() && names[size_t(driver)] == "Jack")
            return mReal->Create(driver);
        return mNone.Create(driver);
    }

private:
    std::unique_ptr<IAudioSystem> mReal = MakeRtAudioSystem();
    FakeAudioSystem mNone{std::make_shared<FakeAudioState>()};
};

int JackDriverIndex() {
    const auto names = MakeRtAudioSystem()->DriverNames();
    return int(std::find(names.begin(), names.end(), "Jack") - names.begin());
}

} // namespace

// A JACK server at 48 kHz: the stream runs at the server's rate, which is
// kept, whatever rate was stored; a first start on a machine whose other
// drivers list no device takes JACK. No box either way.
TEST_F(HostJackTest, TheStreamRunsAtTheServersRate) {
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
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        if (!c.settings.empty())
            std::ofstream(folder / "settings.ini") << c.settings;
        HostOptions options = JackEditorOptions();
        options.audio = std::make_shared<NoSoundCard>();
        mMessages.clear();
        mHost = std::make_unique<StandaloneHost>(std::move(options));
        {
            const StandaloneHost::StartBatch once(*mHost);
            ASSERT_TRUE(mHost->StartUp());
            EXPECT_TRUE(mHost->ApplyAudioSettings());
        }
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
// while the input's JACK client may close much later on the worker: no call
// may still be under way once the cancel returns.
TEST_F(HostJackTest, TheMidiCallbackCancelledHasNoCallUnderWay) {
    mClientWait = devsim::test::JackClientWait::Asynchronous; // a held call misses cycles
    ASSERT_NO_FATAL_FAILURE(StartServer());
    const auto midi = MakeRtMidiSystem();
    const std::string receiver = mServerName + "-receiver", sender = mServerName + "-sender";
    HeldCall held;
    auto input = midi->CreateInput(MidiApi::Jack, receiver, 100);
    input->SetCallback(&HeldCall::Callback, &held);
    input->OpenVirtualPort("in");
    auto output = midi->CreateOutput(MidiApi::Jack, sender);
    output->OpenVirtualPort("out");
    ASSERT_NO_FATAL_FAILURE(Join(sender + ":out", receiver + ":in"));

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

// The library's and the program's calls of libjack come here first (the
// test program exports these names).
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

// The output's end, on the JACK worker at every quit, port change and
// server return, while a cycle of its client is under way: the cycle ends
// before the ring it reads goes. The library freed the ring first, waiting
// at most a second for the cycle, and a loaded machine's cycle then read
// freed memory (a crash in memmove).
TEST_F(HostJackTest, TheMidiOutputsEndLetsACycleUnderWayEndBeforeItsRingGoes) {
    ASSERT_NO_FATAL_FAILURE(StartServer());
    const auto midi = MakeRtMidiSystem();
    auto output = midi->CreateOutput(MidiApi::Jack, mServerName + "-sender");
    output->OpenVirtualPort("out");
    gRingRead.armed = true;
    const uint8_t note[] = {0x90, 60, 100};
    output->Send(note);
    ASSERT_TRUE(omnar::test::Within(30s, [] { return gRingRead.held.load() != nullptr; }))
        << "no cycle of the output looked at its ring";
    output.reset();
    ASSERT_TRUE(omnar::test::Within(60s, [] { return gRingRead.released.load(); }))
        << "the held cycle never ended";
    ASSERT_TRUE(omnar::test::Within(30s, [] { return JackWorker::Idle(); }))
        << "the output's end did not end";
    EXPECT_FALSE(gRingRead.readAfterFree)
        << "the output's ring was freed while a cycle of its client was reading it";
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
    const auto midi = MakeRtMidiSystem();
    const std::string receiver = mServerName + "-receiver", sender = mServerName + "-sender";
    auto input = midi->CreateInput(MidiApi::Jack, receiver, 100);
    input->SetCallback(&CountCall, nullptr);
    input->OpenVirtualPort("in");
    auto output = midi->CreateOutput(MidiApi::Jack, sender);
    output->OpenVirtualPort("out");
    ASSERT_NO_FATAL_FAILURE(Join(sender + ":out", receiver + ":in"));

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
