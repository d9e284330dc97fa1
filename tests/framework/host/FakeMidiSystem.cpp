/*
 * Keeps the fake MIDI back end's record of what the host did and its test-chosen failures: system
 * creation and most port calls are written as strings into the shared FakeMidiState, and FakeStep
 * throws when the test listed that direction and call in throwingCalls. Creation also throws for
 * an API in failingApis and, on JACK, first passes through a HeldJackCall that the test releases.
 * The fake input hands messages to the host's callback under its own mutex, either on the caller's
 * thread or from a feeder thread that its destructor stops and joins.
 */
#include "tests/framework/host/FakeMidiSystem.h"

#include <algorithm>
#include <future>
#include <stdexcept>

namespace host::test {

namespace {

const char* ApiName(MidiApi api) {
    return api == MidiApi::Alsa ? "alsa" : "jack";
}

// Only a JACK creation with jackMaking set takes this path. Begin queues the held call once, and
// until the test releases it the creation throws JackStillWorking, as a server slow to take the
// client would.
void AwaitJackMaking(FakeMidiState& state, MidiApi api) {
    if (api != MidiApi::Jack || !state.jackMaking)
        return;
    state.jackMaking->Begin();
    if (!state.jackMaking->Ended())
        throw JackStillWorking();
}

} // namespace

void FakeStep(FakeMidiState& state, const std::string& direction, const std::string& call,
              const std::string& detail) {
    // Recorded before the lock is taken because Record locks the same mutex itself. The failure
    // lookup leaves the detail out: "out", "open", "1 From X" is recorded as "out open 1 From X"
    // but checked as "out open".
    state.Record(direction + " " + call + (detail.empty() ? "" : " " + detail));
    std::lock_guard lock(state.mutex);
    if (state.throwingCalls.count(direction + " " + call))
        throw std::runtime_error("fake MIDI: " + direction + " " + call + " failed");
}

void FakeMidiState::Record(const std::string& call) {
    std::lock_guard lock(mutex);
    calls.push_back(call);
}

void FakeMidiState::NoteIfSendLockHeld(const std::string& call) {
    if (!sendLock)
        return;
    // Tried from another thread, as the audio thread would: the caller may hold it.
    const bool free = std::async(std::launch::async, [this] {
                          if (!sendLock->try_lock())
                              return false;
                          sendLock->unlock();
                          return true;
                      }).get();
    if (!free) {
        std::lock_guard lock(mutex);
        heldSendLock.push_back(call);
    }
}

bool FakeMidiState::Called(const std::string& call) {
    std::lock_guard lock(mutex);
    return std::find(calls.begin(), calls.end(), call) != calls.end();
}

std::unique_ptr<IMidiInput> FakeMidiSystem::CreateInput(MidiApi api, const std::string& client,
                                                        unsigned queue) {
    mState->Record(std::string("in create ") + ApiName(api) + " " + client + " " +
                   std::to_string(queue));
    if (mState->failingApis.count(api))
        throw std::runtime_error(std::string("fake MIDI: no ") + ApiName(api));
    AwaitJackMaking(*mState, api);
    auto input = std::make_unique<FakeMidiInput>(mState);
    // Points into the object the returned unique_ptr owns, so it dangles once the host deletes
    // that input.
    lastInput = input.get();
    return input;
}

std::unique_ptr<IMidiOutput> FakeMidiSystem::CreateOutput(MidiApi api, const std::string& client) {
    mState->Record(std::string("out create ") + ApiName(api) + " " + client);
    if (mState->failingApis.count(api))
        throw std::runtime_error(std::string("fake MIDI: no ") + ApiName(api));
    AwaitJackMaking(*mState, api);
    return std::make_unique<FakeMidiOutput>(mState);
}

FakeMidiInput::FakeMidiInput(std::shared_ptr<FakeMidiState> state)
    : FakePort(std::move(state), "in", &FakeMidiState::inputPorts) {}

FakeMidiInput::~FakeMidiInput() {
    // The flag is cleared first so the feeder's loop ends. The join must come before the members
    // go, since the feeder calls Deliver on this object.
    mFeeding = false;
    if (mFeeder.joinable())
        mFeeder.join();
}

void FakeMidiInput::SetCallback(Callback callback, void* user) {
    FakeStep(*mState, "in", "callback");
    std::lock_guard lock(mCallbackMutex);
    mCallback = callback;
    mUser = user;
}

void FakeMidiInput::CancelCallback() {
    FakeStep(*mState, "in", "cancel");
    std::lock_guard lock(mCallbackMutex);
    mCallback = nullptr;
}

void FakeMidiInput::IgnoreTypes(bool sysex, bool timing, bool activeSensing) {
    FakeStep(*mState, "in", "ignore",
             std::to_string(sysex) + std::to_string(timing) + std::to_string(activeSensing));
}

void FakeMidiInput::Deliver(const std::vector<uint8_t>& message) {
    // The callback runs with the mutex held, so a CancelCallback on another thread waits for a
    // delivery in progress. mDelivered counts every message, including those that arrive with no
    // callback set.
    std::lock_guard lock(mCallbackMutex);
    if (mCallback)
        mCallback(message, mUser);
    ++mDelivered;
}

void FakeMidiInput::StartFeeding(std::vector<uint8_t> message) {
    mFeeding = true;
    mFeeder = std::thread([this, message = std::move(message)] {
        while (mFeeding)
            Deliver(message);
    });
}

void FakeMidiOutput::Send(std::span<const uint8_t> message) {
    FakeStep(*mState, "out", "send");
    std::lock_guard lock(mState->mutex);
    mState->sent.emplace_back(message.begin(), message.end());
}

} // namespace host::test
