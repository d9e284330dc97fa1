#pragma once

#include "framework/IStandaloneApp.h"
#include "framework/StandaloneHostLink.h"
#include "framework/host/AudioSystem.h"
#include "framework/host/HeldMessages.h"
#include "framework/host/HostMidiOutput.h"
#include "framework/host/HostSettings.h"
#include "framework/host/JackServer.h"
#include "framework/host/MidiSystem.h"
#include "framework/host/PortMatch.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace host {

class JackSession;

using ProductFactory =
    std::function<std::unique_ptr<vx::IStandaloneApp>(const vx::InstanceInfo& info)>;
// Shows a message to the user: the shell's shows a message box, the default
// prints to standard error.
using MessageFunction = std::function<void(const std::string& text, const std::string& title)>;

struct HostOptions {
    ProductFactory makeProduct;
    MessageFunction showMessage;
    std::vector<MidiApi> midiApiOrder = kDefaultMidiApiOrder;
    std::shared_ptr<IMidiSystem> midi;   // default: the MIDI library
    std::shared_ptr<IAudioSystem> audio; // default: the audio library
    std::shared_ptr<IJackWatch> jack;    // default: a view of the one client below
    // The program's one client of a JACK server; made when a default above
    // needs it.
    std::shared_ptr<JackSession> jackSession;
    // Asks for SayLaterMessages() once the running callback has returned (the
    // shell posts a command to the main window); without it they are said at once.
    std::function<void()> wakeLater;
};

// Turns the plug-in object into an application: owns it, keeps settings.ini,
// opens the stored audio device and MIDI ports and runs both real-time
// callbacks. Everything but the two callbacks runs on the main thread.
class StandaloneHost : public vx::IStandaloneHostLink {
public:
    static constexpr int kSubBlockFrames = 64;
    static constexpr const char* kSoundcardMessage =
        "Please check your soundcard settings in Preferences";
    // A first start's status row on a machine with neither: the editor's job
    // is MIDI, so no box stops it.
    static constexpr const char* kNoAudioNotice = "No sound card and no JACK server: audio is off";
    // The status row's while a stored JACK driver waits for a server.
    static constexpr const char* kNoJackMessage =
        "No JACK server is running: the audio and MIDI start once one does";
    // The status row's while a stalled JACK server holds the stream's opening.
    static constexpr const char* kJackStallMessage =
        "The JACK server does not answer: the audio starts once it does";
    // Said on stderr when the stall's notice goes: the stream can open.
    static constexpr const char* kJackAnswersMessage =
        "The JACK server answers again: the audio starts";
    // Said on stderr when any other notice said there goes as the stream opens.
    static constexpr const char* kAudioStartsMessage = "The audio starts";
    // The audio library's name of its JACK driver.
    static constexpr const char* kJackDriverName = "Jack";

    // The process-wide host; an earlier one is destroyed first.
    static StandaloneHost& Make(HostOptions options);
    static StandaloneHost* Current();
    static void Destroy();

    explicit StandaloneHost(HostOptions options);
    ~StandaloneHost() override;
    StandaloneHost(const StandaloneHost&) = delete;
    StandaloneHost& operator=(const StandaloneHost&) = delete;

    bool StartUp();
    bool LoadSettings();
    void SaveSettings();
    // A start's messages come before the main window: held from here, they
    // are said in boxes over it once it is on the screen, later ones at once.
    void HoldMessagesUntilShown();
    void MainWindowShown();
    // What the port watch found to say: a box from inside its timer would
    // stop the watch until answered.
    void SayLaterMessages();
    // The shell's own word for the user, held like the start's; TellBeside
    // says it in the box of the start's last held message, when one waits.
    void Tell(const std::string& text) { Message(text); }
    void TellBeside(const std::string& text);

    // What a start repeats, made once while it lives: settings.ini's writes
    // are held back and made one at its end (a start changes several keys,
    // each write a locked, synced rewrite of the whole file), and the audio
    // driver's listing stays open for the MIDI ports and the stream opened
    // after it (on JACK each would otherwise map the server's port table
    // afresh once the listing's client has closed).
    class StartBatch {
    public:
        explicit StartBatch(StandaloneHost& host);
        ~StartBatch();
        StartBatch(const StartBatch&) = delete;
        StartBatch& operator=(const StartBatch&) = delete;

