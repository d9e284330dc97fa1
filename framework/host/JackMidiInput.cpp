#include "framework/host/JackMidiInput.h"

#include "framework/host/JackCallbacks.h"

#include <jack/jack.h>

namespace host {

JackMidiInput::JackMidiInput(const std::string& client) : JackMidiClient(client, Side::Input) {
    Activate(&Uncancelled<&JackMidiInput::Process>::Call, this);
}

// The process callback reads the message under way: no cycle runs past this.
JackMidiInput::~JackMidiInput() {
    Close();
}

int JackMidiInput::Process(jack_nframes_t frames, void* self) {
    auto* input = static_cast<JackMidiInput*>(self);
    ++input->mCycles;
    if (jack_port_t* port = input->Port())
        input->Read(jack_port_get_buffer(port, frames), frames);
    return 0;
}

} // namespace host
