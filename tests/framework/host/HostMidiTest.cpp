// MIDI: which back end the host lands on, port lookup and opening, and what
// the input callback queues.
#include "tests/framework/host/HostFixtures.h"

#include "framework/host/PortMatch.h"

#include <algorithm>
#include <filesystem>

using namespace host;
using namespace host::test;

using HostMidiTest = HostTest;

TEST_F(HostMidiTest, BothDirectionsComeFromTheFirstBackEndThatConstructs) {
    struct Case {
        std::set<MidiApi> failing;
        bool created;
        const char* landsOn; // the output client's creation on the chosen back end
    };
    const Case cases[] = {
        {{}, true, "out create alsa OmnarControl MIDI Out"},
        {{MidiApi::Alsa}, true, "out create jack OmnarControl MIDI Out"},
        {{MidiApi::Alsa, MidiApi::Jack}, false, nullptr},
    };
    for (const Case& c : cases) {
        mMidi = std::make_shared<FakeMidiState>();
        mMidi->failingApis = c.failing;
        MakeHost();
        EXPECT_EQ(mHost->CreateMidiPorts(), c.created);
        EXPECT_EQ(mHost->HasMidiObjects(), c.created);
        EXPECT_EQ(mHost->MidiOutput() != nullptr, c.created);
        if (c.landsOn) {
            EXPECT_TRUE(mMidi->Called(c.landsOn));
            EXPECT_TRUE(mMidi->Called("in ignore 010")) << "SysEx and sensing pass, timing not";
        }
    }
}

// Without an ALSA sequencer the library says its failure on stderr at each
// try: a JACK server's end and return try it no more.
TEST_F(HostMidiTest, ABackEndThatFailedIsNotTriedAgainAtAServersReturn) {
    mMidi->failingApis = {MidiApi::Alsa};
    mMidi->inputPorts = mMidi->outputPorts = {"Pedal In", "Pedal Out"};
    WriteSettings("[midi]\nindev=Pedal Out\noutdev=Pedal In\n");
    ASSERT_TRUE(MakeHost().StartUp());
    for (int end = 1; end <= 2; ++end) {
        mJack->departures += 1;
        mJack->answers = false;
        mHost->RefindMidiPorts();
        mJack->answers = true;
        mHost->RefindMidiPorts();
        ASSERT_TRUE(mHost->MidiOutput() && mHost->MidiOutput()->IsPortOpen()) << end;
    }
    const std::lock_guard lock(mMidi->mutex);
    EXPECT_EQ(std::count(mMidi->calls.begin(), mMidi->calls.end(),
                         "in create alsa OmnarControl MIDI In 100"),
              1);
    EXPECT_EQ(std::count(mMidi->calls.begin(), mMidi->calls.end(),
                         "in create jack OmnarControl MIDI In 100"),
              3);
}

// On a desktop with an ALSA sequencer the JACK driver's user expects the
// server's MIDI ports (the simulated pedal's are JACK's only): with that
// driver JACK comes first, at a start and when the driver is chosen.
TEST_F(HostMidiTest, TheJackDriverTakesJacksMidiToo) {
    struct Case {
        int driver;
        const char* firstMade; // both back ends work: the first tried is taken
    };
    for (const Case c : {Case{0, "in create alsa OmnarControl MIDI In 100"},
                         Case{2, "in create jack OmnarControl MIDI In 100"}}) {
        mMidi = std::make_shared<FakeMidiState>();
        WriteSettings("[audio]\ndriver=" + std::to_string(c.driver) + "\n");
        ASSERT_TRUE(MakeHost().StartUp());
        ASSERT_FALSE(mMidi->calls.empty());
        EXPECT_EQ(mMidi->calls.front(), c.firstMade) << c.driver;
        mHost.reset();
    }
    mMidi = std::make_shared<FakeMidiState>();
    mMidi->inputPorts = mMidi->outputPorts = {"Pedal In", "Pedal Out"};
    WriteSettings("[audio]\ndriver=0\n[midi]\nindev=Pedal Out\noutdev=Pedal In\n");
    ASSERT_TRUE(MakeHost().StartUp());
    EXPECT_FALSE(mHost->MatchMidiToDriver()) << "made again with nothing changed";
    mHost->Settings().driver = 2;
    mMidi->calls.clear();
    EXPECT_TRUE(mHost->MatchMidiToDriver());
    EXPECT_TRUE(mMidi->Called("out create jack OmnarControl MIDI Out"));
    EXPECT_EQ(mMidi->reachedByOutput, "Pedal In");
    EXPECT_TRUE(mHost->MidiOutput()->IsPortOpen());
}

