// The only file that sees the audio library (and, for its JACK driver, JACK).
#include "framework/host/AudioSystem.h"
#include "framework/host/JackSession.h"
#include "framework/host/JackWorker.h"
#include "framework/host/LibraryLines.h"

#include <RtAudio.h>
#include <jack/jack.h>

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

// The audio library opens a JACK client for the device count and another for
// every device's details; this asks the same questions of the program's one
// client: a device is each run of ports sharing the client name before the
// ':', its channels the ports matching that name, its rate the server's, and
// the first device is the default.
void ListJackDevices(JackSession& session, const IAudioInterface::DeviceVisitor& visit) {
    std::vector<std::string> names;
    for (const std::string& port : session.Ports(JACK_DEFAULT_AUDIO_TYPE, 0)) {
        const size_t colon = port.find(':');
        if (colon != std::string::npos && (names.empty() || names.back() != port.substr(0, colon)))
            names.push_back(port.substr(0, colon));
    }
    for (unsigned id = 0; id < names.size(); ++id) {
        AudioDeviceInfo info;
        info.name = names[id];
        info.sampleRates.push_back(session.SampleRate());
        const std::string pattern = "^" + info.name + ":";
        // JACK's input ports are the device's output channels, and the other way round.
        info.outputChannels = static_cast<unsigned>(
            session.Ports(JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, pattern.c_str()).size());
        info.inputChannels = static_cast<unsigned>(
            session.Ports(JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, pattern.c_str()).size());
        if (info.outputChannels > 0 || info.inputChannels > 0) {
            info.isDefaultOutput = id == 0 && info.outputChannels > 0;
            info.isDefaultInput = id == 0 && info.inputChannels > 0;
            info.probed = true;
        }
        visit(id, info);
    }
}

// The JACK driver's devices and stream are the program's one client's
// (JackSession): the library's opens clients of its own, and closes its
// stream from a thread of its own when the server goes away.
class RtAudioInterface : public IAudioInterface {
public:
    // The library's JACK driver is never made: it would put in a silent
    // filter of its own for libjack's messages while libjack may read it.
    RtAudioInterface(RtAudio::Api api, std::shared_ptr<JackSession> session)
        : mLibrary(api == RtAudio::UNIX_JACK ? std::nullopt : std::make_optional<RtAudio>(api)),
          mJack(api == RtAudio::UNIX_JACK), mSession(std::move(session)) {
        if (mLibrary)
            mLibrary->showWarnings(false);
    }
    ~RtAudioInterface() override { CloseStream(); }
    // The client's open goes on however long the server takes: a listing
    // asked meanwhile gets none, a later one takes it.
    void ListDevices(const DeviceVisitor& visit) override {
        if (!mJack) {
            IAudioInterface::ListDevices(visit);
            return;
        }
        mJackDevices.clear();
        // No listing at all, which is not one without devices: a device
        // stored is not judged gone on it.
        if (!mSession->Reach()) {
            if (mSession->OpenUnderWay())
                throw JackStillWorking();
            throw JackNoAnswer();
        }
        ListJackDevices(*mSession, [&](unsigned id, const AudioDeviceInfo& info) {
            mJackDevices.push_back(info.name);
            visit(id, info);
        });
    }

    std::string Version() override { return RtAudio::getVersion(); }
    unsigned DeviceCount() override {
        if (!mJack)
            return mLibrary->getDeviceCount();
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
        const RtAudio::DeviceInfo info = mLibrary->getDeviceInfo(id);
        return {info.probed,         info.name,           info.inputChannels,
                info.outputChannels, info.isDefaultInput, info.isDefaultOutput,
                info.sampleRates};
    }
    void OpenStream(const AudioStreamSide& output, const AudioStreamSide* input,
                    unsigned sampleRate, unsigned& frames, AudioCallback callback,
                    void* user) override {
        if (mJack) {
            CloseStream();
            const JackSession::AudioSide out = JackSide(output);
            const JackSession::AudioSide in = input ? JackSide(*input) : JackSession::AudioSide{};
            mSession->OpenAudio(out, input ? &in : nullptr, sampleRate, frames, callback, user);
            mStreamServer = mSession->Departures();
            mStreamOpen = true;
            return;
        }
        mCallback = callback;
        mUser = user;
        RtAudio::StreamParameters out = LibrarySide(output);
        RtAudio::StreamParameters in = input ? LibrarySide(*input) : RtAudio::StreamParameters{};
        RtAudio::StreamOptions options;
        options.flags = RTAUDIO_NONINTERLEAVED;
        mLibrary->openStream(&out, input ? &in : nullptr, RTAUDIO_FLOAT64, sampleRate, &frames,
                             &RtAudioInterface::Forward, this, &options);
    }
    void StartStream() override { mJack ? RunJack(true) : mLibrary->startStream(); }
    void StopStream() override { mJack ? RunJack(false) : mLibrary->stopStream(); }
    void AbortStream() override { mJack ? RunJack(false) : mLibrary->abortStream(); }
    void CloseStream() override {
        if (!mJack) {
            mLibrary->closeStream();
            return;
        }
        mStreamRunning = false;
        if (std::exchange(mStreamOpen, false))
            mSession->CloseAudio();
    }
    bool IsStreamOpen() override { return mJack ? mStreamOpen : mLibrary->isStreamOpen(); }
    bool IsStreamRunning() override { return mJack ? mStreamRunning : mLibrary->isStreamRunning(); }
    bool UsesJackServer() const override { return mJack; }
    unsigned ServerPeriod() const override { return mJack ? mSession->Period() : 0; }
    bool ServerGone() const override {
        return mJack && mStreamOpen && mSession->Departures() != mStreamServer;
    }
    bool StreamDropped() override { return mJack && mStreamOpen && !mSession->AudioListed(); }

private:
    // By the name the host read in its listing, which a later one (a probe's)
    // may have renumbered or, with the server silent a moment, emptied.
    JackSession::AudioSide JackSide(const AudioStreamSide& side) const {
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

    void RunJack(bool running) {
        mStreamRunning = running && mStreamOpen;
        mSession->RunAudio(mStreamRunning);
    }

    std::optional<RtAudio> mLibrary; // every driver's but JACK's
    const bool mJack;
    const std::shared_ptr<JackSession> mSession;
    bool mStreamOpen = false;
    bool mStreamRunning = false;
    uint64_t mStreamServer = 0; // the departures before the stream's server
    // The device names of the last listing, which the stream's ids index.
    std::vector<std::string> mJackDevices;
    AudioCallback mCallback = nullptr;
    void* mUser = nullptr;
};

class RtAudioSystem : public IAudioSystem {
public:
    explicit RtAudioSystem(std::shared_ptr<JackSession> session) : mSession(std::move(session)) {}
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
        return std::make_unique<RtAudioInterface>(drivers[static_cast<size_t>(driver)], mSession);
    }

private:
    std::shared_ptr<JackSession> mSession;
};

} // namespace

std::unique_ptr<IAudioSystem> MakeRtAudioSystem(std::shared_ptr<JackSession> session) {
    RouteLibraryLines();
    return std::make_unique<RtAudioSystem>(std::move(session));
}

} // namespace host