    private:
        StandaloneHost& mHost;
    };
    bool CreateAudioInterface();
    void ListAudioDevices();
    bool CreateMidiPorts();
    // The MIDI back ends in the order tried: JACK first while the audio
    // driver is JACK's (its user expects the server's ports), else as set;
    // only those the machine has.
    std::vector<MidiApi> MidiApiOrder() const;
    // After a driver change: the MIDI objects made again, and the stored
    // ports reopened, when the order now puts another back end first.
    bool MatchMidiToDriver();
    void ListMidiPorts();
    bool OpenMidiPortByName(MidiDirection direction, const std::string& name);
    bool RefindMidiPorts() override;
    bool MidiResumed() override { return std::exchange(mMidiResumed, false); }
    uint64_t MidiOutputMark() override;
    bool MidiOutputPassed(uint64_t mark) override;
    bool HasMidiPortsChosen() const override;
    bool MidiPortsJoined() const override;
    vx::SettingsFileUse SettingsFileVerdict() const override { return mSettingsUse; }
    std::string AudioNotice() const override { return mAudioNotice; }
    std::string StallNotice() const override { return mJackStallSaid ? kJackStallMessage : ""; }
    bool ApplyAudioSettings();
    bool OpenAudioStream(int inputId, int outputId, int sampleRate, int bufferFrames);
    void CloseAudioStream();
    bool ShowEditor(void* parentWindow);
    void HideEditor();

    // ---- For the preferences dialog ----
    std::vector<std::string> DriverNames() const;
    const std::string& AudioDeviceName(size_t index) const { return mAudioDeviceNames.at(index); }
    const std::vector<std::string>& AudioDeviceNames() const { return mAudioDeviceNames; }
    const std::vector<unsigned>& AudioInputIds() const { return mAudioInputIds; }
    const std::vector<unsigned>& AudioOutputIds() const { return mAudioOutputIds; }
    const std::vector<std::string>& MidiInputNames() const { return mMidiInputNames; }
    const std::vector<std::string>& MidiOutputNames() const { return mMidiOutputNames; }
    // Null without an audio object; the dialog reads channels and rates here.
    IAudioInterface* Audio() { return mAudio.get(); }
    // The one buffer size a JACK server's stream runs at, its period, once
    // known; nothing on other drivers, whose stream takes the size chosen.
    std::optional<int> FixedBufferFrames() const;
    // Drops the MIDI objects and the stream of a server that went away,
    // calling none of their clients, and empties the device lists; an open
    // port lost is told by the next RefindMidiPorts. The dialog calls it
    // before it reads the lists: a probe opens a client of its own, at which
    // libjack frees a dead server's clients.
    void LeaveGoneServer();
    bool HasMidiObjects() const { return mMidiIn && mMidiOut; }
    // Whether the audio waits for a JACK server that does not answer: the
    // device lists stay empty until it does.
    bool AwaitsJackServer() const {
        return mAudioWaitsForJack && mAudio && mAudio->UsesJackServer();
    }
    // The JACK server stalls: said, and its end not yet. Nothing that waits
    // on it is asked meanwhile.
    bool JackStalls() const { return mJackStallSaid; }
    // What the port watch does while the audio waits: once a server
    // answers, the devices are listed and the stream opens. False while
    // none answers.
    bool TryJackAgain() {
        LeaveGoneServer();
        return !WaitingForJack() || RejoinJack();
    }
    HostSettings& Settings() { return mSettings; }
    HostSettings& SavedSettings() { return mSavedSettings; }
    const HostSettings& OpenedSettings() const { return mOpenedSettings; }
    bool SettingsAudioEqual(const HostSettings& other) const {
        return AudioEqual(mSettings, other);
    }
    bool SettingsMidiEqual(const HostSettings& other) const { return MidiEqual(mSettings, other); }
    // Cancel's way back to savedSettings: the audio as they say and
    // settings.ini left as it is. A stored device not there now stays the
    // choice, as at the start; the system's would take its place for good.
    bool RestoreSavedSettings();
    const std::string& SettingsPath() const { return mSettingsPath; }

    vx::IStandaloneApp& Plugin() { return *mPlugin; }
    void SetMainWindow(HWND window) { mMainWindow = window; }
    uint32_t FramesProcessed() const { return mFramesProcessed.load(); }
    int GrantedBufferFrames() const { return static_cast<int>(mGrantedFrames); }
    double StreamRate() const { return mStreamRate; }

    // ---- vx::IStandaloneHostLink ----
    vx::IMidiOutputPort* MidiOutput() override { return mMidiOut ? &mMidiOutPort : nullptr; }
    std::mutex& MidiOutputMutex() override { return mSendMutex; }
    HWND MainWindow() const override { return mMainWindow; }

