// The host across a JACK server's life: gone (killed, restarted from a
// control panel), absent at the start, answering again.
#include "framework/host/JackClients.h"
#include "framework/host/JackMessages.h"
#include "framework/host/JackWorker.h"
#include "framework/host/StandaloneHost.h"
#include "platform/sys/Log.h"

#include <optional>
#include <utility>

namespace host {

namespace {

void Say(const char* line) {
    sys::LogError(line);
}

} // namespace

// Answers once a second at most while none does; one line says so, not one per try.
StandaloneHost::JackReach StandaloneHost::ReachJack() {
    if (!mOptions.jack->Answers()) {
        // A server slow to take the watch's client is there: no absence,
        // though its graph may stand still.
        if (mOptions.jack->ServerSlow()) {
            SayJackStall();
            return JackReach::Busy;
        }
        if (!std::exchange(mJackAbsenceSaid, true))
            Say("no JACK server answers; waiting for one");
        return JackReach::Absent;
    }
    // A server whose answer the worker still waits for answers nothing now.
    if (!JackWorker::Stalled()) {
        SayJackClientName();
        return JackReach::Answers;
    }
    SayJackStall();
    return JackReach::Busy;
}

// Another client holds the program's name on the server (a second editor,
// with settings of its own): the server gave this one another, which a
// patchbay shows. Said once for each name given.
void StandaloneHost::SayJackClientName() {
    const std::string name = mOptions.jack->ClientName();
    if (name.empty() || name == kProgramClientName || name == mJackNameSaid)
        return;
    mJackNameSaid = name;
    Say(("another JACK client is named \"" + std::string(kProgramClientName) +
         "\" (another editor, with settings of its own): this editor is \"" + name +
         "\" on the server, its MIDI ports \"" + name + ":" + kInputPortName + "\" and \"" + name +
         ":" + kOutputPortName + "\"")
            .c_str());
}

// Only the server's cycles tell: a call under way on the worker, however
// long, is a server slow to take a client while its cycles run; but an
// open held far past any slow taking is a server that does not answer.
bool StandaloneHost::JackStoodStill() {
    return mOptions.jack->CyclesStillFor() >= kJackStallBound ||
           mOptions.jack->OpenHeldFor() >= kJackOpenHeldBound;
}

// A slow graph (each cycle held past the bound by a slow client) stands
// still between its cycles and moves at each, and a synchronous server that
// gives up waiting on it runs a quick cycle now and then: it runs normally
// again only once its cycles have followed each other within the bound for
// a span, and nothing waits on it that long. Its end is said then, not at
// each slow or quick cycle.
bool StandaloneHost::JackRunsNormally() {
    const auto regular = mOptions.jack->CyclesRegularFor();
    return !JackStoodStill() && !JackWorker::Stalled() && regular && *regular >= kJackStallEndSpan;
}

// Every look and every choice in Preferences meets a stall anew, for its
// length; a loaded machine's slow answer is no stall. Said once, on the
// status row too (the line is its word: not said twice, nor after the
// row's own line that the server does not answer went to stderr). A server
// said to be absent is said to be back, once it took the client, before it
// is said to stand still: its graph may hold the making past the bound.
void StandaloneHost::SayJackStall() {
    if (mJackAbsenceSaid || !JackStoodStill() || std::exchange(mJackStallSaid, true))
        return;
    if (mAudioNotice != kJackStallMessage || !mNoticeSaid)
        Say("the JACK server does not answer");
    if (mAudioNotice.empty())
        mAudioNotice = kJackStallMessage;
}

// Said once the server has done what was waited for, or its cycles move.
// A server found gone answers nothing: its end is the stall's, said as such
// (LeaveGoneServer).
void StandaloneHost::JackAnsweredAgain() {
    if (!mJackStallSaid || mOptions.jack->Departures() != mJackDepartures || !JackRunsNormally())
        return;
    mJackStallSaid = false;
    Say("the JACK server answers again");
    // What either side sent meanwhile may be lost.
    mMidiResumed = true;
    if (mAudioNotice != kJackStallMessage)
        return;
    // That line takes the row's back, on stderr, whenever the row's goes.
    mNoticeSaid = false;
    if (!WaitingForJack())
        ClearAudioNotice();
}

// A stall with nothing waiting on the worker (the stream and ports open, the
// editor idle) shows only in the watch's cycles.
void StandaloneHost::FollowJackStall() {
    if (JackStoodStill())
        SayJackStall();
    else
        JackAnsweredAgain();
}

void StandaloneHost::LeaveGoneServer() {
    // libjack's own word of what happened comes before the program's.
    WriteJackLines();
    FollowJackStall();
    // The stream's client may hear of the server's end before the watch's
    // does, and the MIDI clients on that server are gone with it: kept, they
    // would take a firmware update's parts for a pedal no longer there.
    // libjack tells a client a running server threw out the same way, and
    // then refuses every request of the program's clients and frees them all
    // at the next one opened: they go as at an end, but the server, whose
    // cycles the watch's own client still sees, is not said to have gone.
    bool thrownOut = false;
    if (const auto told =
            mAudio && mAudio->UsesJackServer() ? mAudio->ServerEnded() : std::nullopt) {
        thrownOut = mOptions.jack->CycledSince(*told);
        mOptions.jack->Departed();
    }
    const uint64_t departures = mOptions.jack->Departures();
    const bool departed = departures != mJackDepartures;
    if (departed) {
        ForsakeGoneServersMakings();
        // The program's one client hears a server's end and being thrown
        // out alike: a server that takes the next client at once, its frames
        // run on, did not end.
        thrownOut = thrownOut || mOptions.jack->ServerRanOn();
    }
    const bool midiGone = mMidiApi == MidiApi::Jack && HasMidiObjects() && departed;
    const bool audioGone = mAudio && mAudio->UsesJackServer() &&
                           (mAudio->ServerGone() || (mAudio->IsStreamOpen() && departed));
    mJackDepartures = departures;
    // A stream gone with no departure was dropped by a server that runs on,
    // as one thrown out was: its own loss, said where it was found.
    const bool lost = departed && mOptions.jack->ClientsLost();
    const bool ended = departed && !thrownOut && !lost;
    if (!midiGone && !audioGone) {
        mOptions.jack->ActedOn(departures);
        return;
    }
    if (ended) {
        Say("the JACK server went away");
        mJackAbsenceSaid = true;
    } else if (thrownOut) {
        Say("the JACK server dropped the program's clients; opening them again");
    } else if (lost) {
        Say("the program's JACK clients were lost; opening them again");
    }
    // A stall that ended so is over; the next server's answer is said as such.
    mJackStallSaid = false;
    if (midiGone) {
        mPortsLostUntold |= !mOpenedInputPort.empty() || !mOpenedOutputPort.empty();
        ReleaseMidiObjects(MidiRelease::WithServer, MidiRelease::WithServer);
        mMidiInputNames = {"off", "virtual input"};
        mMidiOutputNames = {"off", "virtual output"};
        mMidiWaitsForJack = true;
    }
    if (audioGone) {
        // Its client closes on the worker before anything opened after.
        mAudio.reset();
        mAudioDeviceNames.clear();
        mAudioListedNames.clear();
        mAudioDeviceRates.clear();
        mAudioInputIds.clear();
        mAudioOutputIds.clear();
        CreateAudioInterface();
        mAudioWaitsForJack = true;
    }
    // Else the status row would say only that the pedal is not found. The
    // audio is looked at afresh once a server answers, whatever it waited for.
    if (mAudio && mAudio->UsesJackServer()) {
        mAudioWaitsForJack = true;
        if (ended)
            SetAudioNotice(kNoJackMessage);
    }
    mOptions.jack->ActedOn(departures);
}

// What was being made on a server that went away is of that server: never
// handed over, closed on the worker as it ends (see JackClients).
void StandaloneHost::ForsakeGoneServersMakings() {
    mOptions.midi->ServerLeft();
    if (mMadeInputApi == MidiApi::Jack)
        mMadeInput.reset();
    if (mAudio && mAudio->UsesJackServer())
        mAudio->ServerLeft();
}

// A kept object's client is never called again; one let go with its server
// goes without closing its port, its client closed on the worker before
// anything opened after (see JackClients); the others are closed. Either
// input's callback is cancelled first (no call to its client): a thread of a
// kept client that runs again delivers nowhere, least of all into a host
// that has ended.
void StandaloneHost::ReleaseMidiObjects(MidiRelease input, MidiRelease output) {
    if (mMidiIn) {
        try {
            mMidiIn->CancelCallback();
        } catch (const std::exception& e) {
            sys::LogError(e.what());
        }
    }
    if (input == MidiRelease::Close)
        ClosePort(MidiDirection::Input);
    if (output == MidiRelease::Close)
        ClosePort(MidiDirection::Output);
    mOpenedInputPort.clear();
    mOpenedOutputPort.clear();
    mOwnPortSeen[0] = mOwnPortSeen[1] = false;
    std::unique_ptr<IMidiOutput> outputObject;
    {
        std::lock_guard lock(mSendMutex);
        mMidiOutPort.Attach(nullptr);
        outputObject = std::move(mMidiOut);
    }
    // Deleted outside the send lock (see ClosePort).
    if (output == MidiRelease::Keep)
        AbandonUntilExit(std::shared_ptr<IMidiOutput>(std::move(outputObject)));
    outputObject.reset();
    if (input == MidiRelease::Keep)
        AbandonUntilExit(std::shared_ptr<IMidiInput>(std::move(mMidiIn)));
    mMidiIn.reset();
}

// The objects are made anew (no client of the old server is reused) and the
// stored ports reopened by name once listed; the stream as the settings say.
bool StandaloneHost::RejoinJack() {
    if (!JackAnswers())
        return false;
    if (std::exchange(mJackAbsenceSaid, false))
        Say("a JACK server answers again");
    // What the server's end said, which that line took back; the stream's
    // opening, or what stops it, says more.
    if (mAudioNotice == kNoJackMessage) {
        mNoticeSaid = false;
        ClearAudioNotice();
    }
    if (std::exchange(mMidiWaitsForJack, false)) {
        CreateMidiPorts();
        ListMidiPorts();
        // The look goes on to open the stored ports, news or not.
        mListedNews = ~uint64_t{0};
    }
    // The stored device waited for is looked for again at the server's news
    // (its ports come a moment after it answers).
    const uint64_t news = mOptions.jack->News();
    const bool newsForDevice = mAudioWaitsForDevice && news != mAudioListedNews;
    if (std::exchange(mAudioWaitsForJack, false) || newsForDevice) {
        mAudioWaitsForDevice = false;
        mAudioListedNews = news;
        ListAudioDevices();
        const bool outer = std::exchange(mRejoining, true);
        ApplyAudioSettings();
        mRejoining = outer;
    }
    return true;
}

bool StandaloneHost::KeepsStoredDevice(int input, int output, bool needsInput, bool atStart) {
    // A start on JACK meets the same fresh server, or a device's client not
    // started yet, and Cancel goes back to what the user kept; only the
    // user's choice in Preferences replaces the name.
    const bool kept = mRejoining || ((atStart || mRestoring) && mAudio && mAudio->UsesJackServer());
    // A fresh file's names were never chosen: there is nothing to wait for.
    const HostSettings fresh;
    const bool outputAwaited = output < 0 && mSettings.audioOutput != fresh.audioOutput;
    const bool inputAwaited = needsInput && input < 0 && mSettings.audioInput != fresh.audioInput;
    if (!kept || !(outputAwaited || inputAwaited))
        return false;
    mAudioWaitsForDevice = true;
    const std::string& missing = outputAwaited ? mSettings.audioOutput : mSettings.audioInput;
    // Waited for, it is no error: a box would stand until answered, though
    // the device came back, and hold the program's end.
    SetAudioNotice("The audio device \"" + missing +
                   "\" is not there: the audio is off until it comes back");
    return true;
}

// On JACK the output's ring is emptied by its client in each cycle: what was
// sent before a mark has left once a whole cycle has begun and ended after
// it, on the server the mark was taken on. The mark holds that server above
// its frame.
uint64_t StandaloneHost::MidiOutputMark() {
    const auto frames = mMidiApi == MidiApi::Jack ? mOptions.jack->ServerFrames() : std::nullopt;
    return frames ? (frames->server + 1) << 32 | frames->now : 0;
}

bool StandaloneHost::MidiOutputPassed(uint64_t mark) {
    if (mark == 0)
        return true;
    // A server gone since takes nothing more.
    const auto frames = mMidiApi == MidiApi::Jack ? mOptions.jack->ServerFrames() : std::nullopt;
    if (!frames || mark >> 32 != frames->server + 1)
        return false;
    // The cycle under way at the mark began at most a period before it, and
    // the frame time now is an estimate: two periods leave room for both.
    const auto since = static_cast<int32_t>(frames->lastCycle - static_cast<uint32_t>(mark));
    return since >= 2 * static_cast<int32_t>(frames->period);
}

bool StandaloneHost::ListingDue() {
    if (mMidiApi != MidiApi::Jack || !mOptions.jack->Answers())
        return true;
    // An open under way is taken at the first look after it ended.
    if ((mMidiIn && mMidiIn->OpenUnderWay()) || (mMidiOut && mMidiOut->OpenUnderWay()))
        return true;
    // A pedal looked for comes as news too: listing each look while it is
    // away cost the idle editor more than all else.
    const uint64_t news = mOptions.jack->News();
    if (news == mListedNews && ++mQuietLooks < kQuietLooksPerListing)
        return false;
    mQuietLooks = 0;
    // Taken before the look, so news during it calls for the next.
    mListedNews = news;
    return true;
}

} // namespace host
