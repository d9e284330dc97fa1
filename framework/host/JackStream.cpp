#include "framework/host/JackStream.h"

#include "framework/host/JackCallbacks.h"
#include "framework/host/JackClients.h"
#include "framework/host/JackMessages.h"
#include "framework/host/JackWorker.h"

#include <jack/jack.h>

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <thread>

namespace host {

namespace {

// The device's ports a stream connects to: JACK's inputs take our output.
std::vector<std::string> DevicePorts(jack_client_t* client, const std::string& device,
                                     bool output) {
    std::vector<std::string> names;
    const char** ports = jack_get_ports(client, (device + ":").c_str(), JACK_DEFAULT_AUDIO_TYPE,
                                        output ? JackPortIsInput : JackPortIsOutput);
    for (int i = 0; ports && ports[i]; ++i)
        names.emplace_back(ports[i]);
    jack_free(ports);
    return names;
}

} // namespace

// Made, started, stopped and closed on the JACK worker; the main thread
// reads only what the open left and the flags.
struct JackStream::Core {
    Core(const Side& out, const Side* in, AudioCallback call, void* userData)
        : output(out), input(in ? *in : Side{}), hasInput(in != nullptr), callback(call),
          user(userData) {}
    // Closing deactivates first, so no callback runs after it.
    ~Core() {
        if (client)
            jack_client_close(client);
    }
    // A client the server dropped without a word, or one libjack may have
    // freed, is never called: the core is kept instead (see JackClients).
    bool Closable() const { return !dropped.load() && JackClients::StillHeld(opened); }
    Core(const Core&) = delete;
    Core& operator=(const Core&) = delete;

    void OpenClient(unsigned sampleRate);
    void RegisterPorts(std::vector<jack_port_t*>& ports, unsigned count, bool isOutput);
    void Activate();
    void Connect(const Side& side, const std::vector<jack_port_t*>& ports, bool isOutput);
    // The callback touches neither the buffers nor the host from here on.
    void Release();
    static int Process(unsigned frames, void* self);
    static void OnShutdown(void* self);

