#include "framework/host/JackWorker.h"
#include "framework/host/StandaloneHost.h"
#include "platform/sys/Log.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <optional>
#include <utility>

namespace host {

namespace {

constexpr uint8_t kSysExStart = 0xF0;
constexpr uint8_t kSysExEnd = 0xF7;

void PrintError(const std::exception& e) {
    sys::LogError(e.what());
}

MidiDirection Other(MidiDirection direction) {
    return direction == MidiDirection::Input ? MidiDirection::Output : MidiDirection::Input;
}

// A direction's own port is listed to the other direction's object.
bool ListsOwnPort(const std::vector<std::string>& otherListing, MidiDirection direction) {
    return std::any_of(otherListing.begin(), otherListing.end(),
                       [&](const std::string& name) { return IsOwnPort(direction, name); });
}

// No name empty or twice: no port came or went while the names were read.
bool ListedWhole(std::vector<std::string> names) {
    if (std::find(names.begin(), names.end(), std::string()) != names.end())
        return false;
    std::sort(names.begin(), names.end());
    return std::adjacent_find(names.begin(), names.end()) == names.end();
}

} // namespace

// Both directions come from the first back end where both objects construct;
// with none the program runs on without MIDI. A back end that failed once
// (no ALSA sequencer on the machine) is not tried again: the library says
// its failure on stderr at each try, and each server's return would repeat it.
bool StandaloneHost::CreateMidiPorts() {
    LeaveGoneServer();
    mMidiWaitsForJack = false;
    for (MidiApi api : MidiApiOrder()) {
        if (mFailedMidiApis.contains(api))
            continue;
        // Without a server the library's JACK objects retry it, loudly, at
        // every listing: they are made once one answers.
        if (api == MidiApi::Jack && !JackAnswers()) {
            mMidiWaitsForJack = true;
            break;
        }
        std::unique_ptr<IMidiInput> in;
        std::unique_ptr<IMidiOutput> out;
        try {
            // An input made while the output's making goes on is kept for it.
            if (mMadeInputApi != api)
                mMadeInput.reset();
            if (!mMadeInput) {
                mMadeInput = mOptions.midi->CreateInput(api, kInputClientName, 100);
                mMadeInputApi = api;
            }
            out = mOptions.midi->CreateOutput(api, kOutputClientName);
            in = std::move(mMadeInput);
            in->SetCallback(&StandaloneHost::OnMidiInput, this);
            in->IgnoreTypes(false, true, false);
        } catch (const JackNoAnswer&) {
            // A making under way (a slow or stalled server) goes on: they are
            // taken at a later look.
            SayJackStall();
            mMidiWaitsForJack = true;
            break;
        } catch (const std::exception& e) {
            PrintError(e);
            // JACK's objects fail while its server is away (it ended since
            // the watch's answer): they are made once one answers.
            if (api == MidiApi::Jack) {
                mMidiWaitsForJack = true;
                break;
            }
            mFailedMidiApis.insert(api);
            continue;
        }
        ReplaceMidiObjects(std::move(in), std::move(out));
        mMidiApi = api;
        mMidiObjectsStale = false;
        // The listing that follows a making sees all the server told so far.
        if (api == MidiApi::Jack) {
            mListedNews = mOptions.jack->News();
            JackAnsweredAgain();
        }
        return true;
    }
    ReplaceMidiObjects(nullptr, nullptr);
    mMidiApi.reset();
    return false;
}

std::vector<MidiApi> StandaloneHost::MidiApiOrder() const {
    std::vector<MidiApi> order = mOptions.midiApiOrder;
    std::erase_if(order, [&](MidiApi api) { return !mOptions.midi->Offers(api); });
    const std::vector<std::string> drivers = DriverNames();
    const bool jackAudio = mSettings.driver >= 0 &&
                           static_cast<size_t>(mSettings.driver) < drivers.size() &&
                           drivers[static_cast<size_t>(mSettings.driver)] == kJackDriverName;
    if (jackAudio)
        std::stable_partition(order.begin(), order.end(),
                              [](MidiApi api) { return api == MidiApi::Jack; });
    return order;
}

bool StandaloneHost::MatchMidiToDriver() {
    for (const MidiApi api : MidiApiOrder()) {
        if (mFailedMidiApis.contains(api))
            continue;
        if (mMidiApi == api)
            return false;
        break;
    }
    CreateMidiPorts();
    OpenMidiPortByName(MidiDirection::Input, mSettings.midiInput);
    OpenMidiPortByName(MidiDirection::Output, mSettings.midiOutput);
    return true;
}

void StandaloneHost::ReplaceMidiObjects(std::unique_ptr<IMidiInput> in,
                                        std::unique_ptr<IMidiOutput> out) {
    if (mMidiIn) {
        try {
            mMidiIn->CancelCallback();
        } catch (const std::exception& e) {
            PrintError(e);
        }
    }
    ClosePort(MidiDirection::Input);
    mMidiIn = std::move(in);
    ClosePort(MidiDirection::Output);
    std::unique_ptr<IMidiOutput> old;
    {
        std::lock_guard lock(mSendMutex);
        mMidiOutPort.Attach(out.get());
        old = std::exchange(mMidiOut, std::move(out));
    }
    // Deleted outside the send lock (see ClosePort).
    old.reset();
}

// The library lists anew for each name: a port that leaves in the middle of
// a listing shifts the later ones to places already read (the last name then
// comes back empty), and one that comes shifts a read port to be read twice.
// Such a listing can miss a port that is there, the program's own included,
// which would pass for a dropped client: it is made again.
std::optional<std::vector<std::string>> StandaloneHost::TryPortNames(IMidiPort& port) const {
    for (int attempt = 0; attempt < kListingAttempts; ++attempt) {
        std::vector<std::string> names;
        try {
            const unsigned count = port.PortCount();
            for (unsigned i = 0; i < count; ++i)
                names.push_back(port.PortName(i));
        } catch (const JackNoAnswer&) {
            // A stall is said from the server's cycles, once, not at each look.
            return std::nullopt;
        } catch (const std::exception& e) {
            PrintError(e);
            return std::nullopt;
        }
        if (ListedWhole(names))
            return names;
    }
    return std::nullopt;
}

std::vector<std::string> StandaloneHost::LivePortNames(IMidiPort& port) const {
    return TryPortNames(port).value_or(std::vector<std::string>{});
}

// Listed afresh each time: ports come and go while the program runs.
void StandaloneHost::ListMidiPorts() {
    LeaveGoneServer();
    if (!HasMidiObjects())
        return;
    SetListedNames(MidiDirection::Input, ChoosablePorts(LivePortNames(*mMidiIn)).names);
    SetListedNames(MidiDirection::Output, ChoosablePorts(LivePortNames(*mMidiOut)).names);
}

bool StandaloneHost::HasMidiPortsChosen() const {
    return !NamesNoPort(mSettings.midiInput) && !NamesNoPort(mSettings.midiOutput);
}

// A listed port is joined by its open; a virtual one is taken as joined
// once open. The output's own record of its open serves for both kinds.
bool StandaloneHost::MidiPortsJoined() const {
    const bool virtualInput =
        FindMidiPort(MidiDirection::Input, mSettings.midiInput, {}).index == 1;
    const bool input = mMidiIn && (virtualInput || !mOpenedInputPort.empty());
    return input && mMidiOut && mMidiOutPort.IsPortOpen();
}

// A port that left the list while open means the device is gone, and so
// does the end of the JACK server it was on. Nothing is touched then (the
// server may be going away with it, and a client of a dying server must not
// be called); once a stored port is listed again both MIDI objects are made
// afresh (a JACK client whose peer died in the middle of a cycle may never
// run again) and the port is opened. A listing that fails or lists nothing
// at all says nothing about the device.
bool StandaloneHost::RefindMidiPorts() {
    LeaveGoneServer();
    bool lost = std::exchange(mPortsLostUntold, false);
    if (WaitingForJack() && !RejoinJack())
        return lost;
    if (!ListingDue())
        return lost;
    // A server's end told during that look leaves nothing to list.
    LeaveGoneServer();
    lost |= std::exchange(mPortsLostUntold, false);
    // Each object is listed once a look, again only once made anew.
    std::optional<std::vector<std::string>> listed[2];
    bool taken[2] = {false, false};
    const auto listing = [&](MidiDirection direction) -> const auto& {
        const auto at = static_cast<size_t>(direction);
        if (!std::exchange(taken[at], true))
            listed[at] = TryPortNames(*Port(direction));
        return listed[at];
    };
    const auto forget = [&] { taken[0] = taken[1] = false; };
    if (const DroppedClients dropped = FindDroppedClients(listing); dropped.Any()) {
        lost |= ReopenDroppedClients(dropped);
        if (!RejoinJack())
            return lost;
        forget();
    }
    for (const MidiDirection direction : {MidiDirection::Input, MidiDirection::Output}) {
        std::string& opened = OpenedPortName(direction);
        if (!Port(direction) || opened.empty())
            continue;
        const auto& live = listing(direction);
        if (!live || live->empty())
            return lost;
        if (std::find(live->begin(), live->end(), opened) != live->end())
            continue;
        opened.clear();
        mMidiObjectsStale = true;
        lost = true;
    }
    // A connection cut in a patchbay is joined again at the look, as a port
    // come back is opened.
    for (const MidiDirection direction : {MidiDirection::Input, MidiDirection::Output}) {
        IMidiPort* port = Port(direction);
        if (!port || OpenedPortName(direction).empty())
            continue;
        try {
            if (port->Rejoin())
                sys::LogError("the connection to the MIDI port " + OpenedPortName(direction) +
                              " was cut; joined it again");
        } catch (const JackNoAnswer&) {
            // Looked at again once the server answers.
        } catch (const std::exception& e) {
            PrintError(e);
        }
    }
    bool opening = false;
    for (const MidiDirection direction : {MidiDirection::Input, MidiDirection::Output}) {
        if (!Port(direction) || !OpenedPortName(direction).empty())
            continue;
        const std::string& stored =
            direction == MidiDirection::Input ? mSettings.midiInput : mSettings.midiOutput;
        const auto& live = listing(direction);
        if (!live || FindMidiPort(direction, stored, ChoosablePorts(*live).names).index < 2)
            continue;
        if (std::exchange(mMidiObjectsStale, false) && !CreateMidiPorts())
            return lost;
        forget();
        opening = true;
        OpenMidiPortByName(direction, stored);
    }
    if (opening || !HasMidiObjects()) {
        ListMidiPorts();
        return lost;
    }
    for (const MidiDirection direction : {MidiDirection::Input, MidiDirection::Output})
        SetListedNames(
            direction,
            ChoosablePorts(listing(direction).value_or(std::vector<std::string>{})).names);
    return lost;
}

// A JACK server may drop the program's own clients while it runs on (seen
// under load, and whenever a client's request channel fails) and tell them
// nothing. While all is well an open direction's own port is listed to the
// other direction (its absence tells only once it was seen there), and the
// stream's ports are on the server.
StandaloneHost::DroppedClients StandaloneHost::FindDroppedClients(const PortListing& listing) {
    DroppedClients dropped;
    bool seenBefore[2];
    std::copy(std::begin(mOwnPortSeen), std::end(mOwnPortSeen), std::begin(seenBefore));
    if (mMidiApi == MidiApi::Jack && HasMidiObjects()) {
        for (const MidiDirection direction : {MidiDirection::Output, MidiDirection::Input}) {
            if (OpenedPortName(direction).empty())
                continue;
            const auto& listed = listing(Other(direction));
            if (!listed || listed->empty())
                continue;
            const bool ownListed = ListsOwnPort(*listed, direction);
            bool& seen = mOwnPortSeen[static_cast<size_t>(direction)];
            (direction == MidiDirection::Input ? dropped.input : dropped.output) =
                seen && !ownListed;
            seen = ownListed;
        }
    }
    // A listing that lacks the server's own ports too is a dying server's,
    // whose end is said as such; what was seen stands for the next look.
    if (dropped.input || dropped.output) {
        bool serverListed = false;
        try {
            serverListed = mOptions.jack->ServerListsItsOwnPorts();
        } catch (const JackNoAnswer&) {
            // Not known while the server stalls; said from its cycles.
        }
        if (!serverListed) {
            std::copy(std::begin(seenBefore), std::end(seenBefore), std::begin(mOwnPortSeen));
            dropped.input = dropped.output = false;
        }
    }
    try {
        dropped.stream =
            mAudio && mAudio->UsesJackServer() && mAudio->IsStreamOpen() && mAudio->StreamDropped();
    } catch (const JackNoAnswer&) {
        // Not known while the server stalls; said from its cycles.
    } catch (const std::exception& e) {
        PrintError(e);
    }
    return dropped;
}

// Looked at once the port is open, as a server may drop a client before the
// port watch's next look: its absence must tell from then on.
void StandaloneHost::NoteOwnPortListed(MidiDirection direction) {
    IMidiPort* other = Port(Other(direction));
    if (mMidiApi != MidiApi::Jack || !other)
        return;
    const auto listed = TryPortNames(*other);
    mOwnPortSeen[static_cast<size_t>(direction)] = listed && ListsOwnPort(*listed, direction);
}

// A dropped client is never called again (libjack faults at a call on
// one); the program's other MIDI object is closed, and both are
// made anew as at a server's return, as is a dropped stream: the stored
// ports and device are kept and waited for, never replaced. True when an
// open port was lost.
bool StandaloneHost::ReopenDroppedClients(const DroppedClients& dropped) {
    sys::LogError("the JACK server dropped the program's clients; opening them again");
    // The stream, once dropped, counts as its server's: abandoned and made anew.
    LeaveGoneServer();
    if (!dropped.input && !dropped.output)
        return false;
    const bool lost = !mOpenedInputPort.empty() || !mOpenedOutputPort.empty();
    ReleaseMidiObjects(dropped.input ? MidiRelease::Keep : MidiRelease::Close,
                       dropped.output ? MidiRelease::Keep : MidiRelease::Close);
    mMidiObjectsStale = false;
    mMidiWaitsForJack = true;
    return lost;
}

IMidiPort* StandaloneHost::Port(MidiDirection direction) const {
    if (direction == MidiDirection::Input)
        return mMidiIn.get();
    return mMidiOut.get();
}

std::string& StandaloneHost::OpenedPortName(MidiDirection direction) {
    return direction == MidiDirection::Input ? mOpenedInputPort : mOpenedOutputPort;
}

bool StandaloneHost::OpenMidiPortByName(MidiDirection direction, const std::string& name) {
    LeaveGoneServer();
    IMidiPort* port = Port(direction);
    if (!port)
        return false;
    std::string& stored =
        direction == MidiDirection::Input ? mSettings.midiInput : mSettings.midiOutput;
    // The library opens by place in a listing of its own, made inside the
    // open: the place is taken from a listing made just before, and the port
    // reached is checked after, as a port that came or went between the two
    // (on JACK, the program's own other direction in a slot freed by an
    // earlier run) would shift it.
    for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
        const std::vector<std::string> live = LivePortNames(*port);
        const ChoosablePorts choosable(live);
        const PortMatch match = FindMidiPort(direction, name, choosable.names);
        // A stored port that is not listed now (the pedal unplugged or not yet
        // powered) stays stored: the direction stays closed until it comes back.
        if (match.index >= 0 && !match.liveName.empty()) {
            stored = match.liveName;
            SaveSettings();
        } else if (match.index < 0 && NamesNoPort(name) && stored != "off") {
            stored = "off";
            SaveSettings();
        }
        // An open of this direction under way is left to end: the port's
        // wrapper takes it, or closes it in turn when another is wanted.
        if (match.index < 1 || !port->OpenUnderWay())
            ClosePort(direction);
        if (match.index < 2) {
            SetListedNames(direction, choosable.names);
            return OpenPort(*port, direction, std::max(match.index, 0));
        }
        const unsigned place = choosable.places[static_cast<size_t>(match.index - 2)];
        const std::string& target = live[place];
        if (!OpenPort(*port, direction, static_cast<int>(place) + 2))
            return false;
        // A listing that fails says nothing about the port reached.
        const auto after = TryPortNames(*port);
        if (after)
            SetListedNames(direction, ChoosablePorts(*after).names);
        if (!after || (place < after->size() && (*after)[place] == target)) {
            OpenedPortName(direction) = target;
            NoteOwnPortListed(direction);
            return true;
        }
        sys::LogError("the MIDI ports changed while " + target + " opened; again");
    }
    ClosePort(direction);
    return false;
}

