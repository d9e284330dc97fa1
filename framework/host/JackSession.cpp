#include "framework/host/JackSession.h"

#include "framework/host/JackCallbacks.h"
#include "framework/host/JackClients.h"
#include "framework/host/JackMessages.h"
#include "framework/host/JackWorker.h"

#include <jack/jack.h>

#include <stdexcept>
#include <thread>
#include <utility>

namespace host {

struct JackSession::Core {
    JackMidiReader input;
    JackMidiWriter output;
    std::atomic<uint64_t> departures{0};
    std::atomic<uint64_t> news{0};
    std::atomic<uint64_t> cycles{0};
};

// One client made; its callbacks get it, the worker closes it.
struct JackSession::Client {
    Client(std::shared_ptr<Core> core, jack_client_t* handle)
        : core(std::move(core)), handle(handle), name(jack_get_client_name(handle)) {}
    // On the worker: once the close returns no callback runs or will.
    ~Client() {
        if (handle)
            jack_client_close(handle);
    }
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    std::atomic<jack_port_t*>& Port(Side side) { return side == Side::Input ? midiIn : midiOut; }
    // The port leaves the callback before it is unregistered.
    jack_port_t* TakePort(Side side) {
        jack_port_t* port = Port(side).exchange(nullptr);
        while (inCycle.load())
            std::this_thread::yield();
        return port;
    }

    static int Process(jack_nframes_t frames, void* self);
    static void OnShutdown(void* self);
    static void OnPortRegistration(jack_port_id_t, int, void* self);
    static void OnClientRegistration(const char*, int, void* self);

    const std::shared_ptr<Core> core;
    jack_client_t* const handle;
    const std::string name;
    std::atomic<jack_port_t*> midiIn{nullptr};
    std::atomic<jack_port_t*> midiOut{nullptr};
    std::atomic<bool> inCycle{false};
    std::atomic<bool> gone{false};
};

int JackSession::Client::Process(jack_nframes_t frames, void* self) {
    auto* client = static_cast<Client*>(self);
    client->inCycle = true;
    Core& core = *client->core;
    ++core.cycles;
    if (jack_port_t* port = client->midiIn.load())
        core.input.Read(jack_port_get_buffer(port, frames), frames);
    if (jack_port_t* port = client->midiOut.load())
        core.output.Write(jack_port_get_buffer(port, frames));
    client->inCycle = false;
    return 0;
}

// libjack's thread: flags only; the main thread lets the client go.
void JackSession::Client::OnShutdown(void* self) {
    auto* client = static_cast<Client*>(self);
    JackClients::HeardServerEnd();
    // Counted first: whoever sees the client gone sees the departure too.
    ++client->core->departures;
    ++client->core->news;
    client->gone = true;
}

void JackSession::Client::OnPortRegistration(jack_port_id_t, int, void* self) {
    ++static_cast<Client*>(self)->core->news;
}

void JackSession::Client::OnClientRegistration(const char*, int, void* self) {
    ++static_cast<Client*>(self)->core->news;
}

namespace {

// On the worker. Only an active client is told of its server's end; a
// stopping server still takes clients for a moment, and one it fails to
// activate is none.
std::shared_ptr<JackSession::Client> OpenClient(const std::string& name,
                                                std::shared_ptr<JackSession::Core> core) {
    unsigned status = 0;
    jack_client_t* handle = nullptr;
    {
        const JackQuiet quiet; // no server is no error to log
        handle = JackClients::Open(name.c_str(), &status);
    }
    if (!handle)
        throw std::runtime_error(JackOpenFailure(status));
    auto client = std::make_shared<JackSession::Client>(std::move(core), handle);
    jack_on_shutdown(handle, &Uncancelled<&JackSession::Client::OnShutdown>::Call, client.get());
    jack_set_port_registration_callback(
        handle, &Uncancelled<&JackSession::Client::OnPortRegistration>::Call, client.get());
    jack_set_client_registration_callback(
        handle, &Uncancelled<&JackSession::Client::OnClientRegistration>::Call, client.get());
    jack_set_process_callback(handle, &Uncancelled<&JackSession::Client::Process>::Call,
                              client.get());
    if (jack_activate(handle) != 0)
        throw std::runtime_error("the JACK server did not start the client \"" + name + "\"");
    return client;
}

} // namespace

JackSession::JackSession(std::string clientName)
    : mAsked(std::move(clientName)), mCore(std::make_shared<Core>()) {}

JackSession::~JackSession() {
    mMaking.Forsake();
    if (mClient)
        JackWorker::Hand([client = std::exchange(mClient, nullptr)]() mutable { client.reset(); });
}

// The gone client closes on the worker before the next open there.
void JackSession::LetGo() {
    if (mClient)
        JackWorker::Queue([client = std::exchange(mClient, nullptr)]() mutable { client.reset(); });
}

bool JackSession::Reach() {
    if (mClient && !mClient->gone.load())
        return true;
    LetGo();
    try {
        RouteJackMessages();
        mClient = mMaking.Take([name = mAsked, core = mCore] { return OpenClient(name, core); });
    } catch (const JackStillWorking&) {
        return false;
    } catch (const std::exception& e) {
        mFailure = e.what();
        mNoServer = mFailure == JackOpenFailure(JackServerFailed);
        return false;
    }
    mFailure.clear();
    mNoServer = false;
    mName = mClient->name;
    return !mClient->gone.load();
}

uint64_t JackSession::Departures() const {
    return mCore->departures.load();
}

uint64_t JackSession::News() const {
    return mCore->news.load();
}

uint64_t JackSession::CyclesRun() const {
    return mCore->cycles.load();
}

JackMidiReader& JackSession::Input() {
    return mCore->input;
}

JackMidiWriter& JackSession::Output() {
    return mCore->output;
}

void JackSession::OpenMidiPort(Side side, const std::string& own, const std::string& other) {
    if (!Reach())
        throw std::runtime_error(mFailure.empty() ? "the JACK client is not made yet" : mFailure);
    JackWorker::Ask([client = mClient, side, own, other] {
        if (client->Port(side).load())
            return;
        const bool input = side == Side::Input;
        jack_port_t* port = jack_port_register(client->handle, own.c_str(), JACK_DEFAULT_MIDI_TYPE,
                                               input ? JackPortIsInput : JackPortIsOutput, 0);
        if (!port)
            throw std::runtime_error("cannot make the MIDI port \"" + own +
                                     "\" on the JACK server");
        client->Port(side) = port;
        if (other.empty())
            return;
        const char* ours = jack_port_name(port);
        // A join the server refused shows in the listing read after it.
        if (input)
            jack_connect(client->handle, other.c_str(), ours);
        else
            jack_connect(client->handle, ours, other.c_str());
    });
}

void JackSession::CloseMidiPort(Side side) {
    if (!mClient || mClient->gone.load())
        return;
    JackWorker::Hand([client = mClient, side] {
        if (jack_port_t* port = client->TakePort(side))
            jack_port_unregister(client->handle, port);
    });
}

std::vector<std::string> JackSession::Ports(const char* type, unsigned long flags) {
    std::vector<std::string> names;
    if (!Reach())
        return names;
    JackWorker::Ask([client = mClient, type, flags, &names] {
        if (const char** ports = jack_get_ports(client->handle, nullptr, type, flags)) {
            for (const char** port = ports; *port; ++port)
                names.emplace_back(*port);
            jack_free(static_cast<void*>(ports));
        }
    });
    return names;
}

} // namespace host
