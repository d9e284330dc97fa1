#include "tests/devsim/JackMidiPorts.h"

#include "framework/host/JackClients.h"
#include "framework/host/JackMidiInput.h"
#include "framework/host/JackMidiOutput.h"
#include "platform/sys/Log.h"
#include "tests/devsim/JackPortListing.h"

#include <jack/jack.h>

#include <exception>
#include <thread>

namespace devsim {

namespace {

constexpr auto kRetryPause = std::chrono::milliseconds(250);

} // namespace

bool JackMidiPorts::ServerRunning() {
    jack_client_t* probe = host::JackClients::Open("devsim-probe", nullptr);
    if (!probe) {
        return false;
    }
    jack_client_close(probe);
    return true;
}

JackMidiPorts::~JackMidiPorts() {
    // Closing the input client stops JACK's thread before the inbox goes.
    mIn.reset();
    mOut.reset();
}

std::unique_ptr<JackMidiPorts> JackMidiPorts::Open(const std::string& name,
                                                   std::chrono::milliseconds patience,
                                                   const std::function<bool()>& giveUp,
                                                   std::string& error) {
    // The clients route libjack's lines to the program's log (and note there
    // the server ends they tell of); the simulator logs nothing else there.
    sys::SetLogSink([](const std::string&) {});
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (true) {
        std::unique_ptr<JackMidiPorts> ports(new JackMidiPorts());
        if (ports->TryOpen(name, error)) {
            return ports;
        }
        if (std::chrono::steady_clock::now() + kRetryPause >= deadline) {
            return nullptr;
        }
        std::this_thread::sleep_for(kRetryPause);
        if (giveUp()) {
            return nullptr;
        }
    }
}

bool JackMidiPorts::TryOpen(const std::string& name, std::string& error) {
    // Said plainly, rather than as a client that could not be opened.
    if (!ServerRunning()) {
        error = "no JACK server is running";
        return false;
    }
    try {
        mIn = std::make_unique<host::JackMidiInput>(name + "-in");
        mIn->IgnoreTypes(false, true, true);
        mIn->Set(&MidiInbox::Deliver, &mInbox);
        mIn->OpenVirtualPort("midi_in");
        mOut = std::make_unique<host::JackMidiOutput>(name + "-out");
        mOut->OpenVirtualPort("midi_out");
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
    mInputName = name + "-in:midi_in";
    mOutputName = name + "-out:midi_out";
    // The output lists input ports, the input output ports.
    if (!ListedPort(*mOut, mInputName) || !ListedPort(*mIn, mOutputName)) {
        error = "JACK did not give the client names " + name + "-in and " + name +
                "-out (already in use?)";
        return false;
    }
    return true;
}

void JackMidiPorts::Send(const Bytes& message) {
    mOut->Send(message);
}

std::optional<Bytes> JackMidiPorts::Receive(std::chrono::milliseconds timeout) {
    return mInbox.Take(timeout);
}

} // namespace devsim
