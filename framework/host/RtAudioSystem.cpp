// The only file that sees the audio library (and, for its JACK driver, JACK).
#include "framework/host/AudioSystem.h"
#include "framework/host/JackMaking.h"
#include "framework/host/JackMessages.h"
#include "framework/host/JackServer.h"
#include "framework/host/JackStream.h"
#include "framework/host/JackWorker.h"
#include "framework/host/LibraryLines.h"

#include <RtAudio.h>
#include <jack/jack.h>
#include <jack/thread.h>
#include <pthread.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <utility>

namespace host {

namespace {

// The drivers a Linux user may have, in the order they are offered.
constexpr RtAudio::Api kDriverOrder[] = {RtAudio::LINUX_ALSA, RtAudio::LINUX_PULSE,
                                         RtAudio::UNIX_JACK};

std::vector<RtAudio::Api> CompiledDrivers() {
    std::vector<RtAudio::Api> compiled;
    RtAudio::getCompiledApi(compiled);
    std::vector<RtAudio::Api> drivers;
    for (RtAudio::Api api : kDriverOrder)
        if (std::find(compiled.begin(), compiled.end(), api) != compiled.end())
            drivers.push_back(api);
    return drivers;
}

RtAudio::StreamParameters LibrarySide(const AudioStreamSide& side) {
    RtAudio::StreamParameters params;
    params.deviceId = side.deviceId;
    params.nChannels = side.channels;
    params.firstChannel = side.firstChannel;
    return params;
}

// The JACK server's ports as the audio library's JACK driver names them:
// the port list in server order, ended by a null.
class JackPorts {
public:
    JackPorts(jack_client_t* client, const char* pattern, unsigned long flags)
        : mPorts(jack_get_ports(client, pattern, JACK_DEFAULT_AUDIO_TYPE, flags)) {}
    ~JackPorts() { jack_free(mPorts); }
    JackPorts(const JackPorts&) = delete;
    JackPorts& operator=(const JackPorts&) = delete;
    unsigned Count() const {
        unsigned n = 0;
        while (mPorts && mPorts[n])
            ++n;
        return n;
    }
    const char* operator[](unsigned i) const { return mPorts[i]; }

private:
    const char** mPorts;
};

// The listing's client of the JACK server, closed with the object, which
// goes on the JACK worker (see ReleaseListingClient).
class JackClient {
public:
    explicit JackClient(jack_client_t* client)
        : mClient(client), mOpened(JackClients::LastOpen()) {}
    ~JackClient() { jack_client_close(mClient); }
    JackClient(const JackClient&) = delete;
    JackClient& operator=(const JackClient&) = delete;
    jack_client_t* Get() const { return mClient; }
    bool Closable() const { return JackClients::StillHeld(mOpened); }

private:
    jack_client_t* mClient;
    uint64_t mOpened; // see JackClients
};

// Runs on the JACK worker; null when no server answers.
std::shared_ptr<JackClient> OpenListingClient() {
    const JackQuiet quiet; // no server: no devices
    jack_client_t* client = JackClients::Open("RtApiJackInfo", nullptr);
    return client ? std::make_shared<JackClient>(client) : nullptr;
}

// The audio library opens a JACK client for the device count and another for
// every device's details, each a round of server set-up; this asks the same
// questions in the same way through one client: a device is each run of ports
// sharing the client name before the ':', its channels the ports matching
// that name, its rate the server's, and the first device is the default.
void ListJackDevices(jack_client_t* client, const IAudioInterface::DeviceVisitor& visit) {
    std::vector<std::string> names;
    {
        const JackPorts ports(client, nullptr, 0);
        for (unsigned i = 0; i < ports.Count(); ++i) {
            const std::string port = ports[i];
            const size_t colon = port.find(':');
            if (colon != std::string::npos &&
                (names.empty() || names.back() != port.substr(0, colon)))
                names.push_back(port.substr(0, colon));
        }
    }
    for (unsigned id = 0; id < names.size(); ++id) {
        AudioDeviceInfo info;
        info.name = names[id];
        info.sampleRates.push_back(jack_get_sample_rate(client));
        // JACK's input ports are the device's output channels, and the other way round.
        info.outputChannels = JackPorts(client, info.name.c_str(), JackPortIsInput).Count();
        info.inputChannels = JackPorts(client, info.name.c_str(), JackPortIsOutput).Count();
        if (info.outputChannels > 0 || info.inputChannels > 0) {
            info.isDefaultOutput = id == 0 && info.outputChannels > 0;
            info.isDefaultInput = id == 0 && info.inputChannels > 0;
            info.probed = true;
        }
        visit(id, info);
    }
}

// JACK makes its client threads through this, so they carry a name of their
// own: a look at the process's threads tells them from the program's.
int CreateNamedJackThread(pthread_t* thread, const pthread_attr_t* attributes,
                          void* (*function)(void*), void* argument) {
    const int result = pthread_create(thread, attributes, function, argument);
    if (result == 0)
        pthread_setname_np(*thread, "jack-client");
    return result;
}

// The JACK driver's devices and stream are the program's own, through
// libjack: the library's closes its stream from a thread of its own when the
// server goes away (see JackStream).
class RtAudioInterface : public IAudioInterface {
public:
    explicit RtAudioInterface(RtAudio::Api api) : mLibrary(api), mJack(api == RtAudio::UNIX_JACK) {
        mLibrary.showWarnings(false);
        // The driver has just put in its own silent filter.
        if (mJack)
            RouteJackMessages();
    }
    ~RtAudioInterface() override { ReleaseListingClient(); }
    // The client's open goes on however long the server takes (see
    // JackMaking): a listing asked meanwhile gets none, a later one takes it.
    void ListDevices(const DeviceVisitor& visit) override {
        if (!mJack) {
            IAudioInterface::ListDevices(visit);
            return;
        }
        RouteJackMessages();
        mJackDevices.clear();
        if (!mListingClient)
            mListingClient = mListingMaking.Take(&OpenListingClient);
        // No listing at all, which is not one without devices: a device
        // stored is not judged gone on it.
        if (!mListingClient)
            throw JackNoAnswer();
        ListJackDevices(mListingClient->Get(), [&](unsigned id, const AudioDeviceInfo& info) {
            mJackDevices.push_back(info.name);
            visit(id, info);
        });
        if (!mKeepListing)
            ReleaseListingClient();
    }
    void KeepListingOpen(bool keep) override {
        mKeepListing = keep;
        if (!keep)
            ReleaseListingClient();
    }

