#include "framework/host/JackStream.h"

#include "framework/host/JackServer.h"

#include <jack/jack.h>

#include <algorithm>
#include <stdexcept>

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

JackStream::~JackStream() {
    Close();
}

void JackStream::Open(const Side& output, const Side* input, unsigned sampleRate, unsigned& frames,
                      AudioCallback callback, void* user) {
    Close();
    RouteJackMessages();
    jack_status_t status{};
    {
        const JackQuiet quiet;
        mClient = jack_client_open("OmnarControl", JackNoStartServer, &status);
    }
    if (!mClient)
        throw std::runtime_error(JackOpenFailure(status));
    const unsigned serverRate = jack_get_sample_rate(mClient);
    if (serverRate != sampleRate) {
        Close();
        throw std::runtime_error("the sample rate " + std::to_string(sampleRate) +
                                 " Hz differs from the JACK server's " +
                                 std::to_string(serverRate) + " Hz");
    }
    mOutput = output;
    mHasInput = input != nullptr;
    mInput = input ? *input : Side{};
    mCallback = callback;
    mUser = user;
    // The server's period, and the largest it may switch to, are what the callback gets.
    frames = jack_get_buffer_size(mClient);
    mCapacity = std::max(frames, 8192u);
    mOut.assign(size_t{mCapacity} * output.channels, 0.0);
    mIn.assign(size_t{mCapacity} * mInput.channels, 0.0);
    RegisterPorts(mOutPorts, output.channels, true);
    RegisterPorts(mInPorts, mInput.channels, false);
    jack_on_shutdown(mClient, &JackStream::OnShutdown, this);
    jack_set_process_callback(mClient, &JackStream::Process, this);
}

void JackStream::RegisterPorts(std::vector<_jack_port*>& ports, unsigned count, bool output) {
    ports.clear();
    for (unsigned c = 0; c < count; ++c) {
        const std::string name = (output ? "out_" : "in_") + std::to_string(c + 1);
        jack_port_t* port = jack_port_register(mClient, name.c_str(), JACK_DEFAULT_AUDIO_TYPE,
                                               output ? JackPortIsOutput : JackPortIsInput, 0);
        if (!port) {
            Close();
            throw std::runtime_error("JACK refused the port " + name);
        }
        ports.push_back(port);
        if (mFirstPortName.empty())
            mFirstPortName = jack_port_name(port);
    }
}

void JackStream::Start() {
    if (!mClient || mRunning)
        return;
    if (jack_activate(mClient) != 0)
        throw std::runtime_error("JACK refused to start the stream");
    mRunning = true;
    Connect(mOutput, mOutPorts, true);
    if (mHasInput)
        Connect(mInput, mInPorts, false);
}

// Channels the device lacks stay unconnected, as a device with fewer
// channels than the stream leaves them silent.
void JackStream::Connect(const Side& side, const std::vector<_jack_port*>& ports, bool output) {
    const std::vector<std::string> device = DevicePorts(mClient, side.device, output);
    for (size_t c = 0; c < ports.size(); ++c) {
        const size_t at = side.firstChannel + c;
        if (at >= device.size())
            break;
        const char* ours = jack_port_name(ports[c]);
        if (output)
            jack_connect(mClient, ours, device[at].c_str());
        else
            jack_connect(mClient, device[at].c_str(), ours);
    }
}

void JackStream::Stop() {
    if (!mClient || !mRunning)
        return;
    mRunning = false;
    if (!mServerGone.load())
        jack_deactivate(mClient);
}

void JackStream::Close() {
    if (!mClient)
        return;
    if (mServerGone.load())
        AbandonUntilExit(std::shared_ptr<void>(mClient, [](void*) {}));
    else
        jack_client_close(mClient); // deactivates first, so no callback runs after it
    mClient = nullptr;
    mRunning = false;
    mOutPorts.clear();
    mInPorts.clear();
    mFirstPortName.clear();
}

void JackStream::ReleaseGone() {
    if (!mServerGone.load())
        return;
    mReleased = true;
    // A dead server runs no cycle: a callback under way ends soon, though
    // its thread may have to be scheduled first, so the core is given up.
    while (mInCallback.load())
        std::this_thread::yield();
    Close();
    std::vector<double>().swap(mOut);
    std::vector<double>().swap(mIn);
    mCapacity = 0;
}

int JackStream::Process(unsigned frames, void* self) {
    auto* stream = static_cast<JackStream*>(self);
    stream->mInCallback = true;
    if (stream->mReleased.load()) {
        stream->mInCallback = false;
        return 0;
    }
    const bool fits = frames <= stream->mCapacity;
    if (fits) {
        for (size_t c = 0; c < stream->mInPorts.size(); ++c) {
            const auto* in =
                static_cast<const float*>(jack_port_get_buffer(stream->mInPorts[c], frames));
            std::copy_n(in, frames, stream->mIn.begin() + std::ptrdiff_t(c * frames));
        }
        stream->mCallback(stream->mOut.data(), stream->mHasInput ? stream->mIn.data() : nullptr,
                          frames, stream->mUser);
    }
    for (size_t c = 0; c < stream->mOutPorts.size(); ++c) {
        auto* out = static_cast<float*>(jack_port_get_buffer(stream->mOutPorts[c], frames));
        for (unsigned i = 0; i < frames; ++i)
            out[i] = fits ? static_cast<float>(stream->mOut[c * frames + i]) : 0.0f;
    }
    stream->mInCallback = false;
    return 0;
}

// The server's table, read from the process's own map of it: no request.
bool JackStream::Dropped() {
    if (!mClient || mServerGone.load() || mFirstPortName.empty())
        return false;
    if (jack_port_by_name(mClient, mFirstPortName.c_str()))
        return false;
    mServerGone = true;
    return true;
}

// libjack's thread: a flag only; the main thread abandons the stream.
void JackStream::OnShutdown(void* self) {
    static_cast<JackStream*>(self)->mServerGone = true;
}

} // namespace host
