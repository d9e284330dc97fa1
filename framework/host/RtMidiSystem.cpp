// The only file that sees the MIDI library.
#include "framework/host/JackSession.h"
#include "framework/host/JackWorker.h"
#include "framework/host/LibraryLines.h"
#include "framework/host/MidiInputGate.h"
#include "framework/host/MidiSystem.h"

#include <RtMidi.h>
#include <jack/jack.h>

#include <atomic>
#include <memory>
#include <thread>

#include <unistd.h>

namespace host {

namespace {

RtMidi::Api LibraryApi(MidiApi api) {
    return api == MidiApi::Alsa ? RtMidi::LINUX_ALSA : RtMidi::UNIX_JACK;
}

// A call of the library, whose warnings reach the program's log; an error it
// throws it has printed too, and only the catcher's word of it stays.
template <class Call>
auto Said(Call call) -> decltype(call()) {
    HeldLibraryLines held;
    try {
        return call();
    } catch (const RtMidiError& error) {
        held.DropRepeatOf(error.getMessage());
        throw;
    }
}

template <class Base, class Library>
class RtPort : public Base {
public:
    template <class... Args>
    explicit RtPort(Args&&... args) : mLibrary(Make(std::forward<Args>(args)...)) {}

    unsigned PortCount() override {
        return Said([&] { return mLibrary.getPortCount(); });
    }
    std::string PortName(unsigned index) override {
        return Said([&] { return mLibrary.getPortName(index); });
    }
    void OpenPort(unsigned index, const std::string& name) override {
        Said([&] { mLibrary.openPort(index, name); });
    }
    void OpenVirtualPort(const std::string& name) override {
        Said([&] { mLibrary.openVirtualPort(name); });
    }
    void ClosePort() override {
        Said([&] { mLibrary.closePort(); });
    }

protected:
    Library mLibrary;

private:
    template <class... Args>
    static Library Make(Args&&... args) {
        return Said([&] { return Library(std::forward<Args>(args)...); });
    }
};

// The gate is made before the library's object and goes after it, as the
// library's thread runs until the object's end has closed its client.
class RtInput : private MidiInputGate, public RtPort<IMidiInput, RtMidiIn> {
public:
    // The library's callback is set once, before any port opens, and stays
    // for the object's life: the library's cancel clears the function before
    // the flag its JACK thread tests, so a cancel landing between the two
    // had that thread call address 0. The gate decides what is delivered.
    RtInput(MidiApi api, const std::string& client, unsigned queue)
        : RtPort(LibraryApi(api), client, queue) {
        mLibrary.setCallback(&RtInput::Forward, static_cast<MidiInputGate*>(this));
    }

    void SetCallback(Callback call, void* target) override { Set(call, target); }
    // Makes no call to the library.
    void CancelCallback() override { Cancel(); }
    void IgnoreTypes(bool sysex, bool timing, bool activeSensing) override {
        Said([&] { mLibrary.ignoreTypes(sysex, timing, activeSensing); });
    }

private:
    static void Forward(double, std::vector<unsigned char>* message, void* gate) {
        if (message)
            static_cast<MidiInputGate*>(gate)->Deliver({message->data(), message->size()});
    }
};

class RtOutput : public RtPort<IMidiOutput, RtMidiOut> {
public:
    RtOutput(MidiApi api, const std::string& client) : RtPort(LibraryApi(api), client) {}
    void Send(std::span<const uint8_t> message) override {
        Said([&] { mLibrary.sendMessage(message.data(), message.size()); });
    }
};

// A JACK back end's object is a view of the program's one client: its port
// is made, joined and let go there, on the JACK worker; listing asks the
// worker too. A port belongs to the client it was made on: once that client
// has gone with its server, nothing is asked of the next one in its name.
template <class Base>
class JackPortView : public Base {
public:
    JackPortView(std::shared_ptr<JackSession> session, JackSession::Side side)
        : mSession(std::move(session)), mSide(side), mGeneration(mSession->Generation()) {}
    ~JackPortView() override {
        try {
            ClosePort();
        } catch (const std::exception&) {
            // A server that does not answer takes the port with it.
        }
    }
    JackPortView(const JackPortView&) = delete;
    JackPortView& operator=(const JackPortView&) = delete;

