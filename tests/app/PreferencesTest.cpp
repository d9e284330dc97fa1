// The preferences dialog over the host's fake drivers and ports: what each
// list offers, what each choice does to the settings, the stream and the
// ports, and how OK, Apply and Cancel end it.
#include "app/ShellIds.h"
#include "framework/host/JackWorker.h"
#include "platform/ak/Control.h"
#include "platform/ak/test/AkTest.h"
#include "tests/app/ShellFixture.h"
#include "tests/support/Within.h"
#include "winlayer/window/AppController.h"
#include "winlayer/window/WindowCalls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <utility>

namespace shell::test {
namespace {

namespace fs = std::filesystem;
using host::test::Device;
using Strings = std::vector<std::string>;

class PreferencesTest;

struct Case {
    const char* name;
    // Devices, ports and settings.ini before the host starts.
    std::function<void(PreferencesTest&)> arrange;
    // Inside the dialog's modal loop.
    std::function<void(PreferencesTest&, HWND dialog)> script;
    // Once the dialog has ended.
    std::function<void(PreferencesTest&)> check;
    // Between the host's start and the dialog.
    std::function<void(PreferencesTest&)> afterStart = nullptr;
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class PreferencesTest : public ShellTest, public ::testing::WithParamInterface<Case> {
public:
    using HostTest::mAudio;
    using HostTest::mJack;
    using HostTest::mMidi;
    using HostTest::SettingsPath;
    using HostTest::SettingsText;
    using HostTest::WriteSettings;
    host::StandaloneHost& Host() { return *host::StandaloneHost::Current(); }
    bool Has(const std::string& text) { return SettingsText().find(text) != std::string::npos; }
    size_t mark = 0;
    std::string path;          // PATH while the test runs
    std::string shown;         // settings.ini lines the lists showed, one a line
    std::string fileBefore;    // settings.ini as the dialog was about to open
    std::string noticeBefore;  // the status row's audio notice then
    size_t messagesBefore = 0; // the log's length as the dialog opened
    fs::path tools;
};

// A stream opened since the mark, in the fake driver's words.
bool Reopened(PreferencesTest& t) {
    for (const std::string& call : CallsSince(*t.mAudio, t.mark))
        if (call.rfind("open", 0) == 0)
            return true;
    return false;
}

// Eight inputs and outputs on one card, the system's default both ways.
void EightChannelCard(PreferencesTest& t) {
    t.mAudio->devices = {Device("Card", 8, 8, true, true)};
    t.WriteSettings("[audio]\nindev=Card\noutdev=Card\n");
}

// A JACK server's one device, "system", both ways.
void OnJackServer(PreferencesTest& t, const char* settings) {
    t.mAudio->jackServer = true;
    t.mAudio->devices = {Device("system", 2, 2, true, true)};
    t.WriteSettings(settings);
}

void TwoSynths(PreferencesTest& t) {
    t.mMidi->inputPorts = {"Synth A", "Synth B"};
    t.mMidi->outputPorts = {"Synth A", "Synth B"};
    t.WriteSettings("[midi]\nindev=Synth A\noutdev=Synth A\n");
}

// A folder on PATH holding only what the case puts there.
void ToolFolder(PreferencesTest& t, bool withQjackctl) {
    t.tools = fs::path(t.SettingsPath()).parent_path().parent_path() / "bin";
    fs::create_directories(t.tools);
    if (withQjackctl) {
        const fs::path tool = t.tools / "qjackctl";
        std::ofstream(tool) << "#!/bin/sh\necho started >> '" << (t.tools / "marker").string()
                            << "'\n/bin/sleep 2\n";
        fs::permissions(tool, fs::perms::owner_all);
    }
    t.path = t.tools.string();
}

int MarkerLines(const PreferencesTest& t) {
    std::ifstream marker(t.tools / "marker");
    int lines = 0;
    for (std::string line; std::getline(marker, line);)
        ++lines;
    return lines;
}

// This process's children now, of every thread.
std::set<int> Children() {
    std::set<int> children;
    for (const auto& task : fs::directory_iterator("/proc/self/task")) {
        std::ifstream list(task.path() / "children");
        for (int pid = 0; list >> pid;)
            children.insert(pid);
    }
    return children;
}

// A started tool is another process: its marker is polled up to a deadline.
bool WaitFor(const std::function<bool()>& done) {
    return omnar::test::Within(std::chrono::seconds(10), done, std::chrono::milliseconds(50));
}

// Longer than any fixed buffer of 100 bytes, with letters of two and three bytes.
constexpr const char* kLongName =
    "Ausgabegerät für Überwachung — Studio-Monitore links und rechts, zweiter Raum, "
    "Schnittstelle Nr. 2 (Kanäle 3–4)";

// A key pressed and released in the dialog, served with what it caused.
void Type(HWND dialog, unsigned keysym) {
    ak::Window& window = *winlayer::FindWindow(dialog);
    const unsigned keycode = ak::test::KeycodeOf(keysym);
    ak::test::Key(window, keycode, keysym, true);
    ak::test::Key(window, keycode, keysym, false);
    EXPECT_TRUE(ak::test::WaitUntilServed());
}

// The selected entry's text; empty with none.
std::string Shown(HWND dialog, int id) {
    const int index = Selected(dialog, id);
    const Strings entries = Entries(dialog, id);
    return index >= 0 && size_t(index) < entries.size() ? entries[size_t(index)] : "";
}

// The settings.ini lines the audio lists show now.
std::string ShownLines(HWND dialog) {
    std::string lines;
    const std::pair<const char*, int> keys[] = {
        {"indev=", kInputDeviceList}, {"outdev=", kOutputDeviceList}, {"in1=", kInput1List},
        {"out1=", kOutput1List},      {"buffer=", kBufferSizeList},   {"sr=", kSampleRateList}};
    for (const auto& [key, list] : keys)
        if (!Shown(dialog, list).empty())
            lines += key + Shown(dialog, list) + "\n";
    return lines;
}

// Home, Down, Return, then OK on one audio list of a JACK server that is
// silent for the Down's refill: settings.ini holds what the lists showed,
// and the stream opens by the names shown, not by an index of a listing the
// driver has since made anew.
Case KeysOn(const char* name, int list) {
    return {name,
            [](PreferencesTest& t) {
                t.mAudio->jackServer = true;
                t.mAudio->devices = {Device("system", 4, 4, true, true), Device("USB Card", 4, 4)};
                for (host::AudioDeviceInfo& device : t.mAudio->devices)
                    device.sampleRates = {48000}; // a server runs at one rate
                t.WriteSettings("[audio]\ndriver=2\nindev=system\noutdev=system\n");
            },
            [list](PreferencesTest& t, HWND dialog) {
                t.messagesBefore = Log().size();
                SetFocus(GetDlgItem(dialog, list));
                Type(dialog, ak::test::keys::kHome);
                t.mAudio->silent = true;
                Type(dialog, ak::test::keys::kDown);
                t.mAudio->silent = false;
                t.shown = ShownLines(dialog);
                Type(dialog, ak::test::keys::kReturn);
                if (ak::test::IsMenuOpen())
                    ak::test::CancelOpenMenu();
                Press(dialog, kOk);
            },
            [](PreferencesTest& t) {
                for (size_t i = t.messagesBefore; i < Log().size(); ++i)
                    ADD_FAILURE() << "said: " << Log()[i];
                std::istringstream lines(t.shown);
                for (std::string line; std::getline(lines, line);)
                    EXPECT_TRUE(t.Has(line)) << line << " in\n" << t.SettingsText();
            }};
}

// How the user leaves the dialog without OK; Escape on the list last used.
enum class Leaving { CancelButton, Escape, CloseBox };

void Leave(HWND dialog, Leaving way, int list) {
    switch (way) {
    case Leaving::CancelButton:
        Press(dialog, kCancel);
        return;
    case Leaving::Escape: {
        // The program's key routing, which makes Escape in a dialog its Cancel;
        // the modal dialog offers no key to the handler.
        WISPAppController controller([](int, INT_PTR, INT_PTR) { return INT_PTR{0}; });
        WISPApplication routing(*ak::Application::Shared(), controller);
        SetFocus(GetDlgItem(dialog, list));
        Type(dialog, ak::test::keys::kEscape);
        break;
    }
    case Leaving::CloseBox:
        ak::test::CloseBox(*winlayer::FindWindow(dialog));
        break;
    }
    EXPECT_TRUE(ak::test::PumpUntil([&] { return !IsWindowVisible(dialog); }))
        << "the dialog stayed open";
}

// A stored input and output that are not on the JACK server, one of their
// lists set to the server's device, then the dialog left without OK:
// settings.ini stays byte for byte, and the audio still waits for the stored
// devices rather than opening on the server's.
Case LeavingKeepsAbsentDevices(const char* name, int list, Leaving way) {
    return {name,
            [](PreferencesTest& t) {
                OnJackServer(t, "[audio]\ndriver=2\nindev=Ghost In\noutdev=Ghost Out\nsr=44100\n");
                t.mAudio->devices.front().sampleRates = {48000};
            },
            [list, way](PreferencesTest&, HWND dialog) {
                ASSERT_EQ(Shown(dialog, list), Entries(dialog, list).back());
                Choose(dialog, list, 0);
                ASSERT_EQ(Shown(dialog, list), "system");
                Leave(dialog, way, list);
            },
            [](PreferencesTest& t) {
                EXPECT_EQ(t.SettingsText(), t.fileBefore);
                EXPECT_FALSE(Reopened(t)) << "a stream opened on the server's device";
                EXPECT_EQ(t.Host().AudioNotice(), t.noticeBefore);
            },
            [](PreferencesTest& t) {
                t.fileBefore = t.SettingsText();
                t.noticeBefore = t.Host().AudioNotice();
                EXPECT_NE(t.noticeBefore.find("Ghost Out"), std::string::npos) << t.noticeBefore;
            }};
}

const Case kCases[] = {
    KeysOn("KeysOnTheDriverListKeepNamesShown", kDriverList),
    KeysOn("KeysOnTheInputListKeepNamesShown", kInputDeviceList),
    KeysOn("KeysOnTheOutputListKeepNamesShown", kOutputDeviceList),
    KeysOn("KeysOnTheRateListKeepNamesShown", kSampleRateList),
    KeysOn("KeysOnTheBufferListKeepNamesShown", kBufferSizeList),
    KeysOn("KeysOnTheInput1ListKeepNamesShown", kInput1List),
    KeysOn("KeysOnTheInput2ListKeepNamesShown", kInput2List),
    KeysOn("KeysOnTheOutput1ListKeepNamesShown", kOutput1List),
    KeysOn("KeysOnTheOutput2ListKeepNamesShown", kOutput2List),
    LeavingKeepsAbsentDevices("CancelAfterTheOutputListKeepsAbsentDevices", kOutputDeviceList,
                              Leaving::CancelButton),
    LeavingKeepsAbsentDevices("EscapeAfterTheOutputListKeepsAbsentDevices", kOutputDeviceList,
                              Leaving::Escape),
    LeavingKeepsAbsentDevices("TheCloseBoxAfterTheOutputListKeepsAbsentDevices", kOutputDeviceList,
                              Leaving::CloseBox),
    LeavingKeepsAbsentDevices("CancelAfterTheInputListKeepsAbsentDevices", kInputDeviceList,
                              Leaving::CancelButton),
    LeavingKeepsAbsentDevices("EscapeAfterTheInputListKeepsAbsentDevices", kInputDeviceList,
                              Leaving::Escape),
    LeavingKeepsAbsentDevices("TheCloseBoxAfterTheInputListKeepsAbsentDevices", kInputDeviceList,
                              Leaving::CloseBox),
    {"TwoInputChannelsListOneThenOneAndTwo",
     [](PreferencesTest& t) {
         t.mAudio->devices = {Device("Card", 2, 2, true, true)};
         t.WriteSettings("[audio]\nindev=Card\noutdev=Card\n");
     },
     [](PreferencesTest&, HWND dialog) {
         EXPECT_EQ(Entries(dialog, kInput1List), (Strings{"1"}));
         EXPECT_EQ(Entries(dialog, kInput2List), (Strings{"1", "2"}));
         EXPECT_EQ(Entries(dialog, kOutput1List), (Strings{"1"}));
         EXPECT_EQ(Entries(dialog, kOutput2List), (Strings{"1", "2"}));
         Press(dialog, kCancel);
     },
     nullptr},
    {"TheSecondChannelFollowsTheFirst", EightChannelCard,
     [](PreferencesTest& t, HWND dialog) {
         Choose(dialog, kInput1List, 3);
         EXPECT_EQ(t.Host().Settings().input1, 4);
         EXPECT_EQ(t.Host().Settings().input2, 5);
         EXPECT_EQ(Entries(dialog, kInput2List).at(size_t(Selected(dialog, kInput2List))), "5");
         Choose(dialog, kInput2List, 0);
         EXPECT_EQ(t.Host().Settings().input2, 5);
         EXPECT_EQ(Selected(dialog, kInput2List), 4);
         Choose(dialog, kOutput1List, 2);
         EXPECT_EQ(t.Host().Settings().output1, 3);
         EXPECT_EQ(t.Host().Settings().output2, 4);
         EXPECT_EQ(Selected(dialog, kOutput2List), 3);
         Choose(dialog, kOutput2List, 7);
         EXPECT_EQ(t.Host().Settings().output2, 4);
         EXPECT_EQ(Selected(dialog, kOutput2List), 3);
         Press(dialog, kOk);
     },
     [](PreferencesTest& t) {
         EXPECT_TRUE(Reopened(t)) << "changed settings reopen the stream";
         EXPECT_TRUE(t.Has("in1=4") && t.Has("in2=5") && t.Has("out1=3") && t.Has("out2=4"))
             << t.SettingsText();
     }},
    {"OkWithNothingChangedKeepsTheStreamAndWritesTheFile", nullptr,
     [](PreferencesTest& t, HWND dialog) {
         fs::remove(t.SettingsPath());
         Press(dialog, kOk);
     },
     [](PreferencesTest& t) {
         EXPECT_FALSE(Reopened(t));
         EXPECT_TRUE(fs::exists(t.SettingsPath()));
     }},
    {"ApplyReopensAndTheDialogStaysOpen", nullptr,
     [](PreferencesTest& t, HWND dialog) {
         Choose(dialog, kBufferSizeList, 5);
         EXPECT_EQ(t.Host().Settings().bufferFrames, 256);
         Press(dialog, kApply);
         EXPECT_TRUE(Reopened(t));
         EXPECT_TRUE(IsWindowVisible(dialog));
         t.mark = t.mAudio->Calls().size();
         Press(dialog, kOk);
     },
     [](PreferencesTest& t) {
         EXPECT_FALSE(Reopened(t)) << "OK after Apply has nothing left to apply";
         EXPECT_TRUE(t.Has("buffer=256")) << t.SettingsText();
     }},
    {"CancelAfterAnAudioChangeRestoresAndReopens", nullptr,
     [](PreferencesTest& t, HWND dialog) {
         Choose(dialog, kBufferSizeList, 7);
         Press(dialog, kApply);
         t.mark = t.mAudio->Calls().size();
         Press(dialog, kCancel);
     },
     [](PreferencesTest& t) {
         EXPECT_EQ(t.Host().Settings().bufferFrames, 512);
         const Strings calls = CallsSince(*t.mAudio, t.mark);
         EXPECT_NE(std::find(calls.begin(), calls.end(), "create 0"), calls.end());
         EXPECT_TRUE(Reopened(t));
         EXPECT_FALSE(t.Has("buffer=1024")) << t.SettingsText();
     }},
    {"CancelAfterAMidiChangeRestoresTheNameAndThePort", TwoSynths,
     [](PreferencesTest& t, HWND dialog) {
         EXPECT_EQ(Entries(dialog, kMidiOutputList),
                   (Strings{"off", "virtual output", "Synth A", "Synth B"}));
         EXPECT_EQ(Selected(dialog, kMidiOutputList), 2);
         Choose(dialog, kMidiOutputList, 3);
         EXPECT_TRUE(t.mMidi->Called("out open 1 From OmnarControl"));
         t.mMidi->calls.clear();
         Press(dialog, kCancel);
     },
     [](PreferencesTest& t) {
         EXPECT_EQ(t.Host().Settings().midiOutput, "Synth A");
         EXPECT_TRUE(t.mMidi->Called("out open 0 From OmnarControl"))
             << "the port of the restored name is open again";
     }},
    {"AStoredBufferSizeNotOfferedSelectsNothing",
     [](PreferencesTest& t) { t.WriteSettings("[audio]\nbuffer=100\n"); },
     [](PreferencesTest&, HWND dialog) {
         EXPECT_EQ(Entries(dialog, kBufferSizeList).size(), 11u);
         EXPECT_EQ(Selected(dialog, kBufferSizeList), -1);
         Press(dialog, kCancel);
     },
     nullptr},
    {"AStoredPortNotPluggedInStaysTheChoiceShownAsNotFound",
     [](PreferencesTest& t) {
         t.mMidi->inputPorts = {"Synth A"};
         t.mMidi->outputPorts = {"Synth A"};
         t.WriteSettings("[midi]\nindev=Pedal In\noutdev=Synth A\n");
     },
     [](PreferencesTest& t, HWND dialog) {
         EXPECT_EQ(Entries(dialog, kMidiInputList),
                   (Strings{"off", "virtual input", "Synth A", "Pedal In (not found)"}));
         EXPECT_EQ(Selected(dialog, kMidiInputList), 3);
         Choose(dialog, kMidiInputList, 3);
         EXPECT_EQ(t.Host().Settings().midiInput, "Pedal In") << "the entry names the stored port";
         Press(dialog, kOk);
     },
     [](PreferencesTest& t) {
         EXPECT_EQ(t.Host().Settings().midiInput, "Pedal In");
         EXPECT_TRUE(t.Has("indev=Pedal In")) << t.SettingsText();
         EXPECT_FALSE(t.Has("indev=off")) << t.SettingsText();
     }},
    // What OK saves is what the device lists show. A fresh file's names,
    // which no driver here lists, were never chosen: the first device listed
    // is shown and taken.
    {"AFreshFilesDevicesAreTheFirstListedAndSavedAsShown",
     [](PreferencesTest& t) { OnJackServer(t, "[audio]\ndriver=2\n"); },
     [](PreferencesTest& t, HWND dialog) {
         for (const int list : {kInputDeviceList, kOutputDeviceList}) {
             EXPECT_EQ(Entries(dialog, list), Strings{"system"}) << "list " << list;
             EXPECT_EQ(Selected(dialog, list), 0) << "list " << list;
         }
         EXPECT_EQ(t.Host().Settings().audioInput, "system");
         Press(dialog, kOk);
     },
     [](PreferencesTest& t) {
         EXPECT_TRUE(t.Has("indev=system") && t.Has("outdev=system")) << t.SettingsText();
     }},
    // A device the user chose that is not there now stays the choice, shown
    // as missing as a MIDI port is, and OK keeps it. (OK applies the audio
    // settings, where an output that is not there gives way to the system's.)
    {"AStoredDeviceNotListedStaysTheChoiceShownAsNotFound",
     [](PreferencesTest& t) {
         OnJackServer(t, "[audio]\ndriver=2\nindev=USB Card\noutdev=USB Card\n");
     },
     [](PreferencesTest& t, HWND dialog) {
         for (const int list : {kInputDeviceList, kOutputDeviceList}) {
             EXPECT_EQ(Entries(dialog, list), (Strings{"system", "USB Card (not found)"}))
                 << "list " << list;
             EXPECT_EQ(Selected(dialog, list), 1) << "list " << list;
         }
         for (const int list : {kInputDeviceList, kOutputDeviceList}) {
             Choose(dialog, list, 1);
             EXPECT_EQ(Entries(dialog, list), (Strings{"system", "USB Card (not found)"}));
         }
         EXPECT_EQ(t.Host().Settings().audioInput, "USB Card") << "the entry names the stored one";
         EXPECT_EQ(t.Host().Settings().audioOutput, "USB Card");
         Press(dialog, kOk);
     },
     [](PreferencesTest& t) { EXPECT_TRUE(t.Has("indev=USB Card")) << t.SettingsText(); }},
    // Untouched, a stored device that is not there stays the choice both
    // ways, with its rate: OK puts no other device in its place.
    {"OkKeepsUntouchedDevicesNotListedAndTheirRate",
     [](PreferencesTest& t) {
         OnJackServer(t, "[audio]\ndriver=2\nindev=Ghost In\noutdev=Ghost Out\nsr=44100\n");
         t.mAudio->devices.front().sampleRates = {48000};
     },
     [](PreferencesTest&, HWND dialog) {
         EXPECT_EQ(Entries(dialog, kInputDeviceList), (Strings{"system", "Ghost In (not found)"}));
         EXPECT_EQ(Entries(dialog, kOutputDeviceList),
                   (Strings{"system", "Ghost Out (not found)"}));
         Press(dialog, kOk);
     },
     [](PreferencesTest& t) {
         for (const char* kept : {"indev=Ghost In", "outdev=Ghost Out", "sr=44100"})
             EXPECT_TRUE(t.Has(kept)) << kept << " in\n" << t.SettingsText();
     }},
    {"OkAndApplyReopenTheMidiPortsWithTheirNamesUnchanged", TwoSynths,
     [](PreferencesTest& t, HWND dialog) {
         for (const int button : {kApply, kOk}) {
             t.mMidi->calls.clear();
             Press(dialog, button);
             EXPECT_TRUE(t.mMidi->Called("in open 0 To OmnarControl")) << button;
             EXPECT_TRUE(t.mMidi->Called("out open 0 From OmnarControl")) << button;
         }
     },
     [](PreferencesTest& t) { EXPECT_EQ(t.Host().Settings().midiInput, "Synth A"); }},
    {"APortPluggedInAfterTheStartIsOffered", TwoSynths,
     [](PreferencesTest&, HWND dialog) {
         EXPECT_EQ(Entries(dialog, kMidiInputList),
                   (Strings{"off", "virtual input", "Synth A", "Synth B", "Pedal"}));
         Press(dialog, kCancel);
     },
     nullptr, [](PreferencesTest& t) { t.mMidi->inputPorts.push_back("Pedal"); }},
    {"ADriverChangeTakesTheFirstDevicesAndOutputsOneAndTwo",
     [](PreferencesTest& t) {
         t.mAudio->devices = {Device("Card A", 2, 4, true, true), Device("Card B", 2, 4)};
         t.WriteSettings("[audio]\nindev=Card B\noutdev=Card B\nout1=3\nout2=4\n");
     },
     [](PreferencesTest& t, HWND dialog) {
         EXPECT_EQ(Entries(dialog, kDriverList), (Strings{"ALSA", "Pulse", "Jack"}));
         EXPECT_EQ(Selected(dialog, kOutputDeviceList), 1);
         Choose(dialog, kDriverList, 2);
         const host::HostSettings& s = t.Host().Settings();
         EXPECT_EQ(s.driver, 2);
         EXPECT_EQ(s.audioInput, "Card A");
         EXPECT_EQ(s.audioOutput, "Card A");
         EXPECT_EQ(s.output1, 1);
         EXPECT_EQ(s.output2, 2);
         EXPECT_EQ(Selected(dialog, kOutputDeviceList), 0);
         EXPECT_EQ(Selected(dialog, kOutput1List), 0);
         EXPECT_EQ(Selected(dialog, kOutput2List), 1);
         EXPECT_EQ(Selected(dialog, kBufferSizeList), 6);
         Press(dialog, kCancel);
     },
     nullptr},
    {"WithNoInputDeviceTheOutputDevicesRatesAreOffered", nullptr,
     [](PreferencesTest&, HWND dialog) {
         EXPECT_TRUE(Entries(dialog, kInputDeviceList).empty());
         EXPECT_EQ(Entries(dialog, kSampleRateList), (Strings{"44100", "48000"}));
         EXPECT_EQ(Selected(dialog, kSampleRateList), 0);
         Choose(dialog, kSampleRateList, 1);
         Press(dialog, kOk);
     },
     [](PreferencesTest& t) { EXPECT_EQ(t.Host().Settings().sampleRate, 48000); }},
    // A JACK server runs at one rate: a stored rate it does not offer gives
    // way to its own, so what OK saves is what the stream can open at.
    {"ARateTheDeviceDoesNotOfferGivesWayToItsOwn",
     [](PreferencesTest& t) {
         host::AudioDeviceInfo server = Device("system", 2, 2, true, true);
         server.sampleRates = {48000};
         t.mAudio->devices = {server};
         t.WriteSettings("[audio]\nsr=44100\n");
     },
     [](PreferencesTest&, HWND dialog) {
         EXPECT_EQ(Entries(dialog, kSampleRateList), (Strings{"48000"}));
         EXPECT_EQ(Selected(dialog, kSampleRateList), 0);
         Press(dialog, kOk);
     },
     [](PreferencesTest& t) {
         EXPECT_EQ(t.Host().Settings().sampleRate, 48000);
         EXPECT_TRUE(t.Has("sr=48000")) << t.SettingsText();
     }},
    {"LongAndUtf8NamesAreReadWhole",
     [](PreferencesTest& t) {
         t.mAudio->devices = {Device("Speakers", 0, 2, false, true), Device(kLongName, 0, 2)};
     },
     [](PreferencesTest& t, HWND dialog) {
         EXPECT_EQ(Entries(dialog, kOutputDeviceList), (Strings{"Speakers", kLongName}));
         Choose(dialog, kOutputDeviceList, 1);
         EXPECT_EQ(t.Host().Settings().audioOutput, kLongName);
         Press(dialog, kOk);
     },
     [](PreferencesTest& t) {
         EXPECT_NE(t.SettingsText().find(std::string("outdev=") + kLongName), std::string::npos)
             << t.SettingsText();
     }},
    {"TheCloseBoxCancels", nullptr,
     [](PreferencesTest& t, HWND dialog) {
         Choose(dialog, kBufferSizeList, 8);
         EXPECT_EQ(t.Host().Settings().bufferFrames, 2048);
         ak::test::CloseBox(*winlayer::FindWindow(dialog));
         EXPECT_TRUE(ak::test::PumpUntil([&] { return t.Host().Settings().bufferFrames == 512; }))
             << "the close box did not cancel";
     },
     [](PreferencesTest& t) { EXPECT_NE(t.SettingsText().find("buffer=512"), std::string::npos); }},
    // A JACK server that ends just before a device is picked: the refill
    // shows and probes only what the host lists after its end, nothing of
    // the list it had before (the stored device's entry shows it missing).
    {"ADevicePickedRightAfterTheServersEndProbesNothingUnlisted",
     [](PreferencesTest& t) {
         t.mAudio->jackServer = true;
         t.mAudio->devices = {Device("system", 2, 2, true, true), Device("Stored Out", 0, 2)};
         t.WriteSettings("[audio]\ndriver=2\nindev=system\noutdev=Stored Out\n");
     },
     [](PreferencesTest& t, HWND dialog) {
         ASSERT_EQ(Entries(dialog, kOutputDeviceList), (Strings{"system", "Stored Out"}));
         t.mJack->departures += 1;
         t.mAudio->firstLive = t.mAudio->made;
         t.mark = t.mAudio->Calls().size();
         Choose(dialog, kOutputDeviceList, 0);
         const host::StandaloneHost& host = t.Host();
         for (const int list : {kInputDeviceList, kOutputDeviceList}) {
             const auto& ids =
                 list == kInputDeviceList ? host.AudioInputIds() : host.AudioOutputIds();
             Strings listed;
             for (const unsigned id : ids)
                 listed.push_back(host.AudioDeviceName(id));
             const host::HostSettings& settings = t.Host().Settings();
             const std::string& stored =
                 list == kInputDeviceList ? settings.audioInput : settings.audioOutput;
             if (std::find(listed.begin(), listed.end(), stored) == listed.end())
                 listed.push_back(stored + " (not found)");
             EXPECT_EQ(Entries(dialog, list), listed) << "list " << list;
         }
         for (const std::string& call : CallsSince(*t.mAudio, t.mark))
             EXPECT_FALSE(call.find("info") != std::string::npos) << "probed unlisted: " << call;
         for (const int list : {kInput1List, kInput2List, kOutput1List, kOutput2List})
             EXPECT_EQ(Entries(dialog, list), Strings{}) << "channels of an unlisted device";
         Press(dialog, kCancel);
     },
     nullptr},
    // Opened while the JACK server does not answer: the dialog says so over
    // its empty lists, fills them once the server answers, and OK keeps the
    // stored names.
    {"ASilentServerIsSaidAndTheListsFillOnceItAnswers",
     [](PreferencesTest& t) {
         OnJackServer(t, "[audio]\ndriver=2\nindev=system\noutdev=system\n");
         t.mJack->answers = false;
         t.mAudio->silent = true;
     },
     [](PreferencesTest& t, HWND dialog) {
         HWND text = GetDlgItem(dialog, kServerSilentText);
         EXPECT_TRUE(IsWindowVisible(text)) << "nothing says why the lists are empty";
         const auto* label = dynamic_cast<const ak::Control*>(winlayer::FindObject(text));
         ASSERT_NE(label, nullptr);
         EXPECT_LE(label->FittingSize().width, label->Frame().size.width) << "the text is cut";
         // The stored device stays the choice, shown as not found.
         for (const int list : {kInputDeviceList, kOutputDeviceList})
             EXPECT_EQ(Entries(dialog, list), Strings{"system (not found)"}) << "list " << list;
         const int lists[] = {kSampleRateList, kInput1List, kInput2List, kOutput1List,
                              kOutput2List};
         for (const int list : lists)
             EXPECT_EQ(Entries(dialog, list), Strings{}) << "list " << list;
         t.mJack->answers = true;
         t.mAudio->silent = false;
         EXPECT_TRUE(ak::test::PumpUntil([&] { return !IsWindowVisible(text); }))
             << "the text stays once the server answers";
         EXPECT_EQ(Entries(dialog, kOutputDeviceList), Strings{"system"});
         EXPECT_EQ(Entries(dialog, kInputDeviceList), Strings{"system"});
         for (const int list : lists)
             EXPECT_NE(Entries(dialog, list), Strings{}) << "list " << list;
         Press(dialog, kOk);
     },
     [](PreferencesTest& t) {
         EXPECT_TRUE(t.Has("indev=system") && t.Has("outdev=system")) << t.SettingsText();
     }},
    // Opened while the JACK server stalls under a running stream: the dialog
    // says so, asks the stalled server for no device's details, and fills
    // once it answers again.
    {"AStalledServerIsSaidAndTheListsFillOnceItAnswers",
     [](PreferencesTest& t) {
         OnJackServer(t, "[audio]\ndriver=2\nindev=system\noutdev=system\n");
     },
     [](PreferencesTest& t, HWND dialog) {
         HWND text = GetDlgItem(dialog, kServerSilentText);
         EXPECT_TRUE(IsWindowVisible(text)) << "nothing says the server does not answer";
         for (const std::string& call : CallsSince(*t.mAudio, t.mark))
             EXPECT_EQ(call.find("info"), std::string::npos) << "asked the stalled server";
         const int lists[] = {kSampleRateList, kInput1List, kInput2List, kOutput1List,
                              kOutput2List};
         t.mJack->still = std::chrono::milliseconds{};
         t.mAudio->detailsUnanswered = false;
         EXPECT_TRUE(ak::test::PumpUntil([&] {
             return !IsWindowVisible(text) &&
                    std::none_of(std::begin(lists), std::end(lists),
                                 [&](int list) { return Entries(dialog, list).empty(); });
         })) << "the dialog did not fill once the server answered";
         for (const int list : lists)
             EXPECT_NE(Entries(dialog, list), Strings{}) << "list " << list;
         Press(dialog, kOk);
     },
     [](PreferencesTest& t) {
         EXPECT_TRUE(t.Has("indev=system") && t.Has("outdev=system")) << t.SettingsText();
     },
     [](PreferencesTest& t) {
         t.mJack->still = host::kJackStallBound + std::chrono::seconds(1);
         t.mAudio->detailsUnanswered = true;
     }},
    // The MIDI lists of a JACK server that does not answer keep the stored
    // ports, shown as not found as the audio lists show theirs, and the
    // stored channels; once it answers they list its ports, and OK keeps all.
    {"ASilentServersMidiListsShowTheStoredPortsAsNotFound",
     [](PreferencesTest& t) {
         OnJackServer(t, "[audio]\ndriver=2\nindev=system\noutdev=system\n"
                         "[midi]\nindev=Pedal\noutdev=Pedal\ninchan=3\noutchan=16\n");
         t.mMidi->inputPorts = {"Pedal"};
         t.mMidi->outputPorts = {"Pedal"};
         t.mJack->answers = false;
         t.mAudio->silent = true;
     },
     [](PreferencesTest& t, HWND dialog) {
         Strings channels = {"all"};
         for (int channel = 1; channel <= 16; ++channel)
             channels.push_back(std::to_string(channel));
         const struct {
             int list;
             Strings entries;
             std::string shown;
         } silent[] = {{kMidiInputList, {"Pedal (not found)"}, "Pedal (not found)"},
                       {kMidiOutputList, {"Pedal (not found)"}, "Pedal (not found)"},
                       {kMidiInputChannelList, channels, "3"},
                       {kMidiOutputChannelList, channels, "16"}};
         for (const auto& row : silent) {
             EXPECT_EQ(Entries(dialog, row.list), row.entries) << "list " << row.list;
             EXPECT_EQ(Shown(dialog, row.list), row.shown) << "list " << row.list;
         }
         t.mJack->answers = true;
         t.mAudio->silent = false;
         EXPECT_TRUE(ak::test::PumpUntil(
             [&] { return !IsWindowVisible(GetDlgItem(dialog, kServerSilentText)); }));
         EXPECT_EQ(Entries(dialog, kMidiInputList), (Strings{"off", "virtual input", "Pedal"}));
         EXPECT_EQ(Shown(dialog, kMidiOutputList), "Pedal");
         Press(dialog, kOk);
     },
     [](PreferencesTest& t) {
         for (const char* kept : {"indev=Pedal", "outdev=Pedal", "inchan=3", "outchan=16"})
             EXPECT_TRUE(t.Has(kept)) << kept << " in\n" << t.SettingsText();
     }},
    {"ConfigStartsTheToolOnThePathOnce", [](PreferencesTest& t) { ToolFolder(t, true); },
     [](PreferencesTest& t, HWND dialog) {
         EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, kConfigButton)));
         Press(dialog, kConfigButton);
         EXPECT_TRUE(WaitFor([&] { return MarkerLines(t) == 1; })) << "the tool did not start";
         // A start forks at the click: a second one would be a new child now.
         const std::set<int> running = Children();
         Press(dialog, kConfigButton);
         const std::set<int> after = Children();
         EXPECT_TRUE(std::includes(running.begin(), running.end(), after.begin(), after.end()))
             << "a second click while it runs starts none";
         EXPECT_EQ(MarkerLines(t), 1);
         Press(dialog, kCancel);
     },
     nullptr},
    {"ConfigIsDisabledWithNoToolOnThePath", [](PreferencesTest& t) { ToolFolder(t, false); },
     [](PreferencesTest&, HWND dialog) {
         EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, kConfigButton)));
         Press(dialog, kCancel);
     },
     nullptr},
};

TEST_P(PreferencesTest, Case) {
    const Case& c = GetParam();
    if (c.arrange)
        c.arrange(*this);
    const char* oldPath = std::getenv("PATH");
    const std::string savedPath = oldPath ? oldPath : "";
    if (!path.empty())
        setenv("PATH", path.c_str(), 1);
    StartHost();
    if (c.afterStart)
        c.afterStart(*this);
    Launch();
    mark = mAudio->Calls().size();
    RunPreferences([&](HWND dialog) { c.script(*this, dialog); });
    setenv("PATH", savedPath.c_str(), 1);
    if (c.check)
        c.check(*this);
}

INSTANTIATE_TEST_SUITE_P(Edges, PreferencesTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace shell::test
