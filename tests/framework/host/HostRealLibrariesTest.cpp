// The host on the real MIDI and audio libraries with no JACK server to reach:
// every failure is caught, and the driver list is the one users are offered.
#include "framework/host/JackMessages.h"
#include "framework/host/JackSession.h"
#include "framework/host/JackWorker.h"
#include "framework/host/PortMatch.h"
#include "platform/sys/Log.h"
#include "tests/framework/host/HostFixtures.h"

#include <jack/jack.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <mutex>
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
    // The program's one JACK client, as the host makes it.
    static std::shared_ptr<JackSession> Session() {
        return std::make_shared<JackSession>(kProgramClientName);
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

// libjack's own words reach the log however often the JACK driver has been
// made (at each server's return, each driver change in Preferences): the
// audio library's, which would silence them, is not.
TEST_F(HostRealLibrariesTest, LibjackSpeaksAfterEachMakingOfTheJackDriver) {
    const auto system = MakeRtAudioSystem(Session());
    const auto names = system->DriverNames();
    const auto jack = std::find(names.begin(), names.end(), StandaloneHost::kJackDriverName);
    ASSERT_NE(jack, names.end());
    for (int made = 1; made <= 3; ++made) {
        const auto audio = system->Create(int(jack - names.begin()));
        ASSERT_NE(audio, nullptr);
        ::testing::internal::CaptureStderr();
        jack_client_t* client = jack_client_open("omnar-probe", JackNoStartServer, nullptr);
        WriteJackLines(); // as the main loop's next turn does
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(client, nullptr) << "a server answers where none runs";
        EXPECT_FALSE(said.empty()) << "libjack silent after making the driver " << made << " times";
    }
}

// No server answers the JACK driver's listing: it says so, rather than
// listing no device, which would tell the host a stored device is gone.
TEST_F(HostRealLibrariesTest, TheJackListingWithoutAServerSaysItGotNoAnswer) {
    const auto system = MakeRtAudioSystem(Session());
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

// The MIDI library and libjack print their warnings and errors, the program
// its audio library's version: each reaches the user as one line of the
// program's log, none raw on stderr or stdout. A JACK object made where no
// server runs (as at a server's end) is refused in the program's own words,
// naming the cause: libjack's lines of a server looked for and not found are
// no error of the log's.
TEST_F(HostRealLibrariesTest, TheLibrariesLinesGoThroughTheProgramsLogOnceEach) {
    // The JACK MIDI object's making, refused for the reason the user is told.
    const auto refused = [](const std::function<void()>& make) {
        try {
            make();
            ADD_FAILURE() << "made with no server";
        } catch (const std::exception& e) {
            EXPECT_NE(std::string(e.what()).find("no JACK server is running"), std::string::npos)
                << e.what();
        }
    };
    const struct {
        const char* what;
        std::function<void()> act;
        const char* line; // what the event's lines of the log hold
        long times;       // how many of them
    } cases[] = {
        {"a JACK MIDI input made with no server",
         [&] {
             refused(
                 [] { MakeRtMidiSystem(Session())->CreateInput(MidiApi::Jack, "Omnar In", 100); });
         },
         "JACK: ", 0},
        {"a JACK MIDI output made with no server",
         [&] {
             refused([] { MakeRtMidiSystem(Session())->CreateOutput(MidiApi::Jack, "Omnar Out"); });
         },
         "JACK: ", 0},
        {"the audio driver made and listed twice",
         [this] {
             WriteSettings("[audio]\ndriver=0\n[midi]\nindev=off\noutdev=off\n");
             HostOptions options;
             options.makeProduct = [](const vx::InstanceInfo& info) {
                 return std::make_unique<HostProduct>(info);
             };
             options.showMessage = [](const std::string&, const std::string&) {};
             mHost = std::make_unique<StandaloneHost>(std::move(options));
             ASSERT_TRUE(mHost->StartUp());
             mHost->ApplyAudioSettings();
             mHost->RestoreSavedSettings(); // made and listed again
             mHost.reset();
         },
         "RtAudio Version", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::mutex mutex;
        std::vector<std::string> logged;
        sys::SetLogSink([&](const std::string& line) {
            const std::lock_guard lock(mutex);
            logged.push_back(line);
        });
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        c.act();
        JackWorker::Settle(std::chrono::seconds(30));
        WriteJackLines(); // as the main loop's next turn does
        const std::string out = ::testing::internal::GetCapturedStdout();
        const std::string raw = ::testing::internal::GetCapturedStderr();
        sys::SetLogSink(nullptr);
        EXPECT_EQ(raw, "") << "lines reached stderr raw";
        EXPECT_EQ(out.find(c.line), std::string::npos) << "stdout had:\n" << out;
        const auto said = std::count_if(logged.begin(), logged.end(), [&](const std::string& l) {
            return l.find(c.line) != std::string::npos;
        });
        EXPECT_EQ(said, c.times) << "lines of the log holding \"" << c.line << "\"";
        for (const std::string& line : logged)
            EXPECT_EQ(line.find('\n'), std::string::npos) << "one line holds several: " << line;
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