    // ---- The real-time callbacks ----
    static int OnAudioBuffer(double* output, double* input, unsigned frames, void* user);
    static void OnMidiInput(std::span<const uint8_t> message, void* user);

private:
    // ---- A JACK server's life ----
    void ForsakeGoneServersMakings();
    // Whether the MIDI objects or the stream wait for a JACK server, and
    // their making anew once one answers; false while none does.
    bool WaitingForJack() const {
        return mMidiWaitsForJack || mAudioWaitsForJack || mAudioWaitsForDevice;
    }
    bool RejoinJack();
    // Whether a JACK server answers its watch now: one found absent (no
    // server takes a client) differs from one there whose answer is not yet
    // come (slow to take the watch's client, or the worker still busy with
    // what it was asked), which is no absence.
    enum class JackReach { Answers, Absent, Busy };
    JackReach ReachJack();
    bool JackAnswers() { return ReachJack() == JackReach::Answers; }
    void SayJackClientName();
    // A stall is said once, when the server's cycles have stood still past
    // kJackStallBound, and its end once they have run normally for
    // kJackStallEndSpan, at the port watch's look or once a call that waits
    // on the server (a client made, a port or the stream opened) goes through.
    bool JackStoodStill();
    bool JackRunsNormally();
    void SayJackStall();
    void JackAnsweredAgain();
    void FollowJackStall();
    // One look's listing of a direction's object, taken at most once.
    using PortListing =
        std::function<const std::optional<std::vector<std::string>>&(MidiDirection)>;
    struct DroppedClients {
        bool input = false;
        bool output = false;
        bool stream = false;
        bool Any() const { return input || output || stream; }
    };
    DroppedClients FindDroppedClients(const PortListing& listing);
    void NoteOwnPortListed(MidiDirection direction);
    bool ReopenDroppedClients(const DroppedClients& dropped);
    // The MIDI objects go; an abandoned one is never called again.
    // How a MIDI object goes: closed; let go with its server; or kept, never
    // called (a client its server dropped, or libjack freed, without a word).
    enum class MidiRelease { Close, WithServer, Keep };
    void ReleaseMidiObjects(MidiRelease input, MidiRelease output);
    // Whether the ports need a look: always on the ALSA sequencer, which
    // tells nothing; on JACK while a stored port is not open, when the
    // server told of a port come or gone, and now and then without news.
    bool ListingDue();
    bool TakeJack();
    // Closes what the last listing kept open, at a StartBatch's end.
    void ReleaseAudioListing();
    // A box; while messages are held, once the main window shows.
    void Message(const std::string& text);
    // A box once the running callback has returned.
    void MessageLater(const std::string& text);
    // Later while a rejoin runs (from the port watch's timer), else now.
    void AudioMessage(const std::string& text);
    // What the audio waits for (a server, a device), on the status row and
    // once on stderr, never in a box; the stream's opening clears it.
    void SetAudioNotice(const std::string& text);
    void ClearAudioNotice();
    // An automatic rejoin, and a start or Cancel on JACK, keep the stored
    // devices: one not listed yet is waited for (a fresh server answers
    // before it lists its own ports).
    bool KeepsStoredDevice(int input, int output, bool needsInput, bool atStart);
    // A first start without a device waits for a JACK server (RejoinJack);
    // true when it does.
    bool AwaitJackAtAFirstStart();
    void ReplaceMidiObjects(std::unique_ptr<IMidiInput> in, std::unique_ptr<IMidiOutput> out);
    // Nothing when the listing fails or stays torn by ports coming and going.
    std::optional<std::vector<std::string>> TryPortNames(IMidiPort& port) const;
    static constexpr int kListingAttempts = 3;
    std::vector<std::string> LivePortNames(IMidiPort& port) const;
    // A direction's choices: "off", its virtual port, then the listed ports.
    void SetListedNames(MidiDirection direction, const std::vector<std::string>& ports);
    static constexpr int kOpenAttempts = 3;
    IMidiPort* Port(MidiDirection direction) const;
    std::string& OpenedPortName(MidiDirection direction);
    bool OpenPort(IMidiPort& port, MidiDirection direction, int index);
    void ClosePort(MidiDirection direction);
    int DefaultDevice(int32_t systemId, const std::vector<unsigned>& ids, bool firstStart) const;
    void SizeStreamBuffers();
    void RunSubBlocksInPlace(double* output, double* input, unsigned frames);
    void RunSubBlocksStaged(double* output, double* input, unsigned frames);
    void ProcessSubBlock(double* const* inputs, double* const* outputs);
    void ApplyFades(double* buffer, int channels, unsigned frames, bool fadeOut) const;