void StandaloneHost::SetListedNames(MidiDirection direction,
                                    const std::vector<std::string>& ports) {
    const bool input = direction == MidiDirection::Input;
    std::vector<std::string>& names = input ? mMidiInputNames : mMidiOutputNames;
    names = {"off", input ? "virtual input" : "virtual output"};
    names.insert(names.end(), ports.begin(), ports.end());
}

bool StandaloneHost::OpenPort(IMidiPort& port, MidiDirection direction, int index) {
    if (index == 0)
        return true;
    const bool input = direction == MidiDirection::Input;
    // Opened outside the send lock (see ClosePort); no send reaches the port
    // until it is marked open.
    try {
        const char* name = input ? kInputPortName : kOutputPortName;
        if (index == 1)
            port.OpenVirtualPort(name);
        else
            port.OpenPort(static_cast<unsigned>(index - 2), name);
    } catch (const JackNoAnswer&) {
        SayJackStall();
        return false;
    } catch (const std::exception& e) {
        PrintError(e);
        return false;
    }
    if (mMidiApi == MidiApi::Jack)
        JackAnsweredAgain();
    if (!input) {
        std::lock_guard lock(mSendMutex);
        mMidiOutPort.SetOpen(true);
    }
    return true;
}

void StandaloneHost::ClosePort(MidiDirection direction) {
    const bool input = direction == MidiDirection::Input;
    IMidiPort* port = Port(direction);
    if (!port)
        return;
    OpenedPortName(direction).clear();
    mOwnPortSeen[static_cast<size_t>(direction)] = false;
    // The audio thread sends the pedal's answers under the send lock, and on
    // JACK closing a port or a client waits for the server's next cycle, which
    // waits for the audio thread: a close holding the lock stalled the server
    // for its whole timeout. Marked closed first, so no send is under way.
    if (!input) {
        std::lock_guard lock(mSendMutex);
        mMidiOutPort.SetOpen(false);
    }
    try {
        port->ClosePort();
    } catch (const std::exception& e) {
        PrintError(e);
    }
}