TEST(PortMatch, ExactThenWithoutClientNumbersAndOnlyWhenUnique) {
    const std::vector<std::string> ports = {"Midi Through:Midi Through Port-0 14:0",
                                            "devsim-out:midi_out", "Pedal:Pedal MIDI 1 28:0",
                                            "Twin 20:0", "Twin 21:0"};
    struct Case {
        MidiDirection direction;
        const char* name;
        int index;
        const char* liveName;
    };
    const Case cases[] = {
        {MidiDirection::Input, "off", 0, ""},
        {MidiDirection::Input, "virtual input", 1, ""},
        {MidiDirection::Output, "virtual output", 1, ""},
        {MidiDirection::Output, "virtual input", -1, ""},
        {MidiDirection::Input, "devsim-out:midi_out", 3, ""},
        {MidiDirection::Input, "Pedal:Pedal MIDI 1 28:0", 4, ""},
        {MidiDirection::Input, "Pedal:Pedal MIDI 1 24:0", 4, "Pedal:Pedal MIDI 1 28:0"},
        {MidiDirection::Input, "Twin 20:0", 5, ""},
        {MidiDirection::Input, "Twin 22:0", -1, ""},
        {MidiDirection::Input, "pedal:pedal midi 1 28:0", -1, ""},
        {MidiDirection::Input, "DEVSIM-OUT:midi_out", -1, ""},
        {MidiDirection::Input, "Unknown", -1, ""},
    };
    for (const Case& c : cases) {
        const PortMatch match = FindMidiPort(c.direction, c.name, ports);
        EXPECT_EQ(match.index, c.index) << c.name;
        EXPECT_EQ(match.liveName, c.liveName) << c.name;
    }
}

// Only the program's own clients, under its names (with the "-NN" a JACK
// server adds to a name taken), are its own: another program's clients under
// the MIDI library's default names are ports to choose.
TEST(PortMatch, OwnPortsAreThoseOfTheProgramsNamedClientsOnly) {
    struct Case {
        const char* port;
        bool ownInput;
        bool ownOutput;
    };
    const Case cases[] = {
        {"OmnarControl MIDI In:To OmnarControl", true, false},
        {"OmnarControl MIDI In-01:To OmnarControl", true, false},
        {"OmnarControl MIDI Out:From OmnarControl", false, true},
        {"OmnarControl MIDI Out:From OmnarControl 130:0", false, true},
        {"OmnarControl MIDI In-x:To OmnarControl", false, false},
        {"OmnarControl MIDI Input:in", false, false},
        {"OmnarControl:out_1", false, false},
        {"RtMidi Input Client:RtMidi Input", false, false},
        {"RtMidi Output Client-01:RtMidi Output", false, false},
        {"RtMidi Output Client:RtMidi Output 129:0", false, false},
    };
    std::vector<std::string> listed;
    for (const Case& c : cases) {
        EXPECT_EQ(IsOwnPort(MidiDirection::Input, c.port), c.ownInput) << c.port;
        EXPECT_EQ(IsOwnPort(MidiDirection::Output, c.port), c.ownOutput) << c.port;
        listed.push_back(c.port);
    }
    const ChoosablePorts choosable(listed);
    for (const Case& c : cases) {
        const bool offered = std::find(choosable.names.begin(), choosable.names.end(), c.port) !=
                             choosable.names.end();
        EXPECT_EQ(offered, !c.ownInput && !c.ownOutput) << c.port;
    }
}

