#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace host {

struct AudioDeviceInfo {
    bool probed = false;
    std::string name;
    unsigned inputChannels = 0;
    unsigned outputChannels = 0;
    bool isDefaultInput = false;
    bool isDefaultOutput = false;
    std::vector<unsigned> sampleRates;
};

struct AudioStreamSide {
    unsigned deviceId = 0;
    unsigned channels = 0;
    unsigned firstChannel = 0;
    // The device's name as the driver listed it; a JACK stream opens by it,
    // as the id may be of a listing older than the driver's last.
    std::string name;
};

// Runs on the audio thread with non-interleaved 64-bit float buffers; 0 continues.
using AudioCallback = int (*)(double* output, double* input, unsigned frames, void* user);

// One audio driver's devices and its single stream. Every call may throw
// std::exception carrying the library's message; the host catches them all.
class IAudioInterface {
public:
    virtual ~IAudioInterface() = default;
    virtual std::string Version() = 0;
    virtual unsigned DeviceCount() = 0;
    virtual AudioDeviceInfo DeviceInfo(unsigned id) = 0;
    // Every device of one listing in id order, by default through DeviceCount
    // and DeviceInfo; a driver may answer them all from one look at its server.
    // A JACK server that gives no listing throws JackNoAnswer, never an empty one.
    using DeviceVisitor = std::function<void(unsigned id, const AudioDeviceInfo&)>;
    virtual void ListDevices(const DeviceVisitor& visit) {
        const unsigned count = DeviceCount();
        for (unsigned id = 0; id < count; ++id)
            visit(id, DeviceInfo(id));
    }
    // Whether a listing keeps what it opened to ask the driver (on JACK, a
    // client) for the next listing instead of closing it; false closes it
    // now. A JACK client process maps the server's port table afresh, slowly,
    // whenever it opens a client after its last one closed.
    virtual void KeepListingOpen(bool keep) { (void)keep; }
    // A null input opens an output-only stream; frames may be changed by the driver.
    virtual void OpenStream(const AudioStreamSide& output, const AudioStreamSide* input,
                            unsigned sampleRate, unsigned& frames, AudioCallback callback,
                            void* user) = 0;
    virtual void StartStream() = 0;
    virtual void StopStream() = 0;
    virtual void AbortStream() = 0;
    virtual void CloseStream() = 0;
    virtual bool IsStreamOpen() = 0;
    virtual bool IsStreamRunning() = 0;
    // Whether the driver is a JACK server's client, and whether the server
    // of its stream went away: then nothing of it may be called again.
    virtual bool UsesJackServer() const { return false; }
    // A JACK server's period, which its stream takes whatever size was
    // asked; 0 on other drivers, or before the server ran a cycle.
    virtual unsigned ServerPeriod() const { return 0; }
    virtual bool ServerGone() const { return false; }
    // When the stream's client was told its server ended (not found dropped):
    // libjack tells so too when a server that runs on throws the client out.
    virtual std::optional<std::chrono::steady_clock::time_point> ServerEnded() const {
        return std::nullopt;
    }
    // The JACK server went away: a stream still being opened on it is never
    // handed over; its client closes as the opening ends.
    virtual void ServerLeft() {}
    // Whether the open stream's own ports left a server that runs on: a JACK
    // server under load may drop a client and tell it nothing.
    virtual bool StreamDropped() { return false; }
};

class JackSession;

// The drivers, by display name, and the interface of one of them.
class IAudioSystem {
public:
    virtual ~IAudioSystem() = default;
    virtual std::vector<std::string> DriverNames() = 0;
    // Null for an index outside the list; throws when the driver fails.
    virtual std::unique_ptr<IAudioInterface> Create(int driver) = 0;
};

// The audio library: its compiled drivers in the order ALSA, PulseAudio, JACK;
// on JACK the stream and listing are the program's one client's.
std::unique_ptr<IAudioSystem> MakeRtAudioSystem(std::shared_ptr<JackSession> session);

} // namespace host
