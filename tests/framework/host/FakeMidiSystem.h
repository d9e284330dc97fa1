#pragma once

#include "framework/host/MidiSystem.h"
#include "framework/host/PortMatch.h"
#include "tests/framework/host/HeldJackCall.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace host::test {

// What the fake MIDI back ends offer and what was done to them. Shared by the
// system and the objects it made, so a test sees both after the host has gone.
struct FakeMidiState {
    std::set<MidiApi> failingApis; // constructing either direction throws
    std::vector<std::string> inputPorts;
    std::vector<std::string> outputPorts;
    std::set<std::string> throwingCalls; // e.g. "out open", "in count", "out send"
    std::vector<std::string> calls;      // "in create jack", "out open 1 From OmnarControl", ...
    std::vector<std::vector<uint8_t>> sent;
    // As a JACK server does: a port the program opens is listed to the other
    // direction from then on, first, in the slot a port of an earlier run freed.
    bool listsOwnPorts = false;
    // Ports that come at the next open, before the library's own listing.
    std::vector<std::string> comingAtOpen;
    // A port that leaves its listing right after its name is read, as a
    // pedal switched off in the middle of a listing.
    std::string leavingMidListing;
    // The listed port each direction's open port reached, as the library
    // resolves the index it is given against its own listing.
    std::string reachedByInput;
    std::string reachedByOutput;
    // The objects made and not yet deleted: a gone server's kept uncalled
    // count here.
    std::atomic<int> alive{0};
    // The host's send lock. The audio thread takes it to send, and on JACK an
    // open, a close or a deletion may wait for the audio thread: each such
    // call made while the lock is held is listed in heldSendLock.
    std::mutex* sendLock = nullptr;
    std::vector<std::string> heldSendLock;
    // Set: a JACK object's making is this call on the worker, and answers
    // JackStillWorking until it has ended, as the library wrapper's making
    // on a server slow to take its client.
    std::shared_ptr<HeldJackCall> jackMaking;
    std::mutex mutex; // guards calls, sent and heldSendLock: sends may come from any thread
    void Record(const std::string& call);
    bool Called(const std::string& call);
    void NoteIfSendLockHeld(const std::string& call);
};

class FakeMidiInput;

class FakeMidiSystem : public IMidiSystem {
public:
    explicit FakeMidiSystem(std::shared_ptr<FakeMidiState> state) : mState(std::move(state)) {}
    std::unique_ptr<IMidiInput> CreateInput(MidiApi api, const std::string& client,
                                            unsigned queue) override;
    std::unique_ptr<IMidiOutput> CreateOutput(MidiApi api, const std::string& client) override;

    // The last input made; valid while the host holds it.
    FakeMidiInput* lastInput = nullptr;

private:
    std::shared_ptr<FakeMidiState> mState;
};

// Records the call, then throws when the test asked that call to fail.
void FakeStep(FakeMidiState& state, const std::string& direction, const std::string& call,
              const std::string& detail = "");

// The port list and open port of one direction.
template <class Base>
class FakePort : public Base {
public:
    FakePort(std::shared_ptr<FakeMidiState> state, const char* direction,
             std::vector<std::string> FakeMidiState::*ports)
        : mState(std::move(state)), mDirection(direction), mPorts(ports) {
        ++mState->alive;
    }
    unsigned PortCount() override {
        FakeStep(*mState, mDirection, "count");
        return static_cast<unsigned>(((*mState).*mPorts).size());
    }
    // As the library does, past the end of the list the name is empty.
    std::string PortName(unsigned index) override {
        std::vector<std::string>& listed = (*mState).*mPorts;
        std::string name = index < listed.size() ? listed[index] : "";
        if (!name.empty() && name == mState->leavingMidListing) {
            std::erase(listed, name);
            mState->leavingMidListing.clear();
        }
        return name;
    }
    ~FakePort() override {
        mState->NoteIfSendLockHeld(std::string(mDirection) + " delete");
        --mState->alive;
    }
    void OpenPort(unsigned index, const std::string& name) override {
        mState->NoteIfSendLockHeld(std::string(mDirection) + " open");
        FakeStep(*mState, mDirection, "open", std::to_string(index) + " " + name);
        std::vector<std::string>& listed = (*mState).*mPorts;
        listed.insert(listed.begin(), mState->comingAtOpen.begin(), mState->comingAtOpen.end());
        mState->comingAtOpen.clear();
        Reached() = index < listed.size() ? listed[index] : "";
        if (mState->listsOwnPorts) {
            auto& others = OtherPorts();
            // A client whose name another still holds gets a suffix.
            mOwnPort = OwnClient() + ":" + name;
            if (std::find(others.begin(), others.end(), mOwnPort) != others.end())
                mOwnPort = OwnClient() + "-01:" + name;
            others.insert(others.begin(), mOwnPort);
        }
    }
    void OpenVirtualPort(const std::string& name) override {
        mState->NoteIfSendLockHeld(std::string(mDirection) + " virtual");
        FakeStep(*mState, mDirection, "virtual", name);
    }
    void ClosePort() override {
        mState->NoteIfSendLockHeld(std::string(mDirection) + " close");
        FakeStep(*mState, mDirection, "close");
        Reached().clear();
        if (!mOwnPort.empty())
            std::erase(OtherPorts(), std::exchange(mOwnPort, ""));
    }

protected:
    bool IsInput() const { return mPorts == &FakeMidiState::inputPorts; }
    std::string& Reached() { return IsInput() ? mState->reachedByInput : mState->reachedByOutput; }
    std::vector<std::string>& OtherPorts() {
        return IsInput() ? mState->outputPorts : mState->inputPorts;
    }
    std::string OwnClient() const { return IsInput() ? kInputClientName : kOutputClientName; }

    std::shared_ptr<FakeMidiState> mState;
    const char* mDirection;
    std::vector<std::string> FakeMidiState::*mPorts;
    std::string mOwnPort;
};

// Delivers messages as the library's thread would: from a thread of its own
// that the object ends when it is deleted, as the library's does.
class FakeMidiInput : public FakePort<IMidiInput> {
public:
    explicit FakeMidiInput(std::shared_ptr<FakeMidiState> state);
    ~FakeMidiInput() override;
    void SetCallback(Callback callback, void* user) override;
    void CancelCallback() override;
    void IgnoreTypes(bool sysex, bool timing, bool activeSensing) override;

    // On the calling thread, as if the library had received the message.
    void Deliver(const std::vector<uint8_t>& message);
    // Delivers the message over and over from the library's thread until deleted.
    void StartFeeding(std::vector<uint8_t> message);
    int delivered() const { return mDelivered.load(); }

private:
    std::mutex mCallbackMutex;
    Callback mCallback = nullptr;
    void* mUser = nullptr;
    std::atomic<bool> mFeeding{false};
    std::atomic<int> mDelivered{0};
    std::thread mFeeder;
};

class FakeMidiOutput : public FakePort<IMidiOutput> {
public:
    explicit FakeMidiOutput(std::shared_ptr<FakeMidiState> state)
        : FakePort(std::move(state), "out", &FakeMidiState::outputPorts) {}
    void Send(std::span<const uint8_t> message) override;
};

} // namespace host::test
