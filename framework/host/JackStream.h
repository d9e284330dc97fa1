#pragma once

#include "framework/host/AudioSystem.h"

#include <atomic>
#include <string>
#include <vector>

struct _jack_client;
struct _jack_port;

namespace host {

// One audio stream on the JACK server, through libjack itself. The audio
// library's JACK driver closes its stream from a thread of its own when the
// server goes away, which races any stop or close of ours and can abort the
// process; here the server's going away only sets a flag, and a stream whose
// server went away is abandoned, never called again.
class JackStream {
public:
    JackStream() = default;
    ~JackStream();
    JackStream(const JackStream&) = delete;
    JackStream& operator=(const JackStream&) = delete;

    // Connects `channels` ports from `firstChannel` on of the named devices
    // (a JACK client name); throws std::runtime_error with the reason.
    struct Side {
        std::string device;
        unsigned channels = 0;
        unsigned firstChannel = 0;
    };
    void Open(const Side& output, const Side* input, unsigned sampleRate, unsigned& frames,
              AudioCallback callback, void* user);
    void Start();
    void Stop();
    void Close();
    bool IsOpen() const { return mClient != nullptr; }
    bool IsRunning() const { return mRunning; }
    bool ServerGone() const { return mServerGone.load(); }
    // Open, its server running, but its first port no longer on the server:
    // the server dropped the client without telling it. From then on the
    // stream counts as its server's gone (its client is never called again).
    bool Dropped();
    // After the server went away (no callback runs any more): the buffers
    // and ports go, the client is kept, never called.
    void ReleaseGone();

private:
    static int Process(unsigned frames, void* self);
    static void OnShutdown(void* self);
    void RegisterPorts(std::vector<_jack_port*>& ports, unsigned count, bool output);
    void Connect(const Side& side, const std::vector<_jack_port*>& ports, bool output);

    _jack_client* mClient = nullptr;
    std::vector<_jack_port*> mOutPorts;
    std::vector<_jack_port*> mInPorts;
    // Kept by name: a dropped client's port is freed in the server's table.
    std::string mFirstPortName;
    Side mOutput;
    Side mInput;
    bool mHasInput = false;
    bool mRunning = false;
    std::atomic<bool> mServerGone{false};
    // The callback's side of ReleaseGone: it runs only while not released,
    // and is seen busy until its last touch of the buffers.
    std::atomic<bool> mReleased{false};
    std::atomic<bool> mInCallback{false};
    AudioCallback mCallback = nullptr;
    void* mUser = nullptr;
    unsigned mCapacity = 0; // frames the buffers below hold per channel
    std::vector<double> mOut;
    std::vector<double> mIn;
};

} // namespace host
