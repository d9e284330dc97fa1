#include "framework/host/JackSession.h"

#include "framework/host/JackCallbacks.h"
#include "framework/host/JackClients.h"
#include "framework/host/JackMessages.h"
#include "framework/host/JackWorker.h"
#include "platform/sys/Log.h"

#include <jack/jack.h>

#include <algorithm>
#include <stdexcept>
#include <thread>
#include <utility>

namespace host {

using Clock = std::chrono::steady_clock;

constexpr auto kOutputDrainWait = std::chrono::milliseconds(250);
constexpr auto kGoodbyeWait = 2 * kJackStallBound;
static_assert(kGoodbyeWait == std::chrono::seconds(4), "the line below says it");
constexpr char kGoodbyeUntold[] =
    "the JACK server's cycles did not carry the editor's last MIDI message within 4 s: the pedal "
    "may not have been told the editor closed";

constexpr auto kStallBoundTicks =
    std::chrono::duration_cast<Clock::duration>(kJackStallBound).count();

struct JackSession::Core {
    // The process callback's stamps: when the last two cycles began, and the
    // first of the run each within the stall bound of the one before; zero
    // while the client in hand has seen none.
    void Stamp(uint32_t frames) {
        const auto now = Clock::now().time_since_epoch().count();
        const auto before = cycleAt.load();
        // Stored before the cycle's time, which a reader takes first.
        if (before == 0 || now - before >= kStallBoundTicks)
            regularSince = now;
        cycleBeforeAt = before;
        cycleAt = now;
        period = frames;
        ++cycles;
    }
    void Unstamp() { cycleAt = cycleBeforeAt = regularSince = activeSince = 0; }

    JackMidiReader input;
    JackMidiWriter output;
    std::atomic<uint64_t> departures{0};
    std::atomic<uint64_t> news{0};
    std::atomic<uint64_t> cycles{0};
    // The cycle that last took the output's messages into its port.
    std::atomic<uint64_t> carriedIn{0};
    std::atomic<uint64_t> generation{0};
    // The program's end has begun: no port is let go before the close.
    std::atomic<bool> ending{false};
    std::atomic<Clock::rep> cycleAt{0};
    std::atomic<Clock::rep> cycleBeforeAt{0};
    std::atomic<Clock::rep> regularSince{0};
    // When the client in hand was activated: a graph held from before its
    // first cycle stands still from then.
    std::atomic<Clock::rep> activeSince{0};
    // Since when a running server holds the client's making: the client's
    // activation under way, or the first of the opens it held past the
    // stall bound, then refused or took. Its graph stands still meanwhile.
    std::atomic<Clock::rep> heldSince{0};
    // When the open under way on the worker began; zero while none runs.
    std::atomic<Clock::rep> openingSince{0};
    std::atomic<uint32_t> period{0};
    std::atomic<uint32_t> sampleRate{0};
    // The frame the last cycle of any client began at, and when.
    std::atomic<uint32_t> lastFrame{0};
    std::atomic<Clock::rep> lastFrameAt{0};
};

// The stream's ports and what its callback reads; made, joined and let go on
// the worker.
struct JackSession::Audio {
    // The server's period, and the largest it may switch to, fit the buffers.
    Audio(AudioCallback callback, void* user, unsigned frames, unsigned outputs, unsigned inputs)
        : callback(callback), user(user), capacity(std::max(frames, 8192u)),
          out(size_t{capacity} * outputs, 0.0), in(size_t{capacity} * inputs, 0.0) {}
    void Serve(uint32_t frames);