    std::string Version() override { return RtAudio::getVersion(); }
    unsigned DeviceCount() override {
        if (!mJack)
            return mLibrary.getDeviceCount();
        unsigned count = 0;
        ListDevices([&](unsigned, const AudioDeviceInfo&) { ++count; });
        return count;
    }
    AudioDeviceInfo DeviceInfo(unsigned id) override {
        if (mJack) {
            std::optional<AudioDeviceInfo> found;
            ListDevices([&](unsigned listed, const AudioDeviceInfo& info) {
                if (listed == id)
                    found = info;
            });
            if (!found)
                throw std::runtime_error("no JACK device " + std::to_string(id));
            return *found;
        }
        const RtAudio::DeviceInfo info = mLibrary.getDeviceInfo(id);
        return {info.probed,         info.name,           info.inputChannels,
                info.outputChannels, info.isDefaultInput, info.isDefaultOutput,
                info.sampleRates};
    }
    void OpenStream(const AudioStreamSide& output, const AudioStreamSide* input,
                    unsigned sampleRate, unsigned& frames, AudioCallback callback,
                    void* user) override {
        if (mJack) {
            const JackStream::Side out = JackSide(output);
            const JackStream::Side in = input ? JackSide(*input) : JackStream::Side{};
            mStream.Open(out, input ? &in : nullptr, sampleRate, frames, callback, user);
            return;
        }
        mCallback = callback;
        mUser = user;
        RtAudio::StreamParameters out = LibrarySide(output);
        RtAudio::StreamParameters in = input ? LibrarySide(*input) : RtAudio::StreamParameters{};
        RtAudio::StreamOptions options;
        options.flags = RTAUDIO_NONINTERLEAVED;
        mLibrary.openStream(&out, input ? &in : nullptr, RTAUDIO_FLOAT64, sampleRate, &frames,
                            &RtAudioInterface::Forward, this, &options);
    }
    void StartStream() override { mJack ? mStream.Start() : mLibrary.startStream(); }
    void StopStream() override { mJack ? mStream.Stop() : mLibrary.stopStream(); }
    void AbortStream() override { mJack ? mStream.Stop() : mLibrary.abortStream(); }
    void CloseStream() override { mJack ? mStream.Close() : mLibrary.closeStream(); }
    bool IsStreamOpen() override { return mJack ? mStream.IsOpen() : mLibrary.isStreamOpen(); }
    bool IsStreamRunning() override {
        return mJack ? mStream.IsRunning() : mLibrary.isStreamRunning();
    }
    bool UsesJackServer() const override { return mJack; }
    bool ServerGone() const override { return mStream.ServerGone(); }
    std::optional<std::chrono::steady_clock::time_point> ServerEnded() const override {
        return mStream.ServerEnded();
    }
    void ServerLeft() override {
        mStream.ServerLeft();
        mListingMaking.Forsake();
    }
    bool StreamDropped() override { return mJack && mStream.Dropped(); }

private:
    // By the name the host read in its listing, which a later one (a probe's)
    // may have renumbered or, with the server silent a moment, emptied.
    JackStream::Side JackSide(const AudioStreamSide& side) const {
        if (!side.name.empty())
            return {side.name, side.channels, side.firstChannel};
        if (side.deviceId >= mJackDevices.size())
            throw std::runtime_error("the JACK device " + std::to_string(side.deviceId) +
                                     " is not listed");
        return {mJackDevices[side.deviceId], side.channels, side.firstChannel};
    }

