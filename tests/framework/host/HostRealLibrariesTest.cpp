// The host on the real MIDI and audio libraries with no JACK server to reach:
// every failure is caught, and the driver list is the one users are offered.
#include "framework/host/JackWorker.h"
#include "tests/framework/host/HostFixtures.h"

#include <jack/jack.h>
#include <unistd.h>

#include <algorithm>
#include <utility>

using namespace host;
using namespace host::test;

class HostRealLibrariesTest : public HostTest {
protected:
    HostRealLibrariesTest() {
        // A server name nobody runs, and no server started on demand.
        const std::string server = "omnar-none-" + std::to_string(getpid());
        setenv("JACK_DEFAULT_SERVER", server.c_str(), 1);
        setenv("JACK_NO_START_SERVER", "1", 1);
    }
};

TEST_F(HostRealLibrariesTest, StartsAndAppliesWithoutThrowing) {
    for (int driver = 0; driver < 4; ++driver) {
        WriteSettings("[audio]\ndriver=" + std::to_string(driver) +
                      "\n[midi]\nindev=virtual input\noutdev=Nowhere 20:0\n");
        HostOptions options;
        options.makeProduct = [](const vx::InstanceInfo& info) {
            return std::make_unique<HostProduct>(info);
        };
        options.showMessage = [this](const std::string& text, const std::string&) {
            mMessages.push_back(text);
        };
        mHost = std::make_unique<StandaloneHost>(std::move(options));
        ASSERT_TRUE(mHost->StartUp()) << driver;
        EXPECT_EQ(mHost->DriverNames(), (std::vector<std::string>{"ALSA", "Pulse", "Jack"}));
        EXPECT_EQ(mHost->Audio() != nullptr, driver < 3) << driver;
        // Whatever devices this machine has, the answer is a stream or the message.
        mMessages.clear();
        const bool opened = mHost->ApplyAudioSettings();
        EXPECT_TRUE(opened || mMessages.size() <= 1u) << driver;
        if (mHost->HasMidiObjects()) {
            EXPECT_EQ(mHost->Settings().midiOutput, "Nowhere 20:0")
                << "a port not listed stays chosen";
        }
        mHost.reset();
    }
}

// The ALSA library's own lines at each probe of a machine without a sound
// card ("cannot find card '0'", "Invalid CTL default") are not the user's
// business: a start and an apply on the ALSA driver say none of them.
TEST_F(HostRealLibrariesTest, TheAlsaLibrarySaysNothingOfCardsItDoesNotFind) {
    WriteSettings("[audio]\ndriver=0\n[midi]\nindev=virtual input\noutdev=off\n");
    HostOptions options;
    options.makeProduct = [](const vx::InstanceInfo& info) {
        return std::make_unique<HostProduct>(info);
    };
    options.showMessage = [](const std::string&, const std::string&) {};
    ::testing::internal::CaptureStderr();
    mHost = std::make_unique<StandaloneHost>(std::move(options));
    const bool started = mHost->StartUp();
    mHost->ApplyAudioSettings();
    mHost.reset();
    const std::string said = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(started);
    EXPECT_EQ(said.find("ALSA lib"), std::string::npos) << said;
}

// libjack's own words reach stderr however often the audio library's JACK
// driver, which silences them at each making, has been made (at each
// server's return, each driver change in Preferences).
TEST_F(HostRealLibrariesTest, LibjackSpeaksAfterEachMakingOfTheJackDriver) {
    const auto system = MakeRtAudioSystem();
    const auto names = system->DriverNames();
    const auto jack = std::find(names.begin(), names.end(), StandaloneHost::kJackDriverName);
    ASSERT_NE(jack, names.end());
    for (int made = 1; made <= 3; ++made) {
        const auto audio = system->Create(int(jack - names.begin()));
        ASSERT_NE(audio, nullptr);
        ::testing::internal::CaptureStderr();
        jack_client_t* client = jack_client_open("omnar-probe", JackNoStartServer, nullptr);
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(client, nullptr) << "a server answers where none runs";
        EXPECT_FALSE(said.empty()) << "libjack silent after making the driver " << made << " times";
    }
}

// No server answers the JACK driver's listing: it says so, rather than
// listing no device, which would tell the host a stored device is gone.
TEST_F(HostRealLibrariesTest, TheJackListingWithoutAServerSaysItGotNoAnswer) {
    const auto system = MakeRtAudioSystem();
    const auto names = system->DriverNames();
    const auto jack = std::find(names.begin(), names.end(), StandaloneHost::kJackDriverName);
    ASSERT_NE(jack, names.end());
    const auto audio = system->Create(int(jack - names.begin()));
    ASSERT_NE(audio, nullptr);
    for (const bool kept : {false, true}) {
        SCOPED_TRACE(kept ? "the listing kept open" : "the listing closed");
        audio->KeepListingOpen(kept);
        unsigned listed = 0;
        EXPECT_THROW(audio->ListDevices([&](unsigned, const AudioDeviceInfo&) { ++listed; }),
                     JackNoAnswer);
        EXPECT_EQ(listed, 0u);
    }
}

// A refused client says why, in libjack's own terms.
TEST(JackOpenFailure, NamesTheReasonTheStatusGives) {
    const std::pair<unsigned, const char*> rows[] = {
        {JackFailure | JackServerFailed, "no JACK server is running"},
        {JackFailure | JackServerFailed | JackVersionError, "version"},
        {JackFailure | JackShmFailure, "shared memory"},
        {JackFailure, "status 0x1"},
    };
    for (const auto& [status, part] : rows)
        EXPECT_NE(JackOpenFailure(status).find(part), std::string::npos)
            << status << ": " << JackOpenFailure(status);
}
