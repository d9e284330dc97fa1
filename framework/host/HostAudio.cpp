#include "framework/host/JackWorker.h"
#include "framework/host/StandaloneHost.h"
#include "platform/sys/Log.h"

#include "winlayer/WinBasics.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <utility>

namespace host {

namespace {

void PrintError(const std::exception& e) {
    sys::LogError(e.what());
}

// "Card: Device" lists as "Device": the part after the last ": ".
std::string ShortDeviceName(const std::string& name) {
    const size_t pair = name.rfind(": ");
    return pair == std::string::npos ? name : name.substr(pair + 2);
}

int FindName(const std::vector<std::string>& names, const std::string& name) {
    const auto it = std::find(names.begin(), names.end(), name);
    return it == names.end() ? -1 : static_cast<int>(it - names.begin());
}

// A dead device never fades: the wait ends after four periods, at least 200 ms.
std::chrono::milliseconds FadeWaitLimit(unsigned frames, double rate) {
    const auto periods =
        std::chrono::milliseconds(rate > 0 ? static_cast<long long>(4000.0 * frames / rate) : 0);
    return std::max(std::chrono::milliseconds(200), periods);
}

} // namespace

// The driver's default device of a direction; on a first start, when the
// driver flags none, its first device of that direction. -1 for none; never
// an id past this listing.
int StandaloneHost::DefaultDevice(int32_t systemId, const std::vector<unsigned>& ids,
                                  bool firstStart) const {
    const auto listed = [&](long long id) {
        return id >= 0 && id < static_cast<long long>(mAudioDeviceNames.size());
    };
    if (listed(systemId) && std::find(ids.begin(), ids.end(), unsigned(systemId)) != ids.end())
        return systemId;
    if (firstStart)
        for (const unsigned id : ids)
            if (listed(id))
                return static_cast<int>(id);
    return -1;
}

std::vector<std::string> StandaloneHost::DriverNames() const {
    try {
        return mOptions.audio->DriverNames();
    } catch (const std::exception& e) {
        PrintError(e);
        return {};
    }
}

bool StandaloneHost::CreateAudioInterface() {
    CloseAudioStream();
    mAudio.reset();
    try {
        mAudio = mOptions.audio->Create(mSettings.driver);
    } catch (const std::exception& e) {
        PrintError(e);
    }
    return mAudio != nullptr;
}

// Every listing starts afresh: ids of an earlier listing, the defaults
// among them, may name devices that are gone.
void StandaloneHost::ListAudioDevices() {
    LeaveGoneServer();
    mAudioInputIds.clear();
    mAudioOutputIds.clear();
    mAudioDeviceNames.clear();
    mAudioListedNames.clear();
    mAudioDeviceRates.clear();
    mSystemInputDevice = -1;
    mSystemOutputDevice = -1;
    mAudioUnlisted = false;
    mAudioListingUnderWay = false;
    if (!mAudio)
        return;
    try {
        mAudio->KeepListingOpen(mStartBatches > 0);
        // Said once, in the log: stdout is not the program's, and every
        // server's return lists again.
        if (!std::exchange(mAudioVersionSaid, true))
            sys::LogError("RtAudio Version " + mAudio->Version());
        mAudio->ListDevices([this](unsigned id, const AudioDeviceInfo& info) {
            const std::string name = ShortDeviceName(info.name);
            mAudioDeviceNames.push_back(name);
            mAudioListedNames.push_back(info.name);
            mAudioDeviceRates.push_back(info.sampleRates);
            if (!info.probed || name == "Generic Low Latency ASIO Driver") {
                std::printf("%s: Probe Status = Unsuccessful\n", name.c_str());
                return;
            }
            if (info.inputChannels > 0)
                mAudioInputIds.push_back(id);
            if (info.outputChannels > 0)
                mAudioOutputIds.push_back(id);
            if (info.isDefaultInput)
                mSystemInputDevice = static_cast<int32_t>(id);
            if (info.isDefaultOutput)
                mSystemOutputDevice = static_cast<int32_t>(id);
        });
    } catch (const JackStillWorking&) {
        // A slow server: said only once it stands still (ApplyAudioSettings).
        mAudioUnlisted = true;
        mAudioListingUnderWay = true;
    } catch (const JackNoAnswer&) {
        // Said once the stream waits on it (ApplyAudioSettings).
        mAudioUnlisted = true;
    } catch (const std::exception& e) {
        PrintError(e);
    }
}

void StandaloneHost::ReleaseAudioListing() {
    if (!mAudio)
        return;
    try {
        mAudio->KeepListingOpen(false);
    } catch (const std::exception& e) {
        PrintError(e);
    }
}

bool StandaloneHost::ApplyAudioSettings() {
    const bool atStart = !std::exchange(mAudioApplied, true);
    LeaveGoneServer();
    const JackReach reach = mAudio && mAudio->UsesJackServer() ? ReachJack() : JackReach::Answers;
    if (reach != JackReach::Answers) {
        // The stream opens once a server answers (RejoinJack). Only a server
        // found absent is said to be; work under way on one says nothing.
        mAudioWaitsForJack = true;
        if (mJackStallSaid)
            SetAudioNotice(kJackStallMessage);
        else if (reach == JackReach::Absent)
            SetAudioNotice(kNoJackMessage);
        return false;
    }
    if (mAudioUnlisted) {
        // The server answers its watch but gave no listing (it is starting,
        // or slow): no device is judged absent on that; the next look lists
        // again.
        SayJackStall();
        mAudioWaitsForJack = true;
        if (mJackStallSaid || !mAudioListingUnderWay)
            SetAudioNotice(kJackStallMessage);
        return false;
    }
    const bool needsInput = mPlugin->ChannelCount(vx::BusDirection::Input) > 0;
    int input = FindName(mAudioDeviceNames, mSettings.audioInput);
    int output = FindName(mAudioDeviceNames, mSettings.audioOutput);
    bool messageDue = false;
    bool saveDue = false;
    // The names a fresh settings file holds, which no Linux driver lists.
    const HostSettings fresh;
    const bool firstStart =
        mSettings.audioInput == fresh.audioInput && mSettings.audioOutput == fresh.audioOutput;
    if (mAudio && AudioEqual(mSettings, fresh) && mAudioOutputIds.empty() && TakeJack())
        return ApplyAudioSettings();
    if (KeepsStoredDevice(input, output, needsInput, atStart))
        return false;
    const bool awaitingJack = AwaitJackAtAFirstStart();
    // A stored device that is gone gives way to the system's default, which is kept.
    const auto replaceMissing = [&](int& id, int32_t systemId, const std::vector<unsigned>& ids,
                                    std::string& stored) {
        if (id >= 0)
            return;
        const int fallback = DefaultDevice(systemId, ids, firstStart);
        if (fallback < 0) {
            messageDue = true;
            return;
        }
        id = fallback;
        stored = mAudioDeviceNames[static_cast<size_t>(id)];
        saveDue = true;
    };
    if (needsInput)
        replaceMissing(input, mSystemInputDevice, mAudioInputIds, mSettings.audioInput);
    replaceMissing(output, mSystemOutputDevice, mAudioOutputIds, mSettings.audioOutput);
    // A first start that opens a stream keeps no input name the driver
    // lacks, needed or not: the driver's own, or none.
    if (!needsInput && firstStart && input < 0 && output >= 0) {
        const int own = DefaultDevice(mSystemInputDevice, mAudioInputIds, firstStart);
        mSettings.audioInput = own < 0 ? "" : mAudioDeviceNames[static_cast<size_t>(own)];
        saveDue = true;
    }
    // A JACK server runs at one rate and one period, its own: they are the stream's.
    if (output >= 0 && mAudio->UsesJackServer()) {
        const std::vector<unsigned>& rates = mAudioDeviceRates[static_cast<size_t>(output)];
        if (!rates.empty() && static_cast<int32_t>(rates.front()) != mSettings.sampleRate) {
            mSettings.sampleRate = static_cast<int32_t>(rates.front());
            saveDue = true;
        }
        if (const auto period = FixedBufferFrames(); period && *period != mSettings.bufferFrames) {
            mSettings.bufferFrames = *period;
            saveDue = true;
        }
    }
    if (saveDue)
        SaveSettings();
    if (messageDue && awaitingJack && output < 0) {
        // Only a server found absent is said to be: one there but slow to
        // take the program's client (stopped, or starting) is waited for
        // without a word until its cycles are seen to stand still.
        if (mJackStallSaid)
            SetAudioNotice(kJackStallMessage);
        else if (!mOptions.jack->ServerSlow())
            SetAudioNotice(kNoAudioNotice);
    } else if (messageDue) {
        AudioMessage(kSoundcardMessage);
    }
    if (output < 0 || (needsInput && input < 0))
        return false;
    if (!OpenAudioStream(input, output, mSettings.sampleRate, mSettings.bufferFrames))
        return false;
    // The open tells a server's period before its first cycle does.
    if (mAudio->UsesJackServer() && GrantedBufferFrames() != mSettings.bufferFrames) {
        mSettings.bufferFrames = mOpenedSettings.bufferFrames = GrantedBufferFrames();
        SaveSettings();
    }
    return true;
}

std::optional<int> StandaloneHost::FixedBufferFrames() const {
    if (!mAudio || !mAudio->UsesJackServer())
        return std::nullopt;
    if (const unsigned period = mAudio->ServerPeriod())
        return static_cast<int>(period);
    return std::nullopt;
}

// A machine with no sound card of its own may still have a JACK server: a
// first start takes it (at its rate, as every JACK stream) rather than nothing.
bool StandaloneHost::TakeJack() {
    const std::vector<std::string> drivers = DriverNames();
    const auto jack = std::find(drivers.begin(), drivers.end(), kJackDriverName);
    if (jack == drivers.end() || mSettings.driver == jack - drivers.begin() ||
        !mOptions.jack->Answers())
        return false;
    const int32_t before = mSettings.driver;
    mSettings.driver = static_cast<int32_t>(jack - drivers.begin());
    CreateAudioInterface();
    ListAudioDevices();
    // A server that answers but gives no listing yet is starting: it is
    // kept and waited for, not judged to have no device. It is stored once
    // it lists: one that never does leaves the file a first start's.
    if (mAudioOutputIds.empty() && !mAudioUnlisted) {
        mSettings.driver = before;
        CreateAudioInterface();
        ListAudioDevices();
        return false;
    }
    if (!mAudioUnlisted)
        SaveSettings();
    return true;
}

void StandaloneHost::SetAudioNotice(const std::string& text) {
    if (std::exchange(mAudioNotice, text) == text)
        return;
    // The stall's own line said that one.
    mNoticeSaid = text != kJackStallMessage || !mJackStallSaid;
    if (mNoticeSaid)
        sys::LogError(text);
}

// A notice said on stderr is taken back there by one line once the audio runs.
void StandaloneHost::ClearAudioNotice() {
    const std::string notice = std::exchange(mAudioNotice, "");
    if (std::exchange(mNoticeSaid, false))
        sys::LogError(notice == kJackStallMessage ? kJackAnswersMessage : kAudioStartsMessage);
}

void StandaloneHost::AudioMessage(const std::string& text) {
    if (mRejoining)
        MessageLater(text);
    else
        Message(text);
}

bool StandaloneHost::RestoreSavedSettings() {
    const bool outer = std::exchange(mRestoring, true);
    mSettings = mSavedSettings;
    CreateAudioInterface();
    ListAudioDevices();
    const bool opened = ApplyAudioSettings();
    mRestoring = outer;
    return opened;
}

// A first start that finds no sound card and no JACK server takes a server
// that answers later, as it would have taken one there at the start.
bool StandaloneHost::AwaitJackAtAFirstStart() {
    if (!mAudio || !AudioEqual(mSettings, HostSettings{}) || !mAudioOutputIds.empty() ||
        mAudio->UsesJackServer() || mOptions.jack->Answers())
        return false;
    const std::vector<std::string> drivers = DriverNames();
    if (std::find(drivers.begin(), drivers.end(), kJackDriverName) == drivers.end())
        return false;
    mAudioWaitsForJack = true;
    return true;
}

void StandaloneHost::SizeStreamBuffers() {
    mInputChannels = mPlugin->ChannelCount(vx::BusDirection::Input);
    mOutputChannels = mPlugin->ChannelCount(vx::BusDirection::Output);
    mInputPointers.assign(static_cast<size_t>(mInputChannels), nullptr);
    mOutputPointers.assign(static_cast<size_t>(mOutputChannels), nullptr);
    mStagingIn.assign(static_cast<size_t>(mInputChannels * kSubBlockFrames), 0.0);
    mStagingOut.assign(static_cast<size_t>(mOutputChannels * kSubBlockFrames), 0.0);
}

bool StandaloneHost::OpenAudioStream(int inputId, int outputId, int sampleRate, int bufferFrames) {
    CloseAudioStream();
    if (!mAudio || outputId < 0 || sampleRate <= 0 || bufferFrames <= 0)
        return false;
    SizeStreamBuffers();
    // The driver is told each device's name too: its own listing may have
    // been made anew since this one (a probe in Preferences lists again),
    // and an id read there could name another device, or none.
    const auto listedName = [this](int id) {
        return id >= 0 && static_cast<size_t>(id) < mAudioListedNames.size()
                   ? mAudioListedNames[static_cast<size_t>(id)]
                   : std::string();
    };
    const AudioStreamSide output{static_cast<unsigned>(outputId),
                                 static_cast<unsigned>(mOutputChannels), 0, listedName(outputId)};
    const AudioStreamSide input{static_cast<unsigned>(std::max(inputId, 0)),
                                static_cast<unsigned>(mInputChannels), 0, listedName(inputId)};
    mGrantedFrames = static_cast<unsigned>(bufferFrames);
    mFirstCallbackDone = 0;
    mSubBlockPos = 0;
    mFramesProcessed = 0;
    mStreamRate = sampleRate;
    mStopRequested = false;
    mFadedOut = false;
    mPlugin->SetBlockFrames(kSubBlockFrames);
    mPlugin->SetSampleRate(mStreamRate);
    mPlugin->OnProcessingReset();
    try {
        mAudio->OpenStream(output, mInputChannels > 0 ? &input : nullptr,
                           static_cast<unsigned>(sampleRate), mGrantedFrames,
                           &StandaloneHost::OnAudioBuffer, this);
        mAudio->StartStream();
    } catch (const JackNoAnswer&) {
        // No error of the user's: the open goes on, and the stream starts
        // once it ended. Only a server that stands still is said not to answer.
        SayJackStall();
        CloseAudioStream();
        mAudioWaitsForJack = true;
        if (mJackStallSaid)
            SetAudioNotice(kJackStallMessage);
        return false;
    } catch (const std::exception& e) {
        PrintError(e);
        CloseAudioStream();
        AudioMessage(std::string("The audio stream could not be opened: ") + e.what());
        return false;
    }
    mOpenedSettings = mSettings;
    ClearAudioNotice();
    if (mAudio->UsesJackServer())
        JackAnsweredAgain();
    return true;
}

void StandaloneHost::CloseAudioStream() {
    LeaveGoneServer();
    if (!mAudio)
        return;
    try {
        if (!mAudio->IsStreamOpen())
            return;
        if (mAudio->IsStreamRunning()) {
            mStopRequested = true;
            const auto limit =
                std::chrono::steady_clock::now() + FadeWaitLimit(mGrantedFrames, mStreamRate);
            while (!mFadedOut && std::chrono::steady_clock::now() < limit)
                Sleep(10);
            if (mFadedOut)
                mAudio->StopStream();
            else
                mAudio->AbortStream();
        }
    } catch (const std::exception& e) {
        PrintError(e);
    }
    try {
        mAudio->CloseStream();
    } catch (const std::exception& e) {
        PrintError(e);
    }
}

} // namespace host
