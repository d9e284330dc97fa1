/*
 * Opens the simulator's one JACK client with its two MIDI ports, retrying until they exist.
 * Incoming MIDI is delivered by the session's reader into mInbox, where Receive takes it. Send
 * writes through the session's output. A failed try leaves its object behind, so each retry starts
 * with a fresh inbox and session.
 */
#include "tests/devsim/JackMidiPorts.h"

#include "framework/host/JackMessages.h"
#include "framework/host/JackSession.h"
#include "platform/sys/Log.h"

#include <jack/jack.h>

#include <algorithm>
#include <exception>
#include <thread>

namespace devsim {

namespace {

constexpr auto kRetryPause = std::chrono::milliseconds(250);

bool Listed(const std::vector<std::string>& ports, const std::string& name) {
    return std::find(ports.begin(), ports.end(), name) != ports.end();
}

} // namespace

// Cancel comes before the session is destroyed, so no delivery into mInbox can overlap its
// teardown.
JackMidiPorts::~JackMidiPorts() {
    // Nothing is delivered into the inbox once this returns.
    if (mSession)
        mSession->Input().Cancel();
    mSession.reset();
}

std::unique_ptr<JackMidiPorts> JackMidiPorts::Open(const std::string& name,
                                                   std::chrono::milliseconds patience,
                                                   const std::function<bool()>& giveUp,
                                                   std::string& error, bool& noServer) {
    // The client routes libjack's lines to the program's log (and notes there
    // the server ends they tell of); the simulator logs nothing else there.
    sys::SetLogSink([](const std::string&) {});
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (true) {
        std::unique_ptr<JackMidiPorts> ports(new JackMidiPorts());
        if (ports->TryOpen(name, error, noServer)) {
            return ports;
        }
        // Stops when one more pause would pass the deadline; each try's own time counts too, so a
        // 30 s patience gives fewer than 120 tries.
        if (std::chrono::steady_clock::now() + kRetryPause >= deadline) {
            return nullptr;
        }
        std::this_thread::sleep_for(kRetryPause);
        // giveUp is asked only after a pause, never before the first try.
        if (giveUp()) {
            return nullptr;
        }
    }
}

bool JackMidiPorts::TryOpen(const std::string& name, std::string& error, bool& noServer) {
    mSession = std::make_unique<host::JackSession>(name);
    // Reset on each try, so only the last failure decides what the caller sees.
    noServer = false;
    if (!mSession->Reach()) {
        error = mSession->Failure().empty() ? "the JACK server did not take the client in time"
                                            : mSession->Failure();
        noServer = mSession->NoServer();
        return false;
    }
    // A client JACK renamed because the name was taken is not the one asked for.
    if (mSession->Name() != name) {
        error = "JACK did not give the client name " + name + " (already in use?)";
        return false;
    }
    try {
        host::JackMidiReader& input = mSession->Input();
        input.IgnoreTypes(false, true, true);
        input.Set(&MidiInbox::Deliver, &mInbox);
        mSession->OpenMidiPort(host::JackSession::Side::Input, "midi_in");
        mSession->OpenMidiPort(host::JackSession::Side::Output, "midi_out");
        mInputName = name + ":midi_in";
        mOutputName = name + ":midi_out";
        // Both ports must appear in the server's own listing under their full names before the
        // open counts.
        if (!Listed(mSession->Ports(JACK_DEFAULT_MIDI_TYPE, JackPortIsInput), mInputName) ||
            !Listed(mSession->Ports(JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput), mOutputName)) {
            error = "JACK did not list the ports " + mInputName + " and " + mOutputName;
            return false;
        }
    } catch (const std::exception& e) {
        // An exception while opening the ports fails this try with its text; Open then retries.
        error = e.what();
        return false;
    }
    return true;
}

void JackMidiPorts::Send(const Bytes& message) {
    mSession->Output().Send(message);
}

// Its loop's turn writes out what libjack said meanwhile.
std::optional<Bytes> JackMidiPorts::Receive(std::chrono::milliseconds timeout) {
    // Writes out libjack's collected lines before waiting on the inbox.
    host::WriteJackLines();
    return mInbox.Take(timeout);
}

} // namespace devsim
