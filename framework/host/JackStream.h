#pragma once

#include "framework/host/AudioSystem.h"
#include "framework/host/JackMaking.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct _jack_client;
struct _jack_port;

namespace host {

// One audio stream on the JACK server, through libjack itself. The audio
// library's JACK driver closes its stream from a thread of its own when the
// server goes away, which races any stop or close of ours and can abort the
// process; here the server's going away only sets a flag, and the stream's
// client is closed on the JACK worker unless libjack may have freed it (see
// JackClients), or the server dropped it without a word: then it is never
// called again. The calls that wait on
// the server (open, start, stop, close) run on the JACK worker, so a stalled
// server holds that thread, not the window.
class JackStream {
public:
    JackStream() = default;
    ~JackStream();
    JackStream(const JackStream&) = delete;
    JackStream& operator=(const JackStream&) = delete;

    // Connects `channels` ports from `firstChannel` on of the named devices
    // (a JACK client name); throws std::runtime_error with the reason, and
    // JackNoAnswer while its opening goes on: a later Open of the same
    // stream takes it once it ended, however long it took.
    struct Side {
        std::string device;
        unsigned channels = 0;
        unsigned firstChannel = 0;
        bool operator==(const Side&) const = default;
    };
    void Open(const Side& output, const Side* input, unsigned sampleRate, unsigned& frames,
              AudioCallback callback, void* user);
    // A start the server has not answered in time counts as running: it
    // ends in its turn, and a late refusal shows as the stream dropped.
    void Start();
    void Stop();
    void Close();
    bool IsOpen() const { return mCore != nullptr; }
    bool IsRunning() const { return mRunning; }
    bool ServerGone() const;
    // When the client was told its server ends (or that it was thrown out).
    std::optional<std::chrono::steady_clock::time_point> ServerEnded() const;
    // Open, its server running, but its first port no longer on the server:
    // the server dropped the client without telling it. From then on the
    // stream counts as its server's gone (its client is never called again).
    bool Dropped();
    // The server went away: an opening under way is never taken.
    void ServerLeft() { mMaking.Forsake(); }

    // What the worker's calls and the callback share with the stream; it
    // lives until the last of them is done with it.
    struct Core;

private:
    // What an opening is for: another stream's forsakes it.
    struct Request {
        Side output;
        std::optional<Side> input;
        unsigned sampleRate = 0;
        AudioCallback callback = nullptr;
        void* user = nullptr;
        bool operator==(const Request&) const = default;
    };
    JackMaking<Core, Request> mMaking;
    std::shared_ptr<Core> mCore;
    bool mRunning = false;
};

} // namespace host
