#include "framework/host/JackMidiInput.h"

#include "framework/host/JackCallbacks.h"

#include <jack/jack.h>
#include <jack/midiport.h>

namespace host {

namespace {

constexpr uint8_t kStartOfSysEx = 0xF0;
constexpr uint8_t kEndOfSysEx = 0xF7;

// Room for the pedal's longest SysEx before the process callback allocates.
constexpr size_t kReservedMessage = 64 * 1024;

} // namespace

JackMidiInput::JackMidiInput(const std::string& client) : JackMidiClient(client, Side::Input) {
    mMessage.reserve(kReservedMessage);
    Activate(&Uncancelled<&JackMidiInput::Process>::Call, this);
}

// The process callback reads the message under way: no cycle runs past this.
JackMidiInput::~JackMidiInput() {
    Close();
}

void JackMidiInput::IgnoreTypes(bool sysex, bool timing, bool activeSensing) {
    mIgnoreSysEx = sysex;
    mIgnoreTiming = timing;
    mIgnoreSensing = activeSensing;
}

int JackMidiInput::Process(jack_nframes_t frames, void* self) {
    auto* input = static_cast<JackMidiInput*>(self);
    ++input->mCycles;
    jack_port_t* port = input->Port();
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