    const AudioCallback callback;
    void* const user;
    const unsigned capacity; // frames the buffers hold per channel
    std::vector<jack_port_t*> outPorts;
    std::vector<jack_port_t*> inPorts;
    std::vector<double> out;
    std::vector<double> in;
    bool hasInput = false;
    std::string firstPortName;
    std::atomic<bool> running{false};
};

void JackSession::Audio::Serve(uint32_t frames) {
    const bool play = running.load() && frames <= capacity;
    if (play) {
        for (size_t c = 0; c < inPorts.size(); ++c) {
            const auto* from = static_cast<const float*>(jack_port_get_buffer(inPorts[c], frames));
            std::copy_n(from, frames, in.begin() + std::ptrdiff_t(c * frames));
        }
        callback(out.data(), hasInput ? in.data() : nullptr, frames, user);
    }
    for (size_t c = 0; c < outPorts.size(); ++c) {
        auto* to = static_cast<float*>(jack_port_get_buffer(outPorts[c], frames));
        for (unsigned i = 0; i < frames; ++i)
            to[i] = play ? static_cast<float>(out[c * frames + i]) : 0.0f;
    }
}

// One client made; its callbacks get it, the worker closes it.
struct JackSession::Client {
    Client(std::shared_ptr<Core> core, jack_client_t* handle)
        : core(std::move(core)), handle(handle), name(jack_get_client_name(handle)) {}
    // On the worker: once the close returns no callback runs or will.
    ~Client() {
        if (!handle)
            return;
        jack_client_close(handle);
        JackClients::Closed();
    }
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    std::atomic<jack_port_t*>& Port(Side side) { return side == Side::Input ? midiIn : midiOut; }
    // The port leaves the callback before it is unregistered.
    jack_port_t* TakePort(Side side) {
        jack_port_t* port = Port(side).exchange(nullptr);
        AwaitCycle();
        return port;
    }
    // On the worker: the stream's ports leave, once no cycle reads them.
    void ReleaseAudio() {
        audio = nullptr;
        AwaitCycle();
        const auto kept = std::exchange(audioKept, nullptr);
        if (!kept || gone.load() || core->ending.load())
            return;
        for (auto* ports : {&kept->outPorts, &kept->inPorts})
            for (jack_port_t* port : *ports)
                jack_port_unregister(handle, port);
    }
    // A cycle under way ends soon, though its thread may have to be
    // scheduled first.
    void AwaitCycle() const {
        while (inCycle.load())
            std::this_thread::yield();
    }

    void Heard() {
        if (made.load())
            ++core->news;
    }

    static int Process(jack_nframes_t frames, void* self);
    static void OnShutdown(void* self);
    static void OnPortRegistration(jack_port_id_t, int, void* self);
    static void OnClientRegistration(const char*, int, void* self);
    static void OnPortConnect(jack_port_id_t, jack_port_id_t, int, void* self);

