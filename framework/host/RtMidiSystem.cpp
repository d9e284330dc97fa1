// The only file that sees the MIDI library.
#include "framework/host/JackMaking.h"
#include "framework/host/JackServer.h"
#include "framework/host/JackWorker.h"
#include "framework/host/LibraryLines.h"
#include "framework/host/MidiSystem.h"

#include <RtMidi.h>

#include <atomic>
#include <memory>
#include <stdexcept>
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

    // The library's JACK object whose client's open failed in its making
    // says so only as a warning, and opens again at each listing, on the
    // thread that lists, where a stalled server would hold it. Such an
    // object is refused here, on the worker; the host makes it again once
    // a server answers.
    void RequireJackClient(const std::string& client) {
        bool failed = false;
        mLibrary.setErrorCallback([](RtMidiError::Type, const std::string&,
                                     void* failed) { *static_cast<bool*>(failed) = true; },
                                  &failed);
        {
            const JackQuiet quiet;
            mLibrary.getPortCount(); // opens only when the making's open failed
        }
        mLibrary.setErrorCallback(nullptr, nullptr);
        if (failed)
            throw std::runtime_error("cannot open the MIDI client \"" + client +
                                     "\" on the JACK server");
    }

protected:
    Library mLibrary;

private:
    template <class... Args>
    static Library Make(Args&&... args) {
        return Said([&] { return Library(std::forward<Args>(args)...); });
    }
};

// What the library's thread reads to deliver: made before the library's
// object and gone after it, as that thread runs until the object's end has
// closed its client.
struct InputGate {
    static void Forward(double, std::vector<unsigned char>* message, void* self) {
        auto* gate = static_cast<InputGate*>(self);
        // The gate is made before the library's thread starts.
        if (!gate->callback.load())
            return;
        // Counted before the callback is read again, so a cancel either
        // finds the call counted or is seen by it.
        ++gate->forwarding;
        const IMidiInput::Callback call = gate->callback.load();
        if (message && call)
            call(std::span<const uint8_t>(message->data(), message->size()), gate->user.load());
        --gate->forwarding;
    }

    // Read on the library's thread, which its own handover does not order
    // after the main thread's writes.
    std::atomic<IMidiInput::Callback> callback{nullptr};
    std::atomic<void*> user{nullptr};
    std::atomic<int> forwarding{0}; // calls of the callback under way
};

class RtInput : private InputGate, public RtPort<IMidiInput, RtMidiIn> {
public:
    // The library's callback is set once, before any port opens, and stays
    // for the object's life: the library's cancel clears the function before
    // the flag its JACK thread tests, so a cancel landing between the two
    // had that thread call address 0. The gate decides what is delivered.
    RtInput(MidiApi api, const std::string& client, unsigned queue)
        : RtPort(LibraryApi(api), client, queue) {
        mLibrary.setCallback(&InputGate::Forward, static_cast<InputGate*>(this));
    }

    void SetCallback(Callback call, void* target) override {
        user = target;
        callback = call;
    }
    // Makes no call to the library. Returns once no call is under way: the
    // callback's target may go next, while a JACK client's close, and so its
    // thread, can end much later.
    void CancelCallback() override {
        callback = nullptr;
        while (forwarding.load() != 0)
            std::this_thread::yield();
    }
    void IgnoreTypes(bool sysex, bool timing, bool activeSensing) override {
        Said([&] { mLibrary.ignoreTypes(sysex, timing, activeSensing); });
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
    // worker, after every call queued before.
    ~OnJackWorker() override {
        JackWorker::Hand([object = std::move(mObject)]() mutable { object.reset(); });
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
        mOpening.Forsake(false);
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
    void Open(const OpenRequest& request) {
        if (mOpening.UnderWay() && !(request == mOpeningFor))
            ClosePort();
        mOpeningFor = request;
        mOpening.Take([object = mObject, request] {
            if (request.isVirtual)
                object->OpenVirtualPort(request.name);
            else
                object->OpenPort(request.index, request.name);
            return std::make_shared<Opened>();
        });
    }

    JackMaking<Opened> mOpening;
    OpenRequest mOpeningFor;
};

class JackInput : public OnJackWorker<IMidiInput, RtInput> {
public:
    using OnJackWorker::OnJackWorker;
    void SetCallback(Callback callback, void* user) override {
        mObject->SetCallback(callback, user);
    }
    void CancelCallback() override { mObject->CancelCallback(); }
    void IgnoreTypes(bool sysex, bool timing, bool activeSensing) override {
        mObject->IgnoreTypes(sysex, timing, activeSensing);
    }
};

class JackOutput : public OnJackWorker<IMidiOutput, RtOutput> {
public:
    using OnJackWorker::OnJackWorker;
    void Send(std::span<const uint8_t> message) override { mObject->Send(message); }
};

// A JACK object's making is kept, however long it takes (see JackMaking):
// the host asks again at its next look and takes it once made.
class RtMidiSystem : public IMidiSystem {
public:
    std::unique_ptr<IMidiInput> CreateInput(MidiApi api, const std::string& client,
                                            unsigned queue) override {
        if (api != MidiApi::Jack)
            return std::make_unique<RtInput>(api, client, queue);
        return std::make_unique<JackInput>(mInputMaking.Take([=] {
            auto input = std::make_shared<RtInput>(api, client, queue);
            input->RequireJackClient(client);
            return input;
        }));
    }
    std::unique_ptr<IMidiOutput> CreateOutput(MidiApi api, const std::string& client) override {
        if (api != MidiApi::Jack)
            return std::make_unique<RtOutput>(api, client);
        return std::make_unique<JackOutput>(mOutputMaking.Take([=] {
            auto output = std::make_shared<RtOutput>(api, client);
            output->RequireJackClient(client);
            return output;
        }));
    }
    void ServerLeft() override {
        mInputMaking.Forsake(true);
        mOutputMaking.Forsake(true);
    }

private:
    JackMaking<RtInput> mInputMaking;
    JackMaking<RtOutput> mOutputMaking;
};

} // namespace

std::unique_ptr<IMidiSystem> MakeRtMidiSystem() {
    RouteLibraryLines();
    return std::make_unique<RtMidiSystem>();
}

} // namespace host