    // The other side's ports, listed once for the names read after.
    unsigned PortCount() override {
        mListed = Current() ? mSession->Ports(JACK_DEFAULT_MIDI_TYPE, OtherSide())
                            : std::vector<std::string>{};
        return static_cast<unsigned>(mListed.size());
    }
    std::string PortName(unsigned index) override {
        return index < mListed.size() ? mListed[index] : std::string();
    }
    void OpenPort(unsigned index, const std::string& name) override {
        if (mListed.empty())
            PortCount();
        Open(name, PortName(index));
    }
    void OpenVirtualPort(const std::string& name) override { Open(name, {}); }
    void ClosePort() override {
        if (std::exchange(mOpen, false) && Current())
            mSession->CloseMidiPort(mSide);
    }
    bool Rejoin() override { return mOpen && Current() && mSession->RejoinMidiPort(mSide); }

protected:
    std::shared_ptr<JackSession> mSession;

private:
    bool Current() const { return mSession->Generation() == mGeneration; }
    unsigned long OtherSide() const {
        return mSide == JackSession::Side::Input ? JackPortIsOutput : JackPortIsInput;
    }
    void Open(const std::string& name, const std::string& other) {
        if (!Current())
            throw std::runtime_error("the JACK server this MIDI port was made on went away");
        mSession->OpenMidiPort(mSide, name, other);
        mOpen = true;
    }

    const JackSession::Side mSide;
    const uint64_t mGeneration;
    std::vector<std::string> mListed;
    bool mOpen = false;
};

class JackInput : public JackPortView<IMidiInput> {
public:
    explicit JackInput(std::shared_ptr<JackSession> session)
        : JackPortView(std::move(session), JackSession::Side::Input) {}
    ~JackInput() override { CancelCallback(); }
    void SetCallback(Callback callback, void* user) override {
        mSession->Input().SetFor(this, callback, user);
    }
    void CancelCallback() override { mSession->Input().CancelFor(this); }
    void IgnoreTypes(bool sysex, bool timing, bool activeSensing) override {
        mSession->Input().IgnoreTypes(sysex, timing, activeSensing);
    }
};

class JackOutput : public JackPortView<IMidiOutput> {
public:
    explicit JackOutput(std::shared_ptr<JackSession> session)
        : JackPortView(std::move(session), JackSession::Side::Output) {}
    void Send(std::span<const uint8_t> message) override { mSession->Output().Send(message); }
    void LetWaitingGo() override { mSession->Output().LetWaitingGo(); }
};

// The kernel's device of the ALSA sequencer: without it the library's
// sequencer client cannot be made.
constexpr const char* kSequencerDevice = "/dev/snd/seq";

class RtMidiSystem : public IMidiSystem {
public:
    explicit RtMidiSystem(std::shared_ptr<JackSession> session) : mSession(std::move(session)) {}
    bool Offers(MidiApi api) const override {
        return api != MidiApi::Alsa || access(kSequencerDevice, F_OK) == 0;
    }
    std::unique_ptr<IMidiInput> CreateInput(MidiApi api, const std::string& client,
                                            unsigned queue) override {
        if (api != MidiApi::Jack)
            return std::make_unique<RtInput>(api, client, queue);
        Reach();
        return std::make_unique<JackInput>(mSession);
    }
    std::unique_ptr<IMidiOutput> CreateOutput(MidiApi api, const std::string& client) override {
        if (api != MidiApi::Jack)
            return std::make_unique<RtOutput>(api, client);
        Reach();
        return std::make_unique<JackOutput>(mSession);
    }

private:
    // An open under way goes on: a later making takes it.
    void Reach() {
        if (mSession->Reach())
            return;
        if (mSession->OpenUnderWay())
            throw JackStillWorking();
        throw std::runtime_error("cannot open the JACK client: " + mSession->Failure());
    }

    std::shared_ptr<JackSession> mSession;
};

} // namespace

std::unique_ptr<IMidiSystem> MakeRtMidiSystem(std::shared_ptr<JackSession> session) {
    RouteLibraryLines();
    return std::make_unique<RtMidiSystem>(std::move(session));
}

} // namespace host