    static int Forward(void* output, void* input, unsigned frames, double, RtAudioStreamStatus,
                       void* self) {
        auto* audio = static_cast<RtAudioInterface*>(self);
        return audio->mCallback(static_cast<double*>(output), static_cast<double*>(input), frames,
                                audio->mUser);
    }

    RtAudio mLibrary;
    const bool mJack;
    JackStream mStream;
    // Its close waits on the server: it goes on the worker.
    void ReleaseListingClient() {
        if (mListingClient)
            JackWorker::Run(
                [client = std::move(mListingClient)]() mutable { CloseOrKeep(std::move(client)); });
    }

    // The JACK listing's client while KeepListingOpen holds it, its open
    // under way, and the device names of the last listing, which the
    // stream's ids index.
    std::shared_ptr<JackClient> mListingClient;
    JackMaking<JackClient> mListingMaking;
    std::vector<std::string> mJackDevices;
    bool mKeepListing = false;
    AudioCallback mCallback = nullptr;
    void* mUser = nullptr;
};

class RtAudioSystem : public IAudioSystem {
public:
    RtAudioSystem() { jack_set_thread_creator(&CreateNamedJackThread); }
    std::vector<std::string> DriverNames() override {
        std::vector<std::string> names;
        for (RtAudio::Api api : CompiledDrivers())
            names.push_back(RtAudio::getApiDisplayName(api));
        return names;
    }
    std::unique_ptr<IAudioInterface> Create(int driver) override {
        const std::vector<RtAudio::Api> drivers = CompiledDrivers();
        if (driver < 0 || static_cast<size_t>(driver) >= drivers.size())
            return nullptr;
        return std::make_unique<RtAudioInterface>(drivers[static_cast<size_t>(driver)]);
    }
};

} // namespace

std::unique_ptr<IAudioSystem> MakeRtAudioSystem() {
    RouteLibraryLines();
    return std::make_unique<RtAudioSystem>();
}

} // namespace host
