#include "framework/host/JackMidiInput.h"

#include "framework/host/JackClients.h"
#include "framework/host/JackServer.h"

#include <jack/jack.h>
#include <jack/midiport.h>

#include <stdexcept>

namespace host {

namespace {

constexpr uint8_t kStartOfSysEx = 0xF0;
constexpr uint8_t kEndOfSysEx = 0xF7;

// Room for the pedal's longest SysEx before the process callback allocates.
constexpr size_t kReservedMessage = 64 * 1024;

} // namespace

JackMidiInput::JackMidiInput(const std::string& client) {
    unsigned status = 0;
    mClient = JackClients::Open(client.c_str(), &status);
    mOpened = JackClients::LastOpen();
    if (!mClient)
        throw std::runtime_error("cannot open the MIDI client \"" + client +
                                 "\" on the JACK server: " + JackOpenFailure(status));
    mMessage.reserve(kReservedMessage);
    jack_set_process_callback(mClient, &JackMidiInput::Process, this);
    jack_on_shutdown(
        mClient, [](void*) { JackClients::HeardServerEnd(); }, nullptr);
    if (jack_activate(mClient) != 0) {
        jack_client_close(mClient);
        throw std::runtime_error("the JACK server did not start the MIDI client \"" + client +
                                 "\"");
    }
}

JackMidiInput::~JackMidiInput() {
    jack_client_close(mClient);
}

bool JackMidiInput::Closable() const {
    return JackClients::StillHeld(mOpened);
}

std::vector<std::string> JackMidiInput::SourcePorts() const {
    std::vector<std::string> names;
    if (const char** ports =
            jack_get_ports(mClient, nullptr, JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput)) {
        for (const char** port = ports; *port; ++port)
            names.emplace_back(*port);
        jack_free(static_cast<void*>(ports));
    }
    return names;
}

unsigned JackMidiInput::PortCount() {
    return static_cast<unsigned>(SourcePorts().size());
}

std::string JackMidiInput::PortName(unsigned index) {
    const std::vector<std::string> names = SourcePorts();
    return index < names.size() ? names[index] : std::string();
}

void JackMidiInput::OpenVirtualPort(const std::string& name) {
    if (mPort.load())
        return;
    jack_port_t* port =
        jack_port_register(mClient, name.c_str(), JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
    if (!port)
        throw std::runtime_error("cannot make the MIDI port \"" + name + "\" on the JACK server");
    mPort = port;
}

// As the MIDI library did: an open port stays as it is, and a join the
// server refused shows in the listing the host reads after the open.
void JackMidiInput::OpenPort(unsigned index, const std::string& name) {
    if (mPort.load())
        return;
    const std::string source = PortName(index);
    OpenVirtualPort(name);
    if (!source.empty())
        jack_connect(mClient, source.c_str(), jack_port_name(mPort.load()));
}

void JackMidiInput::ClosePort() {
    if (jack_port_t* port = mPort.exchange(nullptr))
        jack_port_unregister(mClient, port);
}

void JackMidiInput::IgnoreTypes(bool sysex, bool timing, bool activeSensing) {
    mIgnoreSysEx = sysex;
    mIgnoreTiming = timing;
    mIgnoreSensing = activeSensing;
}

int JackMidiInput::Process(jack_nframes_t frames, void* self) {
    auto* input = static_cast<JackMidiInput*>(self);
    ++input->mCycles;
    jack_port_t* port = input->mPort.load();
    if (!port)
        return 0;
    void* buffer = jack_port_get_buffer(port, frames);
    const uint32_t events = jack_midi_get_event_count(buffer);
    for (uint32_t i = 0; i < events; ++i) {
        jack_midi_event_t event;
        if (jack_midi_event_get(&event, buffer, i) == 0 && event.size > 0)
            input->Take({event.buffer, event.size});
    }
    return 0;
}

// A SysEx may come in several events, each after the first without a status
// byte; one that lost its end is joined to what follows, as the MIDI library
// did (the host cuts it at each F0). A real-time byte between them is its own.
void JackMidiInput::Take(std::span<const uint8_t> event) {
    const uint8_t status = event[0];
    const bool realTime = status >= 0xF8 && event.size() == 1;
    if (realTime || (!mContinuing && status != kStartOfSysEx)) {
        const bool timing = status == 0xF1 || status == 0xF8;
        if (!(timing && mIgnoreTiming.load()) && !(status == 0xFE && mIgnoreSensing.load()))
            Deliver(event);
        return;
    }
    if (!mContinuing)
        mMessage.clear();
    mMessage.insert(mMessage.end(), event.begin(), event.end());
    mContinuing = event.back() != kEndOfSysEx;
    if (!mContinuing && !mIgnoreSysEx.load())
        Deliver(mMessage);
}

} // namespace host
