#pragma once

#include "framework/host/AudioSystem.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace host::test {

// One callback as the fake driver ran it: what the host left in the buffers.
struct CallbackRecord {
    unsigned frames = 0;
    std::vector<double> output; // channel-major, exactly channels × frames
};

// The fake driver's devices and stream, shared with the test.
struct FakeAudioState {
    std::vector<std::string> drivers = {"ALSA", "Pulse", "Jack"};
    std::vector<AudioDeviceInfo> devices;
    // A driver listed here has these devices instead.
    std::map<int, std::vector<AudioDeviceInfo>> driverDevices;
    std::set<std::string> throwingCalls; // "open", "start", "stop", "close", "info"
    unsigned grantedFrames = 0;          // 0: the driver grants what was asked
    bool callbackThread = true;          // false: the stream runs but never calls back
    bool jackServer = false;             // every driver is a JACK server's client
    // The server gives no listing (no client of it opens): ListDevices
    // throws JackNoAnswer, as the JACK driver's does.
    std::atomic<bool> listingUnanswered{false};
    // A stalled server: a device's details get no answer (JackNoAnswer).
    std::atomic<bool> detailsUnanswered{false};
    // A JACK server that does not answer: a listing finds no device. As the
    // program's JACK driver, each listing (and each device's details) looks
    // afresh, and a stream side's id is read in the interface's last one.
    std::atomic<bool> silent{false};
    // Interfaces made before the firstLive'th are a gone server's: a call to
    // one is recorded as "gone <call>", and their streams call back no more.
    int made = 0;
    std::atomic<int> alive{0}; // made and not yet deleted
    std::atomic<int> firstLive{0};
    // Whether a gone server's streams have heard of its end yet.
    std::atomic<bool> endHeard{true};
    std::atomic<int> callbacks{0};
    // Streams opened before the firstKeptStream'th were dropped by their
    // server, which runs on: their ports are no longer on it.
    int streamsOpened = 0;
    std::atomic<int> firstKeptStream{0};

    std::mutex mutex;                    // guards what follows
    std::vector<std::string> calls;      // "create 0", "open out 1x2 in none 44100 512", ...
    std::vector<CallbackRecord> records; // the first 2,000
    bool listingKept = false;            // the last KeepListingOpen's answer
    bool openedWithListingKept = false;  // whether the last stream opened while it was kept
    std::vector<std::string> Calls();
    std::vector<CallbackRecord> Records();
};

class FakeAudioSystem : public IAudioSystem {
public:
    explicit FakeAudioSystem(std::shared_ptr<FakeAudioState> state) : mState(std::move(state)) {}
    std::vector<std::string> DriverNames() override { return mState->drivers; }
    std::unique_ptr<IAudioInterface> Create(int driver) override;

private:
    std::shared_ptr<FakeAudioState> mState;
};

// Runs the host's callback from a thread of its own with buffers of exactly
// the stream's size, so a write past them is caught by the sanitizer.
class FakeAudioInterface : public IAudioInterface {
public:
    FakeAudioInterface(std::shared_ptr<FakeAudioState> state, int driver)
        : mState(std::move(state)), mSerial(mState->made++), mDriver(driver) {
        ++mState->alive;
    }
    ~FakeAudioInterface() override {
        EndThread();
        --mState->alive;
    }
    std::string Version() override { return "fake"; }
    unsigned DeviceCount() override;
    AudioDeviceInfo DeviceInfo(unsigned id) override;
    void ListDevices(const DeviceVisitor& visit) override;
    void KeepListingOpen(bool keep) override;
    void OpenStream(const AudioStreamSide& output, const AudioStreamSide* input,
                    unsigned sampleRate, unsigned& frames, AudioCallback callback,
                    void* user) override;
    void StartStream() override;
    void StopStream() override;
    void AbortStream() override;
    void CloseStream() override;
    bool IsStreamOpen() override { return mOpen; }
    bool IsStreamRunning() override { return mRunning; }
    // The driver named "Jack" is a server's client whatever jackServer says.
    bool UsesJackServer() const override {
        return mState->jackServer || mState->drivers.at(size_t(mDriver)) == "Jack";
    }
    bool ServerGone() const override {
        return (mSerial < mState->firstLive && mState->endHeard) || mDroppedSeen;
    }
    std::optional<std::chrono::steady_clock::time_point> ServerEnded() const override {
        if (mSerial < mState->firstLive && mState->endHeard)
            return std::chrono::steady_clock::time_point{};
        return std::nullopt;
    }
    // As the program's own stream does: once found dropped it counts as gone.
    bool StreamDropped() override {
        mDroppedSeen = mDroppedSeen || (mOpen && Dropped());
        return mDroppedSeen;
    }

private:
    void Step(const std::string& call, const std::string& detail = "");
    // The device a stream side names, as the JACK driver finds it.
    void FindSide(const AudioStreamSide& side) const;
    const std::vector<AudioDeviceInfo>& Devices() const {
        const auto own = mState->driverDevices.find(mDriver);
        return own == mState->driverDevices.end() ? mState->devices : own->second;
    }
    void EndThread();
    void Run();
    bool Dropped() const { return mStream >= 0 && mStream < mState->firstKeptStream; }

    std::shared_ptr<FakeAudioState> mState;
    int mSerial;
    int mDriver;
    std::vector<std::string> mListed; // the last JACK listing's names, by id
    bool mOpen = false;
    int mStream = -1; // the state's count of streams at this one's open
    bool mDroppedSeen = false;
    std::atomic<bool> mRunning{false};
    unsigned mFrames = 0;
    unsigned mInChannels = 0;
    unsigned mOutChannels = 0;
    AudioCallback mCallback = nullptr;
    void* mUser = nullptr;
    std::thread mThread;
};

} // namespace host::test
