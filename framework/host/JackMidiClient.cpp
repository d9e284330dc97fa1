/*
 * Opens one JACK client per object through JackClients and registers a shutdown callback that
 * reports a server's end back to it; the derived input or output object then activates the client
 * with its own process callback. Listing, port making and unregistering all check Closable first,
 * so a client libjack may have freed since its open is never called. Close can run twice, once
 * from the derived destructor and again from this one, and the null reset makes the second call do
 * nothing.
 */
#include "framework/host/JackMidiClient.h"

#include "framework/host/JackCallbacks.h"
#include "framework/host/JackClients.h"
#include "framework/host/JackMessages.h"

#include <jack/jack.h>

#include <stdexcept>

namespace host {

namespace {

void HearServerEnd(void*) {
    JackClients::HeardServerEnd();
}

} // namespace

JackMidiClient::JackMidiClient(const std::string& client, Side side) : mName(client), mSide(side) {
    unsigned status = 0;
    mClient = JackClients::Open(client.c_str(), &status);
    // Kept so Closable can later ask JackClients whether an open since then may have freed this
    // client.
    mOpened = JackClients::LastOpen();
    if (!mClient)
        throw std::runtime_error("cannot open the MIDI client \"" + client +
                                 "\" on the JACK server: " + JackOpenFailure(status));
    // Wrapped in Uncancelled, so libjack's thread cancellation cannot land inside the callback.
    jack_on_shutdown(mClient, &Uncancelled<&HearServerEnd>::Call, nullptr);
}

bool JackMidiClient::Closable() const {
    return JackClients::StillHeld(mOpened);
}

JackMidiClient::~JackMidiClient() {
    Close();
}

void JackMidiClient::Activate(int (*process)(uint32_t, void*), void* self) {
    jack_set_process_callback(mClient, process, self);
    if (jack_activate(mClient) != 0) {
        // Closed here on failure, so the destructor's later Close finds a null client.
        Close();
        throw std::runtime_error("the JACK server did not start the MIDI client \"" + mName + "\"");
    }
}

void JackMidiClient::Close() {
    if (mClient)
        jack_client_close(mClient);
    mClient = nullptr;
}

// A client libjack freed since its open (see JackClients) is never called:
// it lists nothing and makes no port.
std::vector<std::string> JackMidiClient::OtherSidePorts() const {
    std::vector<std::string> names;
    if (!Closable())
        return names;
    // The other side: an input client lists output ports, since those are what can feed its own
    // input port.
    const unsigned long other = mSide == Side::Input ? JackPortIsOutput : JackPortIsInput;
    if (const char** ports = jack_get_ports(mClient, nullptr, JACK_DEFAULT_MIDI_TYPE, other)) {
        for (const char** port = ports; *port; ++port)
            names.emplace_back(*port);
        jack_free(static_cast<void*>(ports));
    }
    return names;
}

unsigned JackMidiClient::PortCount() {
    return static_cast<unsigned>(OtherSidePorts().size());
}

std::string JackMidiClient::PortName(unsigned index) {
    const std::vector<std::string> names = OtherSidePorts();
    // The list is read anew on each call, so an index taken earlier may now name a different port.
    return index < names.size() ? names[index] : std::string();
}

void JackMidiClient::OpenVirtualPort(const std::string& name) {
    // Only one port per client; a later call keeps the first.
    if (mPort.load())
        return;
    if (!Closable())
        throw std::runtime_error("the MIDI client \"" + mName + "\" was lost on the JACK server");
    const unsigned long flags = mSide == Side::Input ? JackPortIsInput : JackPortIsOutput;
    jack_port_t* port = jack_port_register(mClient, name.c_str(), JACK_DEFAULT_MIDI_TYPE, flags, 0);
    if (!port)
        throw std::runtime_error("cannot make the MIDI port \"" + name + "\" on the JACK server");
    mPort = port;
}

// As the MIDI library did: an open port stays as it is, and a join the
// server refused shows in the listing the host reads after the open.
void JackMidiClient::OpenPort(unsigned index, const std::string& name) {
    if (mPort.load())
        return;
    const std::string other = PortName(index);
    OpenVirtualPort(name);
    // An index past the list still leaves the port made, just unjoined.
    if (other.empty())
        return;
    const std::string own = jack_port_name(mPort.load());
    // jack_connect takes the source port first, so the order follows which side this client is.
    if (mSide == Side::Input)
        jack_connect(mClient, other.c_str(), own.c_str());
    else
        jack_connect(mClient, own.c_str(), other.c_str());
}

void JackMidiClient::ClosePort() {
    // The port is cleared first so the process callback's Port() reads null. If the client may
    // have been freed, the port is not unregistered.
    if (jack_port_t* port = mPort.exchange(nullptr); port && Closable())
        jack_port_unregister(mClient, port);
}

} // namespace host