    jack_client_t* client = nullptr;
    uint64_t opened = 0; // the client's open (see JackClients)
    std::vector<jack_port_t*> outPorts;
    std::vector<jack_port_t*> inPorts;
    // Kept by name: a dropped client's port is freed in the server's table.
    std::string firstPortName;
    const Side output;
    const Side input;
    const bool hasInput;
    const AudioCallback callback;
    void* const user;
    unsigned frames = 0;
    unsigned capacity = 0; // frames the buffers below hold per channel
    std::vector<double> out;
    std::vector<double> in;
    std::atomic<bool> serverGone{false};
    std::atomic<bool> serverEnded{false};                   // told by the server, not found dropped
    std::atomic<bool> dropped{false};                       // found dropped, never told
    std::atomic<std::chrono::steady_clock::rep> endedAt{0}; // when told
    // The server refused the activation; read once a start given up on ends.
    std::atomic<bool> refused{false};
    // The callback's side of Release: it runs only while not released, and
    // is seen busy until its last touch of the buffers.
    std::atomic<bool> released{false};
    std::atomic<bool> inCallback{false};
};

void JackStream::Core::OpenClient(unsigned sampleRate) {
    unsigned status = 0;
    {
        const JackQuiet quiet;
        client = JackClients::Open("OmnarControl", &status);
        opened = JackClients::LastOpen();
    }
    if (!client)
        throw std::runtime_error(JackOpenFailure(status));
    const unsigned serverRate = jack_get_sample_rate(client);
    if (serverRate != sampleRate)
        throw std::runtime_error("the sample rate " + std::to_string(sampleRate) +
                                 " Hz differs from the JACK server's " +
                                 std::to_string(serverRate) + " Hz");
    // The server's period, and the largest it may switch to, are what the callback gets.
    frames = jack_get_buffer_size(client);
    capacity = std::max(frames, 8192u);
    out.assign(size_t{capacity} * output.channels, 0.0);
    in.assign(size_t{capacity} * input.channels, 0.0);
    RegisterPorts(outPorts, output.channels, true);
    RegisterPorts(inPorts, input.channels, false);
    jack_on_shutdown(client, &Uncancelled<&Core::OnShutdown>::Call, this);
    jack_set_process_callback(client, &Uncancelled<&Core::Process>::Call, this);
}

void JackStream::Core::RegisterPorts(std::vector<jack_port_t*>& ports, unsigned count,
                                     bool isOutput) {
    for (unsigned c = 0; c < count; ++c) {
        const std::string name = (isOutput ? "out_" : "in_") + std::to_string(c + 1);
        jack_port_t* port = jack_port_register(client, name.c_str(), JACK_DEFAULT_AUDIO_TYPE,
                                               isOutput ? JackPortIsOutput : JackPortIsInput, 0);
        if (!port)
            throw std::runtime_error("JACK refused the port " + name);
        ports.push_back(port);
        if (firstPortName.empty())
            firstPortName = jack_port_name(port);
    }
}

void JackStream::Core::Activate() {
    // A client libjack freed since its open is never called.
    if (!JackClients::StillHeld(opened) || jack_activate(client) != 0) {
        refused = true;
        throw std::runtime_error("JACK refused to start the stream");
    }
    Connect(output, outPorts, true);
    if (hasInput)
        Connect(input, inPorts, false);
}

// Channels the device lacks stay unconnected, as a device with fewer
// channels than the stream leaves them silent.
void JackStream::Core::Connect(const Side& side, const std::vector<jack_port_t*>& ports,
                               bool isOutput) {
    const std::vector<std::string> device = DevicePorts(client, side.device, isOutput);
    for (size_t c = 0; c < ports.size(); ++c) {
        const size_t at = side.firstChannel + c;
        if (at >= device.size())
            break;
        const char* ours = jack_port_name(ports[c]);
        if (isOutput)
            jack_connect(client, ours, device[at].c_str());
        else
            jack_connect(client, device[at].c_str(), ours);
    }
}

void JackStream::Core::Release() {
    released = true;
    // A callback under way ends soon, though its thread may have to be
    // scheduled first, so the core is given up meanwhile.
    while (inCallback.load())
        std::this_thread::yield();
}

JackStream::~JackStream() {
    Close();
}

void JackStream::Open(const Side& output, const Side* input, unsigned sampleRate, unsigned& frames,
                      AudioCallback callback, void* user) {
    Close();
    RouteJackMessages();
    const Request request{output, input ? std::optional<Side>(*input) : std::nullopt, sampleRate,
                          callback, user};
    mCore = mMaking.Take(request, [request] {
        const auto& in = request.input;
        auto core = std::make_shared<Core>(request.output, in ? &*in : nullptr, request.callback,
                                           request.user);
        core->OpenClient(request.sampleRate);
        return core;
    });
    frames = mCore->frames;
}

void JackStream::Start() {
    if (!mCore || mRunning)
        return;
    // Queued even behind a stalled call: it ends in its turn, before any
    // stop or close; a refusal in time is thrown here.
    JackWorker::Hand([core = mCore] { core->Activate(); });
    mRunning = true;
}

void JackStream::Stop() {
    if (!mCore || !mRunning)
        return;
    mRunning = false;
    if (!mCore->serverGone.load())
        JackWorker::Hand([core = mCore] {
            if (core->Closable())
                jack_deactivate(core->client);
        });
}

void JackStream::Close() {
    if (!mCore)
        return;
    mRunning = false;
    mCore->Release();
    // The client closes on the worker, in turn after every call queued
    // before and before any open queued after: one of a server gone too,
    // which nobody waits for. The call holds the core's last reference, so
    // the close is its; kept here too, the core went with whichever let go
    // last, and a close that found the worker idle ended on this thread,
    // where a stalled server held the quit for good.
    const bool gone = mCore->serverGone.load();
    auto close = [core = std::move(mCore)]() mutable { CloseOrKeep(std::move(core)); };
    if (gone)
        JackWorker::Queue(std::move(close));
    else
        JackWorker::Hand(std::move(close));
}

bool JackStream::ServerGone() const {
    return mCore && mCore->serverGone.load();
}

std::optional<std::chrono::steady_clock::time_point> JackStream::ServerEnded() const {
    if (!mCore || !mCore->serverEnded.load())
        return std::nullopt;
    using Clock = std::chrono::steady_clock;
    return Clock::time_point(Clock::duration(mCore->endedAt.load()));
}

int JackStream::Core::Process(unsigned frames, void* self) {
    auto* core = static_cast<Core*>(self);
    core->inCallback = true;
    if (core->released.load()) {
        core->inCallback = false;
        return 0;
    }
    const bool fits = frames <= core->capacity;
    if (fits) {
        for (size_t c = 0; c < core->inPorts.size(); ++c) {
            const auto* in =
                static_cast<const float*>(jack_port_get_buffer(core->inPorts[c], frames));
            std::copy_n(in, frames, core->in.begin() + std::ptrdiff_t(c * frames));
        }
        core->callback(core->out.data(), core->hasInput ? core->in.data() : nullptr, frames,
                       core->user);
    }
    for (size_t c = 0; c < core->outPorts.size(); ++c) {
        auto* out = static_cast<float*>(jack_port_get_buffer(core->outPorts[c], frames));
        for (unsigned i = 0; i < frames; ++i)
            out[i] = fits ? static_cast<float>(core->out[c * frames + i]) : 0.0f;
    }
    core->inCallback = false;
    return 0;
}

// The server's table, read from the process's own map of it: no request.
// A start refused after its wait gave up counts as a drop too.
bool JackStream::Dropped() {
    if (!mCore || mCore->serverGone.load() || mCore->firstPortName.empty())
        return false;
    if (!mCore->refused.load() && jack_port_by_name(mCore->client, mCore->firstPortName.c_str()))
        return false;
    mCore->dropped = true;
    mCore->serverGone = true;
    return true;
}

// libjack's thread: a flag only; the main thread abandons the stream.
void JackStream::Core::OnShutdown(void* self) {
    auto* core = static_cast<Core*>(self);
    JackClients::HeardServerEnd();
    // Ended first: whoever sees the stream gone sees why, and when.
    core->endedAt = std::chrono::steady_clock::now().time_since_epoch().count();
    core->serverEnded = true;
    core->serverGone = true;
}

} // namespace host
