#include "app/AppShell.h"
#include "app/ComboLists.h"
#include "app/ConfigTool.h"
#include "app/PreferencesSteps.h"
#include "app/ShellIds.h"
#include "framework/host/JackWorker.h"
#include "platform/sys/Log.h"
#include "winlayer/window/WindowCalls.h"

#include <array>
#include <optional>

namespace shell {

namespace {

constexpr std::array<const char*, 11> kBufferSizes = {"32",  "64",   "96",   "128",  "192", "256",
                                                      "512", "1024", "2048", "4096", "8192"};
constexpr int kMidiChannels = 16;

// The last listed device of that name; -1 when none is.
int ChooseDevice(const host::StandaloneHost& host, const std::vector<unsigned>& ids,
                 const std::string& stored) {
    int chosen = -1;
    for (size_t i = 0; i < ids.size(); ++i)
        if (host.AudioDeviceName(ids[i]) == stored)
            chosen = int(i);
    return chosen;
}

// The stored device's entry, so that what OK saves is what the list shows.
// A name never chosen (none, or a fresh file's, which no driver here lists)
// gives way to the first device listed; a chosen device that is not listed
// now stays the choice, shown as missing, as a MIDI port is. Answers the
// index among ids; -1 when the entry shown is none of them.
int FillDeviceList(host::StandaloneHost& host, HWND dialog, int id,
                   const std::vector<unsigned>& ids, std::string& stored,
                   const std::string& fresh) {
    ResetList(dialog, id);
    for (unsigned device : ids)
        AddToList(dialog, id, host.AudioDeviceName(device));
    int chosen = ChooseDevice(host, ids, stored);
    const bool neverChosen = stored.empty() || stored == fresh;
    if (chosen < 0 && neverChosen && !ids.empty()) {
        chosen = 0;
        stored = host.AudioDeviceName(ids.front());
    }
    if (chosen < 0 && !neverChosen)
        SelectInList(dialog, id, AddToList(dialog, id, MissingEntry(stored)));
    else
        SelectInList(dialog, id, chosen);
    return chosen;
}

// The device of the chosen entry, by its id; nothing without one.
std::optional<unsigned> ChosenId(const std::vector<unsigned>& ids, int chosen) {
    if (chosen < 0 || size_t(chosen) >= ids.size())
        return std::nullopt;
    return ids[size_t(chosen)];
}

// Nothing while the server stalls: the dialog fills once it answers.
std::optional<host::AudioDeviceInfo> Probe(host::StandaloneHost& host, std::optional<unsigned> id) {
    if (!id || !host.Audio() || host.JackStalls())
        return std::nullopt;
    try {
        host::AudioDeviceInfo info = host.Audio()->DeviceInfo(*id);
        if (info.probed)
            return info;
    } catch (const host::JackNoAnswer&) {
        // Said by the host, once, as the stall it is.
    } catch (const std::exception& e) {
        sys::LogError(e.what());
    }
    return std::nullopt;
}

// The first list gets 1 ... channels - 1, the second 1 ... channels.
void FillChannelPair(HWND dialog, int firstId, int secondId, unsigned channels, int first,
                     int second) {
    ResetList(dialog, firstId);
    ResetList(dialog, secondId);
    for (unsigned c = 1; c <= channels; ++c) {
        if (c < channels)
            AddToList(dialog, firstId, std::to_string(c));
        AddToList(dialog, secondId, std::to_string(c));
    }
    SelectInList(dialog, firstId, first - 1);
    SelectInList(dialog, secondId, second - 1);
}

// The input device's rates that the output device also offers; with no
// input device, the output device's own.
std::vector<unsigned> CommonRates(const std::optional<host::AudioDeviceInfo>& input,
                                  const std::optional<host::AudioDeviceInfo>& output,
                                  bool inputListed) {
    if (!output)
        return {};
    if (!inputListed)
        return output->sampleRates;
    if (!input)
        return {};
    std::vector<unsigned> rates;
    for (unsigned rate : input->sampleRates)
        for (unsigned offered : output->sampleRates)
            if (rate == offered) {
                rates.push_back(rate);
                break;
            }
    return rates;
}

void FillRates(host::StandaloneHost& host, HWND dialog, const std::vector<unsigned>& rates) {
    ResetList(dialog, kSampleRateList);
    int selected = -1;
    for (unsigned rate : rates) {
        const int index = AddToList(dialog, kSampleRateList, std::to_string(rate));
        SendMessage(GetDlgItem(dialog, kSampleRateList), CB_SETITEMDATA, WPARAM(index),
                    LPARAM(rate));
        if (int(rate) == host.Settings().sampleRate)
            selected = index;
    }
    // A rate the device does not offer (a JACK server runs at its own) gives
    // way to its first, so what is saved is what the device takes.
    if (selected < 0 && !rates.empty()) {
        selected = 0;
        host.Settings().sampleRate = int(rates.front());
    }
    SelectInList(dialog, kSampleRateList, selected);
}

// The stored port's entry by the host's port matching.
void FillMidiPorts(HWND dialog, int id, host::MidiDirection direction,
                   const std::vector<std::string>& names, const std::string& stored) {
    ResetList(dialog, id);
    AddAllToList(dialog, id, names);
    constexpr size_t kFixedEntries = 2; // "off" and the virtual port
    const std::vector<std::string> live(
        names.size() > kFixedEntries ? names.begin() + kFixedEntries : names.end(), names.end());
    const host::PortMatch match = host::FindMidiPort(direction, stored, live);
    if (match.index >= 0 && match.index < int(names.size())) {
        SelectInList(dialog, id, match.index);
        return;
    }
    // A stored port that is not plugged in stays the choice, shown as missing;
    // the reader's "no input" and "no output" name none.
    if (host::NamesNoPort(stored)) {
        SelectInList(dialog, id, 0);
        return;
    }
    SelectInList(dialog, id, AddToList(dialog, id, MissingEntry(stored)));
}

// Without the MIDI objects (their JACK server does not answer) nothing is
// listed: the stored port stays the choice, shown as the audio lists show a
// device not there.
void FillStoredPort(HWND dialog, int id, const std::string& stored) {
    ResetList(dialog, id);
    SelectInList(dialog, id,
                 AddToList(dialog, id, host::NamesNoPort(stored) ? "off" : MissingEntry(stored)));
}

void FillMidiChannels(HWND dialog, int id, int stored) {
    ResetList(dialog, id);
    AddToList(dialog, id, "all");
    for (int channel = 1; channel <= kMidiChannels; ++channel)
        AddToList(dialog, id, std::to_string(channel));
    SelectInList(dialog, id, stored >= 0 && stored <= kMidiChannels ? stored : -1);
}

} // namespace

std::string MissingEntry(const std::string& stored) {
    return stored + " (not found)";
}

std::string ChosenName(const std::string& entry, const std::string& stored) {
    return entry == MissingEntry(stored) ? stored : entry;
}

void FillDriverList(host::StandaloneHost& host, HWND dialog) {
    const std::vector<std::string> drivers = host.DriverNames();
    ResetList(dialog, kDriverList);
    AddAllToList(dialog, kDriverList, drivers);
    const int driver = host.Settings().driver;
    SelectInList(dialog, kDriverList, driver >= 0 && driver < int(drivers.size()) ? driver : -1);
}

void FillDeviceLists(host::StandaloneHost& host, HWND dialog) {
    // Once, before the lists are read: a server's end empties them.
    host.LeaveGoneServer();
    host::HostSettings& settings = host.Settings();
    const host::HostSettings fresh;
    const int input = FillDeviceList(host, dialog, kInputDeviceList, host.AudioInputIds(),
                                     settings.audioInput, fresh.audioInput);
    const int output = FillDeviceList(host, dialog, kOutputDeviceList, host.AudioOutputIds(),
                                      settings.audioOutput, fresh.audioOutput);
    const auto inputInfo = Probe(host, ChosenId(host.AudioInputIds(), input));
    const auto outputInfo = Probe(host, ChosenId(host.AudioOutputIds(), output));
    ResetList(dialog, kInput1List);
    ResetList(dialog, kInput2List);
    ResetList(dialog, kOutput1List);
    ResetList(dialog, kOutput2List);
    if (inputInfo)
        FillChannelPair(dialog, kInput1List, kInput2List, inputInfo->inputChannels, settings.input1,
                        settings.input2);
    if (outputInfo)
        FillChannelPair(dialog, kOutput1List, kOutput2List, outputInfo->outputChannels,
                        settings.output1, settings.output2);
    FillRates(host, dialog, CommonRates(inputInfo, outputInfo, input >= 0));
}

void FillBufferSizes(host::StandaloneHost& host, HWND dialog) {
    ResetList(dialog, kBufferSizeList);
    // A JACK server's stream runs at the server's period whatever is asked:
    // that is the one size, and what is saved.
    if (const auto period = host.FixedBufferFrames()) {
        host.Settings().bufferFrames = *period;
        SelectInList(dialog, kBufferSizeList,
                     AddToList(dialog, kBufferSizeList, std::to_string(*period)));
        return;
    }
    int selected = -1;
    const std::string stored = std::to_string(host.Settings().bufferFrames);
    for (const char* size : kBufferSizes) {
        const int index = AddToList(dialog, kBufferSizeList, size);
        if (stored == size)
            selected = index;
    }
    SelectInList(dialog, kBufferSizeList, selected);
}

void FillMidiLists(host::StandaloneHost& host, HWND dialog) {
    const host::HostSettings& settings = host.Settings();
    if (host.HasMidiObjects()) {
        FillMidiPorts(dialog, kMidiInputList, host::MidiDirection::Input, host.MidiInputNames(),
                      settings.midiInput);
        FillMidiPorts(dialog, kMidiOutputList, host::MidiDirection::Output, host.MidiOutputNames(),
                      settings.midiOutput);
    } else {
        FillStoredPort(dialog, kMidiInputList, settings.midiInput);
        FillStoredPort(dialog, kMidiOutputList, settings.midiOutput);
    }
    FillMidiChannels(dialog, kMidiInputChannelList, settings.midiInputChannel);
    FillMidiChannels(dialog, kMidiOutputChannelList, settings.midiOutputChannel);
}

void FillConfigButton(HWND dialog) {
    EnableWindow(GetDlgItem(dialog, kConfigButton), FindConfigTool().empty() ? FALSE : TRUE);
}

} // namespace shell

void FillPreferencesDialog(host::StandaloneHost& host, HWND dialog) {
    shell::FillDriverList(host, dialog);
    shell::FillDeviceLists(host, dialog);
    shell::FillBufferSizes(host, dialog);
    shell::FillMidiLists(host, dialog);
    shell::FillConfigButton(dialog);
}