TEST_F(HostMidiTest, OpeningByNameOpensClosesOrSwitchesOff) {
    struct Case {
        MidiDirection direction;
        std::string name;
        const char* throwing; // a call of the fake that fails
        bool result;
        const char* call; // the opening call expected, or "" for none
        std::string stored;
        bool outputOpen;
    };
    const Case cases[] = {
        {MidiDirection::Input, "off", nullptr, true, "", "off", false},
        {MidiDirection::Input, "virtual input", nullptr, true, "in virtual To OmnarControl",
         "virtual input", false},
        {MidiDirection::Output, "virtual output", nullptr, true, "out virtual From OmnarControl",
         "virtual output", true},
        {MidiDirection::Input, "B 16:0", nullptr, true, "in open 1 To OmnarControl", "B 16:0",
         false},
        {MidiDirection::Input, "B 20:0", nullptr, true, "in open 1 To OmnarControl", "B 16:0",
         false},
        {MidiDirection::Output, "A", nullptr, true, "out open 0 From OmnarControl", "A", true},
        {MidiDirection::Output, "gone", nullptr, true, "", "gone", false},
        {MidiDirection::Output, "A", "out open", false, "out open 0 From OmnarControl", "A", false},
        {MidiDirection::Output, "A", "out close", true, "out open 0 From OmnarControl", "A", true},
        {MidiDirection::Input, "B 16:0", "in count", true, "", "B 16:0", false},
        {MidiDirection::Input, "no input", nullptr, true, "", "off", false},
    };
    for (const Case& c : cases) {
        mMidi = std::make_shared<FakeMidiState>();
        mMidi->inputPorts = {"A", "B 16:0"};
        mMidi->outputPorts = {"A", "B 16:0"};
        ASSERT_TRUE(MakeHost().StartUp());
        if (c.throwing)
            mMidi->throwingCalls.insert(c.throwing);
        mMidi->calls.clear();
        const bool input = c.direction == MidiDirection::Input;
        (input ? mHost->Settings().midiInput : mHost->Settings().midiOutput) = c.name;
        EXPECT_EQ(mHost->OpenMidiPortByName(c.direction, c.name), c.result) << c.name;
        EXPECT_TRUE(mMidi->Called(input ? "in close" : "out close")) << c.name;
        if (*c.call) {
            EXPECT_TRUE(mMidi->Called(c.call)) << c.name;
        } else {
            EXPECT_EQ(mMidi->calls.size(), 2u) << c.name << ": count and close only";
        }
        EXPECT_EQ(input ? mHost->Settings().midiInput : mHost->Settings().midiOutput, c.stored)
            << c.name;
        if (c.stored != c.name) {
            const HostSettings saved = ReadHostSettings(SettingsPath());
            EXPECT_EQ(input ? saved.midiInput : saved.midiOutput, c.stored) << c.name;
        }
        EXPECT_EQ(mHost->MidiOutput()->IsPortOpen(), c.outputOpen) << c.name;
    }
}

// The pedal absent at the start, plugged in, unplugged and plugged back: the
// stored names never change, each direction follows its port, and the ports
// count as joined (the identity poll asks) only while both are open on it.
TEST_F(HostMidiTest, StoredPortsSurviveTheirAbsenceAndAreReopenedWhenListedAgain) {
    WriteSettings("[midi]\nindev=Pedal Out\noutdev=Pedal In\n");
    mMidi->inputPorts = {"Synth"};
    mMidi->outputPorts = {"Synth"};
    ASSERT_TRUE(MakeHost().StartUp());
    const std::string written = SettingsText();
    struct Step {
        const char* what;
        std::vector<std::string> ports; // both directions
        const char* throwing;
        bool lost;
        std::vector<std::string> calls; // the opening and closing calls, in order
        bool joined;
    };
    const Step steps[] = {
        {"absent at the start", {"Synth"}, nullptr, false, {}, false},
        {"plugged in",
         {"Synth", "Pedal Out", "Pedal In"},
         nullptr,
         false,
         {"in close", "in open 1 To OmnarControl", "out close", "out open 2 From OmnarControl"},
         true},
        {"still there", {"Pedal In", "Pedal Out", "Synth"}, nullptr, false, {}, true},
        {"an input listing that fails", {"Pedal In", "Pedal Out"}, "in count", false, {}, true},
        {"nothing listed at all: the MIDI system itself gone", {}, nullptr, false, {}, true},
        // Reported, nothing touched: the MIDI system may be going away too.
        {"unplugged", {"Synth"}, nullptr, true, {}, false},
        {"still away", {"Synth"}, nullptr, false, {}, false},
        // Fresh objects (the old ones closed), then both ports opened.
        {"plugged back",
         {"Pedal In", "Pedal Out"},
         nullptr,
         false,
         {"in close", "out close", "in close", "in open 1 To OmnarControl", "out close",
          "out open 0 From OmnarControl"},
         true},
    };
    EXPECT_FALSE(mHost->MidiOutput()->IsPortOpen());
    for (const Step& s : steps) {
        mMidi->inputPorts = mMidi->outputPorts = s.ports;
        mMidi->throwingCalls.clear();
        if (s.throwing)
            mMidi->throwingCalls.insert(s.throwing);
        mMidi->calls.clear();
        EXPECT_EQ(mHost->RefindMidiPorts(), s.lost) << s.what;
        std::vector<std::string> calls;
        for (const std::string& call : mMidi->calls)
            if (call.find("open") != std::string::npos || call.find("close") != std::string::npos)
                calls.push_back(call);
        EXPECT_EQ(calls, s.calls) << s.what;
        EXPECT_EQ(mHost->MidiPortsJoined(), s.joined) << s.what;
        EXPECT_EQ(mHost->Settings().midiInput, "Pedal Out") << s.what;
        EXPECT_EQ(mHost->Settings().midiOutput, "Pedal In") << s.what;
        EXPECT_EQ(SettingsText(), written) << s.what << ": settings.ini is not rewritten";
    }
    EXPECT_TRUE(mHost->MidiOutput()->IsPortOpen());
    mHost.reset();
    EXPECT_EQ(SettingsText(), written) << "quitting keeps the names too";
}

