#include "framework/host/StandaloneHost.h"

#include "framework/host/JackSession.h"

#include "framework/host/AlsaMessages.h"
#include "framework/host/JackMessages.h"
#include "framework/host/JackWorker.h"
#include "framework/host/SettingsFileCheck.h"
#include "platform/sys/Folders.h"
#include "platform/sys/Log.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

namespace host {

namespace {

std::unique_ptr<StandaloneHost>& TheHost() {
    static std::unique_ptr<StandaloneHost> host;
    return host;
}

void PrintMessage(const std::string& text, const std::string& title) {
    std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
}

} // namespace

StandaloneHost& StandaloneHost::Make(HostOptions options) {
    TheHost().reset();
    TheHost() = std::make_unique<StandaloneHost>(std::move(options));
    return *TheHost();
}

StandaloneHost* StandaloneHost::Current() {
    return TheHost().get();
}

void StandaloneHost::Destroy() {
    TheHost().reset();
}

StandaloneHost::StandaloneHost(HostOptions options)
    : mPlugin(options.makeProduct(vx::InstanceInfo{this})), mOptions(std::move(options)) {
    RouteAlsaMessages();
    if (!mOptions.showMessage)
        mOptions.showMessage = PrintMessage;
    // The program's one client of a JACK server, of which the libraries'
    // JACK objects and the watch are views.
    if (!mOptions.jackSession)
        mOptions.jackSession = std::make_shared<JackSession>(kProgramClientName);
    if (!mOptions.midi)
        mOptions.midi = MakeRtMidiSystem(mOptions.jackSession);
    if (!mOptions.audio)
        mOptions.audio = MakeRtAudioSystem(mOptions.jackSession);
    if (!mOptions.jack)
        mOptions.jack = MakeJackWatch(mOptions.jackSession);
    JackWorker::SetPatience(kJackPatienceAtStart);
}

// Nothing may reach the plug-in object once it is gone: the stream is closed
// and the MIDI objects, whose destructors end the library's threads, are
// deleted first.
StandaloneHost::~StandaloneHost() {
    mShuttingDown = true;
    // The ports go with the client's close, never before (see Ending).
    if (mOptions.jackSession)
        mOptions.jackSession->Ending();
    LeaveGoneServer();
    CloseAudioStream();
    if (mMidiIn) {
        try {
            mMidiIn->CancelCallback();
        } catch (const std::exception& e) {
            sys::LogError(e.what());
        }
    }
    ClosePort(MidiDirection::Output);
    ClosePort(MidiDirection::Input);
    std::unique_ptr<IMidiOutput> output;
    {
        std::lock_guard lock(mSendMutex);
        mMidiOutPort.Attach(nullptr);
        output = std::move(mMidiOut);
    }
    output.reset(); // outside the send lock (see ClosePort)
    mMidiIn.reset();
    mAudio.reset();
    // The client, and with it every callback, ends before what they reach.
    if (mOptions.jackSession)
        mOptions.jackSession->End();
    mOptions = {};
    mPlugin.reset();
    JackWorker::Settle(kJackPatienceAtStart);
    // What libjack said of the client's end.
    WriteJackLines();
}

bool StandaloneHost::StartUp() {
    mPlugin->DetectHost("standalone", 0);
    if (!LoadSettings())
        return false;
    CreateAudioInterface();
    ListAudioDevices();
    CreateMidiPorts();
    // Each opening lists its direction (the choices shown come from there).
    OpenMidiPortByName(MidiDirection::Input, mSettings.midiInput);
    OpenMidiPortByName(MidiDirection::Output, mSettings.midiOutput);
    mPlugin->NotifyAllParamsChanged(0);
    mPlugin->OnActivate(true);
    return true;
}

bool StandaloneHost::LoadSettings() {
    sys::FolderError error;
    const std::string path = sys::SettingsFilePath(&error);
    // A folder that cannot be made holds no file to read or write: the
    // start runs on the defaults, as for a settings file it may not use.
    const SettingsFileCheck check =
        error.path.empty()
            ? CheckSettingsFile(path)
            : SettingsFileCheck{false, false, SettingsFolderFailure(error.path, error.code)};
    if (!check.problem.empty()) {
        sys::LogError(check.problem);
        Message(check.problem);
    }
    mSettingsUse = {check.read, check.writable};
    if (check.read)
        mSettings = ReadHostSettings(path);
    // A file that must not be written is left as it is: no path, no save.
    if (!check.writable)
        return true;
    mSettingsPath = path;
    SaveSettings();
    return true;
}

void StandaloneHost::SaveSettings() {
    if (mSettingsPath.empty() || mRestoring)
        return;
    if (mStartBatches > 0) {
        mSettingsWriteDue = true;
        return;
    }
    if (WriteHostSettings(mSettingsPath, mSettings))
        return;
    const int error = errno;
    sys::LogError("cannot write " + mSettingsPath + ": " + std::strerror(error));
    // Said once: every later change would fail the same way.
    if (!std::exchange(mSaveFailureSaid, true))
        Message(SettingsSaveFailure(mSettingsPath, error));
}

void StandaloneHost::HoldMessagesUntilShown() {
    mHeldMessages.Hold();
}

void StandaloneHost::MainWindowShown() {
    // From here a wait on the JACK server would freeze the window.
    JackWorker::SetPatience(kJackPatienceWithWindow);
    mHeldMessages.Release([this](const std::string& said) { mOptions.showMessage(said, "Error"); });
}

StandaloneHost::StartBatch::StartBatch(StandaloneHost& host) : mHost(host) {
    ++mHost.mStartBatches;
}

StandaloneHost::StartBatch::~StartBatch() {
    if (--mHost.mStartBatches > 0)
        return;
    mHost.ReleaseAudioListing();
    if (mHost.mSettingsWriteDue) {
        mHost.mSettingsWriteDue = false;
        mHost.SaveSettings();
    }
}

bool StandaloneHost::ShowEditor(void* parentWindow) {
    return mPlugin->OpenEditor(parentWindow) != nullptr;
}

// The editor's goodbye goes ahead of what the pedal was still to be asked
// (a sync's requests waiting for a slow graph's next cycle): nothing of the
// editor's is asked once it has gone.
void StandaloneHost::HideEditor() {
    {
        const std::lock_guard lock(mSendMutex);
        if (mMidiOut)
            mMidiOut->LetWaitingGo();
    }
    mPlugin->CloseEditor();
}

void StandaloneHost::MessageLater(const std::string& text) {
    if (!mOptions.wakeLater) {
        Message(text);
        return;
    }
    mLaterMessages.push_back(text);
    mOptions.wakeLater();
}

void StandaloneHost::SayLaterMessages() {
    // Taken first: a box's own loop runs the port watch, which may add more.
    for (const std::string& text : std::exchange(mLaterMessages, {}))
        Message(text);
}

void StandaloneHost::Message(const std::string& text) {
    mHeldMessages.Tell(text,
                       [this](const std::string& said) { mOptions.showMessage(said, "Error"); });
}

void StandaloneHost::TellBeside(const std::string& text) {
    mHeldMessages.TellBeside(
        text, [this](const std::string& said) { mOptions.showMessage(said, "Error"); });
}

} // namespace host
