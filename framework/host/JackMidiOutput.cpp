/*
 * Opens the output client and activates it with Process, which empties the messages queued in
 * mWriter into the port's buffer on each cycle; the destructor closes the client before mWriter is
 * destroyed.
 */
#include "framework/host/JackMidiOutput.h"

#include "framework/host/JackCallbacks.h"

#include <jack/jack.h>

namespace host {

JackMidiOutput::JackMidiOutput(const std::string& client) : JackMidiClient(client, Side::Output) {
    Activate(&Uncancelled<&JackMidiOutput::Process>::Call, this);
}

JackMidiOutput::~JackMidiOutput() {
    Close();
}

int JackMidiOutput::Process(jack_nframes_t frames, void* self) {
    auto* output = static_cast<JackMidiOutput*>(self);
    if (jack_port_t* port = output->Port())
        output->mWriter.Write(jack_port_get_buffer(port, frames));
    return 0;
}

} // namespace host