    std::unique_ptr<vx::IStandaloneApp> mPlugin;
    HostOptions mOptions;
    std::unique_ptr<IAudioInterface> mAudio;
    std::unique_ptr<IMidiInput> mMidiIn;
    // An input made before its output, which is still being made on JACK.
    std::unique_ptr<IMidiInput> mMadeInput;
    std::optional<MidiApi> mMadeInputApi;
    std::unique_ptr<IMidiOutput> mMidiOut;
    HostMidiOutput mMidiOutPort;
    std::mutex mSendMutex;
    HWND mMainWindow = nullptr;

    HostSettings mSettings;
    HostSettings mSavedSettings;
    HostSettings mOpenedSettings;
    double mStreamRate = 44100.0;
    std::atomic<uint32_t> mFramesProcessed{0};
    std::atomic<int32_t> mFirstCallbackDone{0};
    unsigned mGrantedFrames = 512;
    int32_t mSubBlockPos = 0;
    std::atomic<bool> mShuttingDown{false};
    std::atomic<bool> mStopRequested{false};
    std::atomic<bool> mFadedOut{false};
    int32_t mSystemInputDevice = -1;
    int32_t mSystemOutputDevice = -1;
    // settings.ini while saves may write it: empty before the start and when
    // the file must be left as it is.
    std::string mSettingsPath;
    // Nothing is read or written before the start has judged the file.
    vx::SettingsFileUse mSettingsUse{false, false};
    int mStartBatches = 0;          // open StartBatch scopes
    bool mSettingsWriteDue = false; // a write held back by one
    bool mSaveFailureSaid = false;
    HeldMessages mHeldMessages;
    std::vector<unsigned> mAudioInputIds;
    std::vector<unsigned> mAudioOutputIds;
    std::vector<std::string> mAudioDeviceNames;
    std::vector<std::string> mAudioListedNames; // by device id, whole, as the driver names them
    std::vector<std::vector<unsigned>> mAudioDeviceRates; // by device id, as listed
    std::vector<std::string> mMidiInputNames;
    std::vector<std::string> mMidiOutputNames;
    // The listed port each direction has open; empty while closed or virtual.
    std::string mOpenedInputPort;
    std::string mOpenedOutputPort;
    // Whether each open direction's own port was listed to the other since it
    // opened (looked at the open and at each look): a back end that never
    // lists it tells nothing by its absence.
    bool mOwnPortSeen[2] = {false, false};
    // A port went away while open: the MIDI objects are made afresh before reopening.
    bool mMidiObjectsStale = false;
    std::optional<MidiApi> mMidiApi; // the back end of the MIDI objects
    std::set<MidiApi> mFailedMidiApis;
    bool mMidiWaitsForJack = false;
    bool mAudioWaitsForJack = false;
    bool mRejoining = false;           // the running ApplyAudioSettings is a rejoin's
    bool mRestoring = false;           // ... or Cancel's, which writes nothing
    bool mAudioWaitsForDevice = false; // the stored device, not listed at a rejoin or the start
    // The last listing got no answer from the JACK server: it lists nothing
    // about any device, and the stream waits as on a server that does not answer.
    bool mAudioUnlisted = false;
    bool mAudioListingUnderWay = false; // ... as its client's open still goes on
    // The start's ApplyAudioSettings ran: later ones are the user's, from Preferences.
    bool mAudioApplied = false;
    bool mAudioVersionSaid = false;
    std::string mAudioNotice;
    bool mNoticeSaid = false; // the notice went to stderr and was not taken back there
    uint64_t mAudioListedNews = 0;
    std::vector<std::string> mLaterMessages;
    bool mPortsLostUntold = false; // a server's end took an open port; RefindMidiPorts tells it
    std::string mJackNameSaid;     // the client's name last said, when not the program's
    bool mJackAbsenceSaid = false;
    bool mJackStallSaid = false;
    bool mMidiResumed = false; // a stall ended since MidiResumed() was last asked
    uint64_t mJackDepartures = 0;
    uint64_t mListedNews = ~uint64_t{0};
    // Looks without news since the last listing. The watch's own client may
    // be dropped with the program's others, and then no news comes: a slow
    // listing still finds them gone, or a pedal's ports come (one look in
    // five, at the editor's look a second).
    int mQuietLooks = 0;
    static constexpr int kQuietLooksPerListing = 5;
    int mInputChannels = 0;
    int mOutputChannels = 0;
    // Sized to the channel counts when a stream opens; the callback only reuses them.
    std::vector<double*> mInputPointers;
    std::vector<double*> mOutputPointers;
    // One 64-frame block per channel for callbacks that are not whole sub-blocks.
    std::vector<double> mStagingIn;
    std::vector<double> mStagingOut;
};

} // namespace host
