/*
 * Fake audio driver for the host tests. FakeAudioSystem::Create makes one FakeAudioInterface per
 * valid driver index, and each shares FakeAudioState with the test. Interface calls go through
 * Step, which logs them under the state's mutex (prefixed "gone " for a gone server's interface or
 * a dropped stream) and throws when the test listed that call. OpenStream records the stream's
 * shape and serial; StartStream then runs Run on a thread of its own, calling the host's callback
 * roughly every millisecond until Stop, Abort, Close or the destructor joins it.
 */
#include "tests/framework/host/FakeAudioSystem.h"

#include "framework/host/JackWorker.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>

namespace host::test {

namespace {

// Bounds the kept records: a stream calls back about once a millisecond for as long as it runs.
constexpr size_t kMaxRecords = 2000;

} // namespace

// Returned as a copy under the lock, because the callback thread appends while the test reads.
std::vector<std::string> FakeAudioState::Calls() {
    std::lock_guard lock(mutex);
    return calls;
}

std::vector<CallbackRecord> FakeAudioState::Records() {
    std::lock_guard lock(mutex);
    return records;
}

std::unique_ptr<IAudioInterface> FakeAudioSystem::Create(int driver) {
    {
        std::lock_guard lock(mState->mutex);
        mState->calls.push_back("create " + std::to_string(driver));
    }
    // The call is logged even for a bad index: with three drivers, Create(3) logs "create 3" and
    // returns null.
    if (driver < 0 || static_cast<size_t>(driver) >= mState->drivers.size())
        return nullptr;
    return std::make_unique<FakeAudioInterface>(mState, driver);
}

void FakeAudioInterface::Step(const std::string& call, const std::string& detail) {
    std::lock_guard lock(mState->mutex);
    // Logged before any throw, so a failing call still appears in the call list; the lock is
    // released as the exception unwinds.
    mState->calls.push_back((mSerial < mState->firstLive || Dropped() ? "gone " : "") + call +
                            (detail.empty() ? "" : " " + detail));
    if (mState->throwingCalls.count(call))
        throw std::runtime_error("fake audio: " + call + " failed");
}

unsigned FakeAudioInterface::DeviceCount() {
    if (!mState->jackServer)
        return static_cast<unsigned>(Devices().size());
    // In JACK mode each count rebuilds the listing (empty while the server is silent). Later ids
    // from DeviceInfo and FindSide are resolved against this snapshot.
    mListed.clear();
    if (!mState->silent)
        for (const AudioDeviceInfo& device : Devices())
            mListed.push_back(device.name);
    return static_cast<unsigned>(mListed.size());
}

AudioDeviceInfo FakeAudioInterface::DeviceInfo(unsigned id) {
    Step("info");
    if (mState->detailsUnanswered && UsesJackServer())
        throw JackNoAnswer();
    // The comma operator refreshes the listing first, so a silent server makes every id out of
    // range.
    if (mState->jackServer && (DeviceCount(), id >= mListed.size()))
        throw std::runtime_error("no JACK device " + std::to_string(id));
    return Devices().at(id);
}

void FakeAudioInterface::ListDevices(const DeviceVisitor& visit) {
    if (mState->listingUnanswered && UsesJackServer())
        throw JackNoAnswer();
    IAudioInterface::ListDevices(visit);
}

void FakeAudioInterface::FindSide(const AudioStreamSide& side) const {
    if (!mState->jackServer)
        return;
    // A name is looked for on the server now; an id only in the last listing.
    const auto named = [&](const AudioDeviceInfo& device) { return device.name == side.name; };
    // A name is searched in the devices as they are now, but an id only in mListed. An id opened
    // without an earlier DeviceCount therefore fails, because the listing is still empty.
    const bool listed = side.name.empty() ? side.deviceId < mListed.size()
                                          : !mState->silent && std::any_of(Devices().begin(),
                                                                           Devices().end(), named);
    if (!listed)
        throw std::runtime_error("the JACK device " +
                                 (side.name.empty() ? std::to_string(side.deviceId) : side.name) +
                                 " is not listed");
}

void FakeAudioInterface::KeepListingOpen(bool keep) {
    std::lock_guard lock(mState->mutex);
    mState->listingKept = keep;
}

void FakeAudioInterface::OpenStream(const AudioStreamSide& output, const AudioStreamSide* input,
                                    unsigned sampleRate, unsigned& frames, AudioCallback callback,
                                    void* user) {
    Step("open",
         "out " + std::to_string(output.deviceId) + "x" + std::to_string(output.channels) + " in " +
             (input ? std::to_string(input->deviceId) + "x" + std::to_string(input->channels)
                    : std::string("none")) +
             " " + std::to_string(sampleRate) + " " + std::to_string(frames));
    // Checked after Step, so an "open" whose device is not found is still logged.
    FindSide(output);
    if (input)
        FindSide(*input);
    {
        std::lock_guard lock(mState->mutex);
        mState->openedWithListingKept = mState->listingKept;
    }
    // A nonzero grant overrides the request and is written back through `frames`, as a real
    // driver's would be.
    if (mState->grantedFrames)
        frames = mState->grantedFrames;
    mFrames = frames;
    mOutChannels = output.channels;
    mInChannels = input ? input->channels : 0;
    mCallback = callback;
    mUser = user;
    mOpen = true;
    // The stream number is taken before the count goes up; Dropped compares it with
    // firstKeptStream.
    mStream = mState->streamsOpened++;
}

void FakeAudioInterface::StartStream() {
    Step("start");
    mRunning = true;
    mThread = std::thread([this] { Run(); });
}

void FakeAudioInterface::Run() {
    // Buffers are sized exactly channels × frames, and an empty one is passed as null.
    std::vector<double> output(static_cast<size_t>(mOutChannels) * mFrames);
    std::vector<double> input(static_cast<size_t>(mInChannels) * mFrames);
    while (mRunning) {
        // A gone server, or one that dropped the stream, runs no cycle of it.
        if (mState->callbackThread && mSerial >= mState->firstLive && !Dropped()) {
            // Prefilling with -1 makes any output sample the host leaves unwritten show up in the
            // records.
            std::fill(output.begin(), output.end(), -1.0); // the host must overwrite it all
            std::fill(input.begin(), input.end(), 1.0);
            mCallback(output.empty() ? nullptr : output.data(),
                      input.empty() ? nullptr : input.data(), mFrames, mUser);
            // The atomic counter is bumped outside the mutex; only the record list needs the lock.
            ++mState->callbacks;
            std::lock_guard lock(mState->mutex);
            if (mState->records.size() < kMaxRecords)
                mState->records.push_back({mFrames, output});
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void FakeAudioInterface::EndThread() {
    // Run sees the cleared flag after its current sleep. After the join the thread is no longer
    // joinable, so a second EndThread does nothing.
    mRunning = false;
    if (mThread.joinable())
        mThread.join();
}

void FakeAudioInterface::StopStream() {
    // The thread is stopped before Step, so it is ended even when the test makes "stop" throw.
    EndThread();
    Step("stop");
}

void FakeAudioInterface::AbortStream() {
    EndThread();
    Step("abort");
}

void FakeAudioInterface::CloseStream() {
    EndThread();
    // The stream is marked closed before Step, so a throwing "close" still leaves it closed.
    mOpen = false;
    Step("close");
}

} // namespace host::test