    const std::shared_ptr<Core> core;
    jack_client_t* const handle;
    const std::string name;
    std::atomic<jack_port_t*> midiIn{nullptr};
    std::atomic<jack_port_t*> midiOut{nullptr};
    std::shared_ptr<Audio> audioKept; // the worker's
    std::atomic<Audio*> audio{nullptr};
    std::atomic<bool> inCycle{false};
    std::atomic<bool> gone{false};
    // Set once made, before any callback is given to libjack: a callback
    // that reads it sees the client whole (libjack's own hand-over of the
    // callback is not one the thread checker can see).
    std::atomic<bool> made{false};
    bool ranOn = false;  // its server is the one the client before was on
    uint64_t number = 0; // which making of the session's it is
};

int JackSession::Client::Process(jack_nframes_t frames, void* self) {
    auto* client = static_cast<Client*>(self);
    if (!client->made.load())
        return 0;
    client->inCycle = true;
    Core& core = *client->core;
    core.Stamp(frames);
    core.lastFrame = jack_last_frame_time(client->handle);
    core.lastFrameAt = Clock::now().time_since_epoch().count();
    if (jack_port_t* port = client->midiIn.load())
        core.input.Read(jack_port_get_buffer(port, frames), frames);
    if (jack_port_t* port = client->midiOut.load()) {
        // Marked before the ring is read: whoever sees it emptied sees the cycle.
        if (!core.output.Empty())
            core.carriedIn = core.cycles.load();
        core.output.Write(jack_port_get_buffer(port, frames));
    } else
        core.output.Drop(); // sent while no port was open: for no one
    if (Audio* audio = client->audio.load())
        audio->Serve(frames);
    client->inCycle = false;
    return 0;
}

// libjack's thread: flags only; the main thread lets the client go.
void JackSession::Client::OnShutdown(void* self) {
    auto* client = static_cast<Client*>(self);
    if (!client->made.load())
        return;
    JackClients::HeardServerEnd();
    // Counted first: whoever sees the client gone sees the departure too.
    ++client->core->departures;
    ++client->core->news;
    client->gone = true;
}

void JackSession::Client::OnPortRegistration(jack_port_id_t, int, void* self) {
    static_cast<Client*>(self)->Heard();
}

// A connection made or cut, as in a patchbay: the port watch looks.
void JackSession::Client::OnPortConnect(jack_port_id_t, jack_port_id_t, int, void* self) {
    static_cast<Client*>(self)->Heard();
}

void JackSession::Client::OnClientRegistration(const char*, int, void* self) {
    static_cast<Client*>(self)->Heard();
}

namespace {

// On the worker. What was sent last (the editor's goodbye at a quit) leaves
// first. A port's buffer is read by the port it is joined to in the cycle it
// was written or the next, so two more cycles begin before it goes: within
// a few cycles of a live server, or at the program's end within two cycles
// of a graph held up to the stall bound, as a slow client holds it. False
// when the server's cycles did not carry it in that time.
bool AwaitOutputCarried(const JackSession::Client& client) {
    const JackSession::Core& core = *client.core;
    const auto until = Clock::now() + (core.ending.load() ? kGoodbyeWait : kOutputDrainWait);
    const auto passed = [&] {
        const uint64_t carried = core.carriedIn.load();
        return client.gone.load() ||
               (core.output.Empty() && (carried == 0 || core.cycles.load() >= carried + 2));
    };
    while (!passed() && Clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return passed();
}

// A server's frame count runs on from its start; a server started since the
// client before was on another counts from nought. The count read now is the
// one the last cycle left, run on by the time since, give or take a second
// of a loaded machine's late cycles.
bool FramesRanOn(const JackSession::Core& core, jack_client_t* handle) {
    const auto at = core.lastFrameAt.load();
    if (at == 0)
        return false;
    const double since =
        std::chrono::duration<double>(Clock::now() - Clock::time_point(Clock::duration(at)))
            .count();
    const double rate = jack_get_sample_rate(handle);
    const auto ran = static_cast<int32_t>(jack_frame_time(handle) - core.lastFrame.load());
    return ran >= 0 && ran <= (since + 1.0) * rate;
}

// The server holds the making from `since` on, unless it held it before.
void HeldFrom(JackSession::Core& core, Clock::time_point since) {
    Clock::rep none = 0;
    core.heldSince.compare_exchange_strong(none, since.time_since_epoch().count());
}

// A running server refused the client, or to activate it: jackd does so
// once its graph held the request past its own wait.
struct ServerRefused : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// On the worker. Only an active client is told of its server's end; a
// stopping server still takes clients for a moment, and one it fails to
// activate is none.
std::shared_ptr<JackSession::Client> OpenClient(const std::string& name,
                                                std::shared_ptr<JackSession::Core> core) {
    const auto began = Clock::now();
    unsigned status = 0;
    jack_client_t* handle = nullptr;
    {
        const JackQuiet quiet; // no server is no error to log
        core->openingSince = began.time_since_epoch().count();
        handle = JackClients::Open(name.c_str(), &status);
        core->openingSince = 0;
    }
    // An open held past the stall bound was held by the graph.
    if (Clock::now() - began >= kJackStallBound)
        HeldFrom(*core, began);
    if (!handle) {
        if (status & JackServerError)
            throw ServerRefused(JackOpenFailure(status));
        throw std::runtime_error(JackOpenFailure(status));
    }
    auto client = std::make_shared<JackSession::Client>(core, handle);
    client->made = true;
    jack_on_shutdown(handle, &Uncancelled<&JackSession::Client::OnShutdown>::Call, client.get());
    jack_set_port_registration_callback(
        handle, &Uncancelled<&JackSession::Client::OnPortRegistration>::Call, client.get());
    jack_set_client_registration_callback(
        handle, &Uncancelled<&JackSession::Client::OnClientRegistration>::Call, client.get());
    jack_set_port_connect_callback(handle, &Uncancelled<&JackSession::Client::OnPortConnect>::Call,
                                   client.get());
    jack_set_process_callback(handle, &Uncancelled<&JackSession::Client::Process>::Call,
                              client.get());
    client->ranOn = FramesRanOn(*core, handle);
    core->Unstamp();
    core->sampleRate = jack_get_sample_rate(handle);
    // The activation waits for the server's graph to take the client.
    HeldFrom(*core, Clock::now());
    if (jack_activate(handle) != 0)
        throw ServerRefused("the JACK server did not start the client \"" + name + "\"");
    // Until the first cycle, the graph stands still since it held the making.
    core->activeSince = core->heldSince.exchange(0);
    client->number = ++core->generation;
    return client;
}

} // namespace

JackSession::JackSession(std::string clientName)
    : mAsked(std::move(clientName)), mCore(std::make_shared<Core>()) {}

JackSession::~JackSession() {
    End();
}

void JackSession::End() {
    mEnded = true;
    mCore->ending = true;
    mMaking.Forsake();
    DetachAudio();
    mAudio = nullptr;
    if (mClient)
        JackWorker::Hand([client = std::exchange(mClient, nullptr)]() mutable { client.reset(); });
}

void JackSession::Ending() {
    mCore->ending = true;
}

// The gone client closes on the worker before the next open there, once: the
// call queued here holds its last reference.
void JackSession::LetGo() {
    if (!mClient)
        return;
    DetachAudio();
    JackWorker::Queue([client = std::exchange(mClient, nullptr)]() mutable { client.reset(); });
}

bool JackSession::AudioOnClient() const {
    return mAudio && mClient && mClient->number == mAudioOn;
}

void JackSession::DetachAudio() {
    if (!AudioOnClient())
        return;
    mClient->audio = nullptr;
    mClient->AwaitCycle();
}

bool JackSession::Reach() {
    if (mEnded)
        return false;
    if (mClient && !mClient->gone.load())
        return true;
    LetGo();
    try {
        mClient = mMaking.Take([name = mAsked, core = mCore] { return OpenClient(name, core); });
    } catch (const JackStillWorking&) {
        return false;
    } catch (const ServerRefused& e) {
        mFailure = e.what();
        mNoServer = false;
        mRefused = true;
        return false;
    } catch (const std::exception& e) {
        mFailure = e.what();
        mNoServer = mFailure == JackOpenFailure(JackServerFailed);
        mRefused = false;
        mCore->heldSince = 0; // the worker made nothing since
        return false;
    }
    mFailure.clear();
    mNoServer = false;
    mRefused = false;
    mName = mClient->name;
    return !mClient->gone.load();
}

bool JackSession::ReachedRunningOn() {
    return Reach() && mClient->ranOn;
}

uint64_t JackSession::Departures() const {
    return mCore->departures.load();
}

uint64_t JackSession::News() const {
    return mCore->news.load();
}

uint64_t JackSession::CyclesRun() const {
    return mCore->cycles.load();
}

JackMidiReader& JackSession::Input() {
    return mCore->input;
}

JackMidiWriter& JackSession::Output() {
    return mCore->output;
}

void JackSession::OpenMidiPort(Side side, const std::string& own, const std::string& other) {
    if (!Reach())
        throw std::runtime_error(mFailure.empty() ? "the JACK client is not made yet" : mFailure);
    mJoinedTo[side == Side::Input ? 0 : 1].clear();
    JackWorker::Ask([client = mClient, side, own, other] {
        const bool input = side == Side::Input;
        jack_port_t* port = client->Port(side).load();
        // An open port is joined anew: only to the port asked for.
        if (port)
            jack_port_disconnect(client->handle, port);
        else
            port = jack_port_register(client->handle, own.c_str(), JACK_DEFAULT_MIDI_TYPE,
                                      input ? JackPortIsInput : JackPortIsOutput, 0);
        if (!port)
            throw std::runtime_error("cannot make the MIDI port \"" + own +
                                     "\" on the JACK server");
        client->Port(side) = port;
        if (other.empty())
            return;
        const char* ours = jack_port_name(port);
        // A join the server refused shows in the listing read after it.
        if (input)
            jack_connect(client->handle, other.c_str(), ours);
        else
            jack_connect(client->handle, ours, other.c_str());
    });
    mJoinedTo[side == Side::Input ? 0 : 1] = other;
}

bool JackSession::RejoinMidiPort(Side side) {
    const std::string& other = mJoinedTo[side == Side::Input ? 0 : 1];
    if (other.empty() || !mClient || mClient->gone.load())
        return false;
    const auto rejoined = std::make_shared<bool>(false);
    JackWorker::Ask([client = mClient, side, other, rejoined] {
        jack_port_t* port = client->Port(side).load();
        if (!port || jack_port_connected_to(port, other.c_str()))
            return;
        const char* ours = jack_port_name(port);
        const int result = side == Side::Input ? jack_connect(client->handle, other.c_str(), ours)
                                               : jack_connect(client->handle, ours, other.c_str());
        *rejoined = result == 0;
    });
    return *rejoined;
}

void JackSession::CloseMidiPort(Side side) {
    mJoinedTo[side == Side::Input ? 0 : 1].clear();
    if (!mClient || mClient->gone.load())
        return;
    JackWorker::Hand([client = mClient, side] {
        const Core& core = *client->core;
        if (side == Side::Output && !AwaitOutputCarried(*client) && core.ending.load())
            sys::LogError(kGoodbyeUntold);
        jack_port_t* port = client->TakePort(side);
        if (port && !core.ending.load())
            jack_port_unregister(client->handle, port);
    });
}

std::chrono::milliseconds JackSession::OpenHeldFor() const {
    const auto since = mCore->openingSince.load();
    if (since == 0)
        return {};
    return std::chrono::duration_cast<std::chrono::milliseconds>(
        Clock::now() - Clock::time_point(Clock::duration(since)));
}

uint64_t JackSession::Generation() const {
    return mCore->generation.load();
}

std::chrono::milliseconds JackSession::StillFor() const {
    // The last cycle first: one begun since shows no wait.
    const auto last = mCore->cycleAt.load();
    const auto before = mCore->cycleBeforeAt.load();
    const auto now = Clock::now().time_since_epoch().count();
    if (!mClient) {
        const auto held = mRefused || OpenUnderWay() ? mCore->heldSince.load() : 0;
        return std::chrono::duration_cast<std::chrono::milliseconds>(
            Clock::duration(held == 0 ? 0 : std::max(now - held, decltype(now){0})));
    }
    if (mClient->gone.load())
        return {};
    if (last == 0) {
        const auto active = mCore->activeSince.load();
        return std::chrono::duration_cast<std::chrono::milliseconds>(
            Clock::duration(active == 0 ? 0 : std::max(now - active, decltype(now){0})));
    }
    // A graph whose every cycle is held stands still between them: the wait
    // the last cycle ended tells it at any look.
    const auto waited = before == 0 ? 0 : last - before;
    return std::chrono::duration_cast<std::chrono::milliseconds>(
        Clock::duration(std::max({now - last, waited, decltype(now){0}})));
}

std::optional<std::chrono::milliseconds> JackSession::RegularFor() const {
    // The last cycle first: a run begun by a cycle since is never counted
    // from before its gap.
    const auto last = mCore->cycleAt.load();
    const auto since = mCore->regularSince.load();
    if (!mClient || mClient->gone.load() || last == 0)
        return std::nullopt;
    return std::chrono::duration_cast<std::chrono::milliseconds>(
        Clock::duration(std::max(last - since, decltype(last){0})));
}

bool JackSession::CycledSince(Clock::time_point time) const {
    return mClient && !mClient->gone.load() &&
           mCore->cycleBeforeAt.load() > time.time_since_epoch().count();
}

uint32_t JackSession::Period() const {
    return mCore->period.load();
}

uint32_t JackSession::SampleRate() const {
    return mCore->sampleRate.load();
}

void JackSession::OpenAudio(const AudioSide& output, const AudioSide* input, unsigned sampleRate,
                            unsigned& frames, AudioCallback callback, void* user) {
    CloseAudio();
    if (!Reach())
        throw std::runtime_error(mFailure.empty() ? "the JACK client is not made yet" : mFailure);
    if (SampleRate() != sampleRate)
        throw std::runtime_error("the sample rate " + std::to_string(sampleRate) +
                                 " Hz differs from the JACK server's " +
                                 std::to_string(SampleRate()) + " Hz");
    const AudioSide in = input ? *input : AudioSide{};
    const bool hasInput = input != nullptr;
    // The worker's call may outlive the wait: what it gives back is shared.
    const auto period = std::make_shared<unsigned>(0);
    const auto opened = std::make_shared<std::shared_ptr<Audio>>();
    JackWorker::Ask([client = mClient, output, in, hasInput, callback, user, period, opened] {
        // An open the main thread stopped waiting for may have left its ports.
        client->ReleaseAudio();
        *period = jack_get_buffer_size(client->handle);
        auto audio = std::make_shared<Audio>(callback, user, *period, output.channels, in.channels);
        audio->hasInput = hasInput;
        const auto join = [&](const AudioSide& side, bool isOutput) {
            auto& ports = isOutput ? audio->outPorts : audio->inPorts;
            for (unsigned c = 0; c < side.channels; ++c) {
                const std::string name = (isOutput ? "out_" : "in_") + std::to_string(c + 1);
                jack_port_t* port =
                    jack_port_register(client->handle, name.c_str(), JACK_DEFAULT_AUDIO_TYPE,
                                       isOutput ? JackPortIsOutput : JackPortIsInput, 0);
                if (!port)
                    throw std::runtime_error("JACK refused the port " + name);
                ports.push_back(port);
                if (audio->firstPortName.empty())
                    audio->firstPortName = jack_port_name(port);
            }
        };
        join(output, true);
        join(in, false);
        client->audioKept = audio;
        client->audio = audio.get();
        *opened = audio;
        // Channels the device lacks stay unjoined, as a device with fewer
        // channels than the stream leaves them silent.
        const auto connect = [&](const AudioSide& side, bool isOutput) {
            const char** device =
                jack_get_ports(client->handle, (side.device + ":").c_str(), JACK_DEFAULT_AUDIO_TYPE,
                               isOutput ? JackPortIsInput : JackPortIsOutput);
            const auto& ports = isOutput ? audio->outPorts : audio->inPorts;
            for (size_t c = 0; device && c < ports.size(); ++c) {
                size_t at = side.firstChannel + c, count = 0;
                while (device[count])
                    ++count;
                if (at >= count)
                    break;
                const char* ours = jack_port_name(ports[c]);
                isOutput ? jack_connect(client->handle, ours, device[at])
                         : jack_connect(client->handle, device[at], ours);
            }
            jack_free(static_cast<void*>(device));
        };
        connect(output, true);
        if (hasInput)
            connect(in, false);
    });
    mAudio = std::move(*opened);
    mAudioOn = mClient->number;
    frames = *period;
}

void JackSession::RunAudio(bool running) {
    if (mAudio)
        mAudio->running = running;
}

// Its ports go on the worker, once no cycle reads them; a client let go took
// them with it.
void JackSession::CloseAudio() {
    if (!AudioOnClient()) {
        mAudio = nullptr;
        return;
    }
    // A stalled worker lets the ports go later, and whatever the callback
    // reaches may go now.
    DetachAudio();
    mAudio = nullptr;
    const auto release = [client = mClient] { client->ReleaseAudio(); };
    mClient->gone.load() ? JackWorker::Queue(release) : JackWorker::Hand(release);
}

bool JackSession::AudioOpen() const {
    return AudioOnClient() && mClient->audio.load();
}

namespace {

// A server lists its own ports (its backend's, `system`) as long as it
// runs; a dying one's listing may lack the program's ports as well as these.
bool ListsItsOwnPorts(jack_client_t* handle) {
    const char** ports = jack_get_ports(handle, "^system:", nullptr, 0);
    const bool listed = ports && ports[0];
    jack_free(static_cast<void*>(ports));
    return listed;
}

} // namespace

// A client gone with its server was not dropped: its end tells.
bool JackSession::AudioListed() {
    if (!AudioOnClient() || mClient->gone.load())
        return true;
    const auto listed = std::make_shared<bool>(true);
    JackWorker::Ask([client = mClient, listed] {
        const Audio* audio = client->audioKept.get();
        *listed = !audio || audio->firstPortName.empty() ||
                  jack_port_by_name(client->handle, audio->firstPortName.c_str()) ||
                  !ListsItsOwnPorts(client->handle);
    });
    return *listed;
}

bool JackSession::ServerListsItsOwnPorts() {
    if (!mClient || mClient->gone.load())
        return false;
    const auto listed = std::make_shared<bool>(false);
    JackWorker::Ask([client = mClient, listed] {
        if (!client->gone.load())
            *listed = ListsItsOwnPorts(client->handle);
    });
    return *listed && !mClient->gone.load();
}

std::vector<std::string> JackSession::Ports(const char* type, unsigned long flags,
                                            const char* pattern) {
    if (!Reach())
        return {};
    const auto names = std::make_shared<std::vector<std::string>>();
    const std::string match = pattern ? pattern : "";
    JackWorker::Ask([client = mClient, type, flags, match, names] {
        const char* given = match.empty() ? nullptr : match.c_str();
        if (const char** ports = jack_get_ports(client->handle, given, type, flags)) {
            for (const char** port = ports; *port; ++port)
                names->emplace_back(*port);
            jack_free(static_cast<void*>(ports));
        }
    });
    return std::move(*names);
}

} // namespace host
