/*
 * Test fixtures for the standalone host. HostProduct fills every output with 1.0 and records the
 * SysEx it receives and the thread each ran on. HostTest points XDG_CONFIG_HOME at a fresh
 * temporary folder and builds a StandaloneHost on fake MIDI, audio and JACK systems whose state
 * the test holds and can change. The destructor restores the environment and deletes the folder.
 */
#include "tests/framework/host/HostFixtures.h"

#include "framework/Timer.h"
#include "tests/framework/PluginFixtures.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace host::test {

namespace fs = std::filesystem;

namespace {

class StubTimer : public vx::Timer {
public:
    // Stop does nothing: the stub exists only so Tick can hand OnUITimer a timer.
    void Stop() override {}
};

vx::PluginConfig ConfigWith(const char* channelIO) {
    vx::PluginConfig config = vx::test::ProductConfig();
    config.channelIOText = channelIO;
    return config;
}

} // namespace

HostProduct::HostProduct(const vx::InstanceInfo& info, const char* channelIO)
    : IStandaloneApp(info, ConfigWith(channelIO)) {}

void HostProduct::ProcessAudioBlock(double**, double** outputs, int frames) {
    // A block of any size other than 64 frames is counted, and its outputs are still filled.
    if (frames != 64)
        ++wrongBlockFrames;
    for (int c = 0; c < ChannelCount(vx::BusDirection::Output); ++c)
        for (int i = 0; i < frames; ++i)
            outputs[c][i] = 1.0;
    ++blocks;
}

void HostProduct::ProcessSysEx(const vx::ISysEx& view) {
    sysex.emplace_back(view.data, view.data + view.size);
    sysexThreads.push_back(std::this_thread::get_id());
}

void HostProduct::Tick() {
    StubTimer timer;
    OnUITimer(timer);
}

AudioDeviceInfo Device(const std::string& name, unsigned in, unsigned out, bool defaultIn,
                       bool defaultOut) {
    AudioDeviceInfo info;
    info.probed = true;
    info.name = name;
    info.inputChannels = in;
    info.outputChannels = out;
    info.isDefaultInput = defaultIn;
    info.isDefaultOutput = defaultOut;
    info.sampleRates = {44100, 48000};
    return info;
}

HostTest::HostTest() {
    std::string pattern = (fs::temp_directory_path() / "omnar-host-XXXXXX").string();
    // mkdtemp replaces the trailing XXXXXX in the buffer, so pattern then holds the folder's name;
    // on failure the test is marked failed but goes on.
    if (!mkdtemp(pattern.data()))
        ADD_FAILURE() << "no temporary folder";
    mConfigHome = pattern;
    if (const char* old = std::getenv("XDG_CONFIG_HOME")) {
        mHadConfigHome = true;
        mOldConfigHome = old;
    }
    setenv("XDG_CONFIG_HOME", mConfigHome.c_str(), 1);
    mAudio->devices = {Device("Speakers", 0, 2, false, true)};
}

HostTest::~HostTest() {
    // The host ends first, while XDG_CONFIG_HOME still points at the temporary folder.
    mHost.reset();
    if (mHadConfigHome)
        setenv("XDG_CONFIG_HOME", mOldConfigHome.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
    std::error_code ignored;
    // Owner permissions are restored so remove_all can enter the folder even if a test locked it;
    // errors are ignored.
    fs::permissions(mConfigHome + "/OmnarControl", fs::perms::owner_all, ignored);
    fs::remove_all(mConfigHome, ignored);
}

StandaloneHost& HostTest::MakeHost(const char* channelIO) {
    HostOptions options;
    // channelIO is captured as a pointer, so its text must outlive the host.
    options.makeProduct = [channelIO](const vx::InstanceInfo& info) {
        return std::make_unique<HostProduct>(info, channelIO);
    };
    options.showMessage = [this](const std::string& text, const std::string& title) {
        mMessages.push_back(title + ": " + text);
    };
    options.wakeLater = [this] { ++mWakes; };
    options.midiApiOrder = mApiOrder;
    auto midi = std::make_shared<FakeMidiSystem>(mMidi);
    // The host owns the system, so this pointer is valid only while mHost lives.
    mMidiSystem = midi.get();
    options.midi = midi;
    options.audio = std::make_shared<FakeAudioSystem>(mAudio);
    options.jack = std::make_shared<FakeJackWatch>(mJack);
    mHost = std::make_unique<StandaloneHost>(std::move(options));
    return *mHost;
}

std::string HostTest::SettingsText() const {
    std::stringstream text;
    // A missing file reads as an empty string.
    text << std::ifstream(SettingsPath()).rdbuf();
    return text.str();
}

void HostTest::WriteSettings(const std::string& text) const {
    fs::create_directories(fs::path(SettingsPath()).parent_path());
    std::ofstream(SettingsPath()) << text;
}

} // namespace host::test
