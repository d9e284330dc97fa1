#include "framework/host/JackMidiReader.h"

#include <jack/midiport.h>

#include <algorithm>

namespace host {

namespace {

constexpr uint8_t kStartOfSysEx = SysExAssembly::kStart;
constexpr uint8_t kEndOfSysEx = SysExAssembly::kEnd;
constexpr uint8_t kFirstRealTime = 0xF8;

// What a SysEx under way takes: its data, its end, and real-time bytes, which
// pass as messages of their own without ending it.
bool PartOfSysEx(uint8_t byte) {
    return byte < 0x80 || byte == kEndOfSysEx || byte >= kFirstRealTime;
}

} // namespace

void JackMidiReader::IgnoreTypes(bool sysex, bool timing, bool activeSensing) {
    mIgnoreSysEx = sysex;
    mIgnoreTiming = timing;
    mIgnoreSensing = activeSensing;
}

void JackMidiReader::Read(void* buffer, uint32_t) {
    const uint32_t events = jack_midi_get_event_count(buffer);
    for (uint32_t i = 0; i < events; ++i) {
        jack_midi_event_t event;
        if (jack_midi_event_get(&event, buffer, i) == 0 && event.size > 0)
            Take({event.buffer, event.size});
    }
}

// A SysEx may come in several events, each after the first without a status
// byte. Any other status byte ends one that lost its F7, which is dropped
// (joined to what follows, a sender that never ends one grew it without
// bound), and starts a message of its own.
void JackMidiReader::Take(std::span<const uint8_t> event) {
    for (size_t at = 0; at < event.size();) {
        const uint8_t byte = event[at];
        if (mSysEx.Underway() && PartOfSysEx(byte)) {
            TakeInSysEx(byte);
            ++at;
        } else if (byte == kStartOfSysEx) {
            mSysEx.Start();
            ++at;
        } else {
            mSysEx.Abandon();
            // The rest of the event, up to a SysEx in it, is one message.
            const auto next = std::find(event.begin() + at + 1, event.end(), kStartOfSysEx);
            const size_t end = static_cast<size_t>(next - event.begin());
            DeliverOther(event.subspan(at, end - at));
            at = end;
        }
    }
}

void JackMidiReader::TakeInSysEx(uint8_t byte) {
    if (byte >= kFirstRealTime)
        DeliverOther({&byte, 1});
    else if (byte != kEndOfSysEx)
        mSysEx.Add(byte);
    else if (const auto whole = mSysEx.Finish(); !whole.empty() && !mIgnoreSysEx.load())
        Deliver(whole);
}

void JackMidiReader::DeliverOther(std::span<const uint8_t> message) {
    const uint8_t status = message[0];
    const bool timing = status == 0xF1 || status == 0xF8;
    if (!(timing && mIgnoreTiming.load()) && !(status == 0xFE && mIgnoreSensing.load()))
        Deliver(message);
}

} // namespace host