// A request sent while one port of two is open is lost with its answer: the
// identity poll asks only once both are open, a virtual port once opened.
TEST_F(HostMidiTest, PortsAreJoinedOnlyOnceBothAreOpen) {
    struct Case {
        const char* settings;
        std::vector<std::string> ports; // listed in both directions
        bool joined;
    };
    const std::string pedal = "[midi]\nindev=Pedal Out\noutdev=Pedal In\n";
    const Case cases[] = {
        {"", {"Pedal In", "Pedal Out"}, false},
        {pedal.c_str(), {"Pedal In", "Pedal Out"}, true},
        {pedal.c_str(), {"Pedal Out"}, false},
        {pedal.c_str(), {"Pedal In"}, false},
        {"[midi]\nindev=virtual input\noutdev=virtual output\n", {}, true},
        {"[midi]\nindev=virtual input\noutdev=Pedal In\n", {"Pedal Out"}, false},
        {"[midi]\nindev=Pedal Out\noutdev=virtual output\n", {"Pedal Out"}, true},
    };
    for (const Case& c : cases) {
        mMidi = std::make_shared<FakeMidiState>();
        mMidi->inputPorts = mMidi->outputPorts = c.ports;
        WriteSettings(c.settings);
        ASSERT_TRUE(MakeHost().StartUp());
        ASSERT_TRUE(mHost->HasMidiObjects());
        EXPECT_EQ(mHost->MidiPortsJoined(), c.joined) << c.settings << c.ports.size();
        mHost.reset();
        std::filesystem::remove(SettingsPath());
    }
}

TEST_F(HostMidiTest, PortsAreChosenOnlyWhenBothDirectionsNameOne) {
    struct Case {
        const char* settings;
        bool chosen;
    };
    const Case cases[] = {
        {"", false},
        {"[midi]\nindev=off\noutdev=off\n", false},
        {"[midi]\nindev=Pedal\n", false},
        {"[midi]\nindev=Pedal\noutdev=Pedal\n", true},
        {"[midi]\nindev=virtual input\noutdev=virtual output\n", true},
    };
    for (const Case& c : cases) {
        WriteSettings(c.settings);
        ASSERT_TRUE(MakeHost().StartUp());
        EXPECT_EQ(mHost->HasMidiPortsChosen(), c.chosen) << c.settings;
        mHost.reset();
        std::filesystem::remove(SettingsPath());
    }
}

