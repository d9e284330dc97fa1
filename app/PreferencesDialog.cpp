#include "app/AppShell.h"
#include "app/ComboLists.h"
#include "app/ConfigTool.h"
#include "app/PreferencesSteps.h"
#include "app/ShellIds.h"
#include "winlayer/InputRecords.h"
#include "winlayer/MessageQueue.h"

#include <cstdlib>
#include <utility>

namespace {

using host::MidiDirection;
using host::StandaloneHost;

// While the JACK server does not answer the lists are empty: the dialog says
// why, and looks again now and then; the modal loop holds the editor's own
// port watch, which would otherwise look.
constexpr UINT_PTR kServerTimer = 1;
constexpr UINT kServerLookMs = 500;

// A stalled server is waited for as an absent one: its devices' details
// would hold the dialog, and come once it answers.
bool WaitsForServer(const StandaloneHost& host) {
    return host.AwaitsJackServer() || host.JackStalls();
}

void ShowServerWait(StandaloneHost& host, HWND dialog) {
    const bool waits = WaitsForServer(host);
    ShowWindow(GetDlgItem(dialog, shell::kServerSilentText), waits ? SW_SHOW : SW_HIDE);
    if (waits)
        SetTimer(dialog, kServerTimer, kServerLookMs, nullptr);
    else
        KillTimer(dialog, kServerTimer);
}

void RefillDevices(StandaloneHost& host, HWND dialog) {
    shell::FillDeviceLists(host, dialog);
    ShowServerWait(host, dialog);
}

// The lists as the server answers: what the player sees is what OK keeps.
void LookForServer(StandaloneHost& host, HWND dialog) {
    if (!host.TryJackAgain() || WaitsForServer(host))
        return;
    RefillDevices(host, dialog);
    shell::FillMidiLists(host, dialog);
}

// The MIDI ports are opened again even when their names stayed: a pedal
// restarted under the same names is reached again this way.
void ReopenMidi(StandaloneHost& host) {
    host.OpenMidiPortByName(MidiDirection::Input, host.Settings().midiInput);
    host.OpenMidiPortByName(MidiDirection::Output, host.Settings().midiOutput);
}

// Whether a device list shows its stored device as not found.
bool ShowsMissingDevice(StandaloneHost& host, HWND dialog) {
    const host::HostSettings& settings = host.Settings();
    for (const auto& [id, stored] : {std::pair{shell::kInputDeviceList, &settings.audioInput},
                                     std::pair{shell::kOutputDeviceList, &settings.audioOutput}}) {
        const int index = shell::ListSelection(dialog, id);
        if (index >= 0 && shell::ListText(dialog, id, index) == shell::MissingEntry(*stored))
            return true;
    }
    return false;
}

void Ok(StandaloneHost& host, HWND dialog) {
    // Untouched, a stored device that is not there stays the choice, as at
    // the start: applying would put the system's device, and its rate, in
    // its place. Only the player's choice replaces it.
    const bool keepsMissing =
        host.SettingsAudioEqual(host.SavedSettings()) && ShowsMissingDevice(host, dialog);
    if (host.Settings() != host.OpenedSettings() && !keepsMissing)
        host.ApplyAudioSettings();
    ReopenMidi(host);
    KillTimer(dialog, kServerTimer);
    EndDialog(dialog, shell::kOk);
}

// Back to the settings the dialog opened with, settings.ini untouched. The
// MIDI ports chosen meanwhile were opened at once, so they are reopened by
// the restored names.
void Cancel(StandaloneHost& host, HWND dialog) {
    KillTimer(dialog, kServerTimer);
    EndDialog(dialog, shell::kCancel);
    const bool audioSame = host.SettingsAudioEqual(host.SavedSettings());
    const bool midiSame = host.SettingsMidiEqual(host.SavedSettings());
    if (audioSame && midiSame)
        return;
    host.RestoreSavedSettings();
    if (!midiSame)
        ReopenMidi(host);
}

void ChooseDriver(StandaloneHost& host, HWND dialog, int chosen) {
    host::HostSettings& settings = host.Settings();
    if (chosen < 0 || chosen == settings.driver)
        return;
    settings.driver = chosen;
    host.CreateAudioInterface();
    host.ListAudioDevices();
    if (!host.AudioInputIds().empty())
        settings.audioInput = host.AudioDeviceName(host.AudioInputIds().front());
    if (!host.AudioOutputIds().empty())
        settings.audioOutput = host.AudioDeviceName(host.AudioOutputIds().front());
    settings.output1 = 1;
    settings.output2 = 2;
    // The JACK driver takes JACK's MIDI ports too: the lists show them.
    host.MatchMidiToDriver();
    RefillDevices(host, dialog);
    shell::FillBufferSizes(host, dialog);
}

// A selection change of one list; the selected index and its text.
void Select(StandaloneHost& host, HWND dialog, int id) {
    host::HostSettings& settings = host.Settings();
    const int index = shell::ListSelection(dialog, id);
    if (index < 0)
        return;
    switch (id) {
    case shell::kDriverList:
        ChooseDriver(host, dialog, index);
        break;
    case shell::kInputDeviceList:
        settings.audioInput =
            shell::ChosenName(shell::ListText(dialog, id, index), settings.audioInput);
        settings.input1 = 1;
        settings.input2 = 2;
        RefillDevices(host, dialog);
        break;
    case shell::kOutputDeviceList:
        settings.audioOutput =
            shell::ChosenName(shell::ListText(dialog, id, index), settings.audioOutput);
        settings.output1 = 1;
        settings.output2 = 2;
        RefillDevices(host, dialog);
        break;
    case shell::kBufferSizeList:
        settings.bufferFrames = std::atoi(shell::ListText(dialog, id, index).c_str());
        break;
    case shell::kSampleRateList:
        settings.sampleRate =
            int(SendMessage(GetDlgItem(dialog, id), CB_GETITEMDATA, WPARAM(index), 0));
        break;
    case shell::kInput1List:
        settings.input1 = index + 1;
        settings.input2 = index + 2;
        shell::SelectInList(dialog, shell::kInput2List, settings.input2 - 1);
        break;
    case shell::kOutput1List:
        settings.output1 = index + 1;
        settings.output2 = index + 2;
        shell::SelectInList(dialog, shell::kOutput2List, settings.output2 - 1);
        break;
    case shell::kMidiInputList:
        settings.midiInput =
            shell::ChosenName(shell::ListText(dialog, id, index), settings.midiInput);
        host.OpenMidiPortByName(MidiDirection::Input, settings.midiInput);
        break;
    case shell::kMidiOutputList:
        settings.midiOutput =
            shell::ChosenName(shell::ListText(dialog, id, index), settings.midiOutput);
        host.OpenMidiPortByName(MidiDirection::Output, settings.midiOutput);
        break;
    case shell::kMidiInputChannelList:
        settings.midiInputChannel = index;
        break;
    case shell::kMidiOutputChannelList:
        settings.midiOutputChannel = index;
        break;
    default:
        break;
    }
}

void Command(StandaloneHost& host, HWND dialog, int id, int code) {
    switch (id) {
    case shell::kOk:
        Ok(host, dialog);
        return;
    case shell::kCancel:
        Cancel(host, dialog);
        return;
    case shell::kApply:
        host.ApplyAudioSettings();
        ReopenMidi(host);
        return;
    // The second channel always follows the first.
    case shell::kInput2List:
        shell::SelectInList(dialog, id, host.Settings().input2 - 1);
        return;
    case shell::kOutput2List:
        shell::SelectInList(dialog, id, host.Settings().output2 - 1);
        return;
    case shell::kConfigButton:
        if (code == BN_CLICKED)
            shell::StartConfigTool();
        return;
    default:
        if (code == CBN_SELCHANGE)
            Select(host, dialog, id);
        return;
    }
}

} // namespace

INT_PTR PreferencesDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    StandaloneHost* host = StandaloneHost::Current();
    switch (message) {
    case WM_INITDIALOG:
        if (host) {
            // Ports plugged in since start-up are offered too.
            host->ListMidiPorts();
            FillPreferencesDialog(*host, dialog);
            host->SavedSettings() = host->Settings();
            ShowServerWait(*host, dialog);
        }
        return 1;
    case winlayer::WM_TIMER:
        if (host && wParam == kServerTimer)
            LookForServer(*host, dialog);
        return 1;
    case WM_COMMAND: {
        const int id = int(wParam & 0xFFFF);
        if (host)
            Command(*host, dialog, id, int((wParam >> 16) & 0xFFFF));
        else if (id == shell::kOk || id == shell::kCancel)
            EndDialog(dialog, id);
        return 1;
    }
    default:
        return 0;
    }
}
