// The only file that sees the MIDI library.
#include "framework/host/JackClients.h"
#include "framework/host/JackMaking.h"
#include "framework/host/JackMidiInput.h"
#include "framework/host/JackMidiOutput.h"
#include "framework/host/JackServer.h"
#include "framework/host/JackWorker.h"
#include "framework/host/LibraryLines.h"
#include "framework/host/MidiInputGate.h"
#include "framework/host/MidiSystem.h"

#include <RtMidi.h>

#include <atomic>
#include <memory>
#include <thread>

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

// A JACK back end's object, whose making, port opening and closing and end
// wait on the server: those run on the JACK worker (a stalled server holds
// it, not the window), the rest here. Listing reads the process's own map
// of the server's table and sending writes a ring buffer: neither waits.
template <class Base, class Object>
class OnJackWorker : public Base {
public:
    explicit OnJackWorker(std::shared_ptr<Object> object) : mObject(std::move(object)) {}
    // The library object, its client and its callback's target go on the
    // worker, after every call queued before and before any queued after;
    // nobody waits for it (the same client's next open comes after it).
    ~OnJackWorker() override {
        JackWorker::Queue(
            [object = std::move(mObject)]() mutable { CloseOrKeep(std::move(object)); });
    }
    OnJackWorker(const OnJackWorker&) = delete;
    OnJackWorker& operator=(const OnJackWorker&) = delete;

    unsigned PortCount() override { return mObject->PortCount(); }
    std::string PortName(unsigned index) override { return mObject->PortName(index); }
    // An open that outruns the wait goes on (see JackMaking): the same open
    // asked again takes it once it ended; another open or a close closes
    // its port in turn.
    void OpenPort(unsigned index, const std::string& name) override { Open({false, index, name}); }
    void OpenVirtualPort(const std::string& name) override { Open({true, 0, name}); }
    void ClosePort() override {
        mOpening.Forsake();
        JackWorker::Hand([object = mObject] { object->ClosePort(); });
    }
    bool OpenUnderWay() const override { return mOpening.UnderWay(); }

protected:
    std::shared_ptr<Object> mObject;

private:
    struct OpenRequest {
        bool isVirtual = false;
        unsigned index = 0;
        std::string name;
        bool operator==(const OpenRequest&) const = default;
    };
    struct Opened {};
    // Another open closes the port of the one under way in turn.
    void Open(const OpenRequest& request) {
        if (mOpening.UnderWay() && !mOpening.UnderWayFor(request))
            ClosePort();
        mOpening.Take(request, [object = mObject, request] {
            if (request.isVirtual)
                object->OpenVirtualPort(request.name);
            else
                object->OpenPort(request.index, request.name);
            return std::make_shared<Opened>();
        });
    }

    JackMaking<Opened, OpenRequest> mOpening;
};

class JackInput : public OnJackWorker<IMidiInput, JackMidiInput> {
public:
    using OnJackWorker::OnJackWorker;
    void SetCallback(Callback callback, void* user) override { mObject->Set(callback, user); }
    void CancelCallback() override { mObject->Cancel(); }
    void IgnoreTypes(bool sysex, bool timing, bool activeSensing) override {
        mObject->IgnoreTypes(sysex, timing, activeSensing);
    }
    std::optional<uint64_t> CyclesRun() const override { return mObject->CyclesRun(); }
};

class JackOutput : public OnJackWorker<IMidiOutput, JackMidiOutput> {
public:
    using OnJackWorker::OnJackWorker;
    void Send(std::span<const uint8_t> message) override { mObject->Send(message); }
};

// A JACK object's making is kept, however long it takes (see JackMaking):
// the host asks again at its next look and takes it once made, but only for
// the server it was begun on: one begun before a server went away is of
// that server, never handed over.
class RtMidiSystem : public IMidiSystem {
public:
    std::unique_ptr<IMidiInput> CreateInput(MidiApi api, const std::string& client,
                                            unsigned queue) override {
        if (api != MidiApi::Jack)
            return std::make_unique<RtInput>(api, client, queue);
        return std::make_unique<JackInput>(mInputMaking.Take(
            {client, mServer}, [=] { return std::make_shared<JackMidiInput>(client); }));
    }
    std::unique_ptr<IMidiOutput> CreateOutput(MidiApi api, const std::string& client) override {
        if (api != MidiApi::Jack)
            return std::make_unique<RtOutput>(api, client);
        return std::make_unique<JackOutput>(mOutputMaking.Take(
            {client, mServer}, [=] { return std::make_shared<JackMidiOutput>(client); }));
    }
    void ServerLeft() override {
        ++mServer;
        mInputMaking.Forsake();
        mOutputMaking.Forsake();
    }

private:
    struct MakingFor {
        std::string client;
        uint64_t server = 0; // servers gone before it
        bool operator==(const MakingFor&) const = default;
    };
    uint64_t mServer = 0;
    JackMaking<JackMidiInput, MakingFor> mInputMaking;
    JackMaking<JackMidiOutput, MakingFor> mOutputMaking;
};

} // namespace

std::unique_ptr<IMidiSystem> MakeRtMidiSystem() {
    RouteLibraryLines();
    return std::make_unique<RtMidiSystem>();
}

} // namespace host