TEST_F(HostMidiTest, WithoutMidiObjectsOpeningChangesNothing) {
    mMidi->failingApis = {MidiApi::Alsa, MidiApi::Jack};
    WriteSettings("[midi]\nindev=A\n");
    ASSERT_TRUE(MakeHost().StartUp());
    EXPECT_FALSE(mHost->OpenMidiPortByName(MidiDirection::Input, "A"));
    EXPECT_EQ(mHost->Settings().midiInput, "A");
    EXPECT_TRUE(mHost->MidiInputNames().empty());
    EXPECT_EQ(mHost->MidiOutput(), nullptr);
    EXPECT_FALSE(mHost->Plugin().SendSysEx({0, 3, std::array<uint8_t, 3>{0xF0, 1, 0xF7}.data()}));
}

TEST_F(HostMidiTest, ListsOffVirtualThenEveryPort) {
    mMidi->inputPorts = {"A"};
    mMidi->outputPorts = {"B", "C"};
    ASSERT_TRUE(MakeHost().StartUp());
    EXPECT_EQ(mHost->MidiInputNames(), (std::vector<std::string>{"off", "virtual input", "A"}));
    EXPECT_EQ(mHost->MidiOutputNames(),
              (std::vector<std::string>{"off", "virtual output", "B", "C"}));
}

// The library opens a port by its place in a listing it makes inside the
// open. A start reaches the stored ports even when the listing changes
// under it: on JACK the program's first opened direction is listed to the
// other, first, in a slot an earlier run freed; another port may come while
// a port opens. The program's own ports are never offered as choices.
TEST_F(HostMidiTest, AStartReachesTheStoredPortsWhateverComesFirstInTheListing) {
    struct Case {
        const char* what;
        bool listsOwnPorts;
        std::vector<std::string> coming;
    };
    const Case cases[] = {
        {"the program's own ports listed", true, {}},
        {"a port come while the output opens", false, {"Synth"}},
    };
    for (const Case& c : cases) {
        mMidi = std::make_shared<FakeMidiState>();
        mMidi->listsOwnPorts = c.listsOwnPorts;
        mMidi->inputPorts = {"X", "Pedal Out"};
        mMidi->outputPorts = {"Pedal In"};
        WriteSettings("[midi]\nindev=Pedal Out\noutdev=Pedal In\n");
        MakeHost();
        mMidi->comingAtOpen = c.coming;
        ASSERT_TRUE(mHost->StartUp());
        EXPECT_EQ(mMidi->reachedByInput, "Pedal Out") << c.what;
        EXPECT_EQ(mMidi->reachedByOutput, "Pedal In") << c.what;
        EXPECT_TRUE(mHost->MidiOutput()->IsPortOpen()) << c.what;
        for (const auto* names : {&mHost->MidiInputNames(), &mHost->MidiOutputNames()})
            for (const std::string& name : *names)
                EXPECT_FALSE(name.starts_with("OmnarControl MIDI")) << c.what << ": " << name;
        EXPECT_EQ(mHost->Settings().midiOutput, "Pedal In") << c.what;
        mHost.reset();
    }
}

TEST_F(HostMidiTest, InputCallbackQueuesShortMessagesAndSysExUpTo512Bytes) {
    struct Case {
        size_t size;
        const char* queued; // "midi", "sysex" or "" for dropped
    };
    const Case cases[] = {{0, ""},      {2, "midi"},    {3, "midi"},
                          {4, "sysex"}, {512, "sysex"}, {513, ""}};
    MakeHost();
    ASSERT_TRUE(mHost->CreateMidiPorts());
    for (const Case& c : cases) {
        std::vector<uint8_t> message(c.size, 0x11);
        if (!message.empty())
            message.front() = c.size > 3 ? 0xF0 : 0x90;
        if (c.size > 3)
            message.back() = 0xF7;
        mMidiSystem->lastInput->Deliver(message);
        Product().Tick();
        const std::string queued = !Product().midi.empty()    ? "midi"
                                   : !Product().sysex.empty() ? "sysex"
                                                              : "";
        EXPECT_EQ(queued, c.queued) << c.size;
        if (queued == "midi") {
            EXPECT_EQ(Product().midi[0].status, 0x90);
            EXPECT_EQ(Product().midi[0].data1, 0x11);
            EXPECT_EQ(Product().midi[0].data2, c.size == 3 ? 0x11 : 0) << c.size;
        }
        if (queued == "sysex") {
            EXPECT_EQ(Product().sysex[0], message);
        }
        Product().midi.clear();
        Product().sysex.clear();
    }
}