// The MIDI library's thread: copies only, never blocks, drops what cannot be queued.
// The library joins a SysEx that lost its F7 to the one after it, so each
// part from an F0 on is judged alone: a part cut short costs only itself,
// and the whole one behind it still arrives (no data byte is ever F0).
void StandaloneHost::OnMidiInput(std::span<const uint8_t> message, void* user) {
    auto* self = static_cast<StandaloneHost*>(user);
    if (message.empty() || self->mShuttingDown.load())
        return;
    constexpr size_t kMaxSysEx = vx::SysExRecord::kMaxBytes;
    if (message.size() <= 3) {
        vx::IMidiMsg msg;
        msg.status = message[0];
        msg.data1 = message.size() > 1 ? message[1] : 0;
        msg.data2 = message.size() > 2 ? message[2] : 0;
        self->mPlugin->PushCallbackMidiMsg(msg);
        return;
    }
    if (message[0] != kSysExStart) {
        if (message.size() <= kMaxSysEx)
            self->mPlugin->PushCallbackSysEx(message);
        return;
    }
    for (auto start = message.begin(); start != message.end();) {
        const auto next = std::find(start + 1, message.end(), kSysExStart);
        const std::span<const uint8_t> part(start, next);
        if (part.back() == kSysExEnd && part.size() <= kMaxSysEx)
            self->mPlugin->PushCallbackSysEx(part);
        start = next;
    }
}

} // namespace host