namespace {

// A pedal's SysEx, F0 to F7, of the command and size given; cut short, it
// lacks its F7 (the pedal switched off or a cable pulled mid-dump).
std::vector<uint8_t> PedalSysEx(size_t size, uint8_t command, bool whole = true) {
    std::vector<uint8_t> message(size, 0x22);
    const uint8_t header[] = {0xF0, 0x00, 0x51, 0x21, 0x05, command};
    std::copy(std::begin(header), std::end(header), message.begin());
    message.back() = whole ? 0xF7 : 0x23;
    return message;
}

std::vector<uint8_t> Joined(std::vector<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> joined;
    for (const auto& part : parts)
        joined.insert(joined.end(), part.begin(), part.end());
    return joined;
}

} // namespace

// The library joins a SysEx without its F7 to the next one into one message,
// past the ring's 512 bytes for two dumps: the whole one behind the cut one
// still reaches the product, as itself.
TEST_F(HostMidiTest, ASysExCutShortCostsOnlyItselfNotTheWholeOneTheLibraryJoinsToIt) {
    const auto cutDump = PedalSysEx(266, 0x41, false);
    const auto dump = PedalSysEx(267, 0x41);
    const auto irPart = PedalSysEx(269, 0x60);
    const auto shortReply = PedalSysEx(10, 0x50);
    const auto tooLong = PedalSysEx(513, 0x41);
    struct Case {
        const char* what;
        std::vector<uint8_t> received;
        std::vector<std::vector<uint8_t>> queued;
    };
    const Case cases[] = {
        {"a cut dump, then a whole dump", Joined({cutDump, dump}), {dump}},
        {"a cut dump, then an impulse response's part", Joined({cutDump, irPart}), {irPart}},
        {"a cut short reply, then a whole dump",
         Joined({PedalSysEx(8, 0x50, false), dump}),
         {dump}},
        {"two cut, then a short reply", Joined({cutDump, cutDump, shortReply}), {shortReply}},
        {"a cut dump alone", cutDump, {}},
        {"one message over the cap", tooLong, {}},
        {"a cut dump, then one over the cap, then a reply",
         Joined({cutDump, tooLong, shortReply}),
         {shortReply}},
    };
    MakeHost();
    ASSERT_TRUE(mHost->CreateMidiPorts());
    for (const Case& c : cases) {
        mMidiSystem->lastInput->Deliver(c.received);
        Product().Tick();
        EXPECT_EQ(Product().sysex, c.queued) << c.what;
        EXPECT_TRUE(Product().midi.empty()) << c.what;
        Product().sysex.clear();
        Product().midi.clear();
    }
}

TEST_F(HostMidiTest, SendsReachTheOpenOutputOnly) {
    mMidi->outputPorts = {"A"};
    WriteSettings("[midi]\noutdev=A\n");
    ASSERT_TRUE(MakeHost().StartUp());
    const uint8_t bytes[] = {0xF0, 0x01, 0xF7};
    EXPECT_TRUE(mHost->Plugin().SendSysEx({0, 3, bytes}));
    mMidi->throwingCalls.insert("out send");
    EXPECT_FALSE(mHost->Plugin().SendSysEx({0, 3, bytes})) << "a library failure is a failed send";
    mMidi->throwingCalls.clear();
    ASSERT_TRUE(mHost->OpenMidiPortByName(MidiDirection::Output, "off"));
    EXPECT_FALSE(mHost->Plugin().SendSysEx({0, 3, bytes}));
    EXPECT_EQ(mMidi->sent.size(), 1u);
}

TEST_F(HostMidiTest, DestructionStopsInputBeforeClosingPortsAndDeletesThePluginLast) {
    mMidi->inputPorts = {"A"};
    mMidi->outputPorts = {"A"};
    WriteSettings("[midi]\nindev=A\noutdev=A\n");
    MakeHost();
    mMidi->sendLock = &mHost->MidiOutputMutex();
    ASSERT_TRUE(mHost->StartUp());
    ASSERT_TRUE(mHost->ApplyAudioSettings());
    ASSERT_TRUE(mHost->OpenMidiPortByName(MidiDirection::Output, "virtual output"));
    mMidi->calls.clear();
    mHost.reset();
    mMidi->sendLock = nullptr;
    EXPECT_EQ(mMidi->calls, (std::vector<std::string>{"in cancel", "out close", "in close"}));
    // On JACK each of them may wait for the server's cycle, and so for the
    // audio thread, which takes that lock to send.
    EXPECT_EQ(mMidi->heldSendLock, std::vector<std::string>{})
        << "opened, closed or deleted holding the send lock";
    const auto calls = mAudio->Calls();
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[calls.size() - 2], "stop");
    EXPECT_EQ(calls.back(), "close");
}

// On JACK the server tells what changed: while both stored ports are open the
// ports are listed only after its news, and its end drops the MIDI objects
// without a call to them (a dead server's clients crash when called after
// the next client opens). Made anew once a server answers, they reopen the
// stored ports by name.
TEST_F(HostMidiTest, OnJackTheServersNewsDrivesTheLookAndItsEndDropsTheObjects) {
    mApiOrder = {MidiApi::Jack};
    WriteSettings("[midi]\nindev=Pedal Out\noutdev=Pedal In\n");
    mMidi->inputPorts = mMidi->outputPorts = {"Pedal In", "Pedal Out"};
    ASSERT_TRUE(MakeHost().StartUp());
    ASSERT_TRUE(mHost->MidiOutput()->IsPortOpen());
    struct Step {
        const char* what;
        std::vector<std::string> ports; // both directions
        int news;                       // port news the server told since the last step
        bool departed;                  // the server went away
        bool answers;
        bool lost;
        std::vector<std::string> calls; // every call to the MIDI objects, in order
        bool open;                      // the output port afterwards
    };
    // Each object listed once a look.
    const std::vector<std::string> relisted = {"in count", "out count"};
    const Step steps[] = {
        {"connected, nothing told", {"Pedal In", "Pedal Out"}, 0, false, true, false, {}, true},
        {"another port came",
         {"Pedal In", "Pedal Out", "Synth"},
         1,
         false,
         true,
         false,
         relisted,
         true},
        // Reported, nothing touched: the server may be going away too.
        {"the pedal's ports went", {"Synth"}, 2, false, true, true, relisted, true},
        // The input's callback is cancelled, a call that reaches no client.
        {"the server went away", {}, 1, true, false, false, {"in cancel"}, false},
        {"no server yet", {}, 0, false, false, false, {}, false},
        {"a server answers, the pedal not yet",
         {"Synth"},
         0,
         false,
         true,
         false,
         {"in create jack OmnarControl MIDI In 100", "out create jack OmnarControl MIDI Out",
          "in count", "out count", "in count", "out count"},
         false},
        // Its ports' coming would be news.
        {"the pedal still away, nothing told", {"Synth"}, 0, false, true, false, {}, false},
        {"the pedal is back",
         {"Pedal In", "Pedal Out"},
         2,
         false,
         true,
         false,
         // Each open direction looks for its own port in the other's listing.
         {"in count", "in count", "in close", "in open 1 To OmnarControl", "in count", "out count",
          "out count", "out count", "out close", "out open 0 From OmnarControl", "out count",
          "in count", "in count", "out count"},
         true},
        {"connected again, nothing told",
         {"Pedal In", "Pedal Out"},
         0,
         false,
         true,
         false,
         {},
         true},
    };
    for (const Step& s : steps) {
        mMidi->inputPorts = mMidi->outputPorts = s.ports;
        mJack->news += uint64_t(s.news);
        mJack->departures += s.departed ? 1 : 0;
        mJack->answers = s.answers;
        mMidi->calls.clear();
        EXPECT_EQ(mHost->RefindMidiPorts(), s.lost) << s.what;
        std::vector<std::string> calls;
        for (const std::string& call : mMidi->calls)
            if (!call.starts_with("in callback") && !call.starts_with("in ignore"))
                calls.push_back(call);
        EXPECT_EQ(calls, s.calls) << s.what;
        EXPECT_EQ(mHost->MidiOutput() && mHost->MidiOutput()->IsPortOpen(), s.open) << s.what;
        EXPECT_EQ(mHost->Settings().midiInput, "Pedal Out") << s.what;
    }
}
