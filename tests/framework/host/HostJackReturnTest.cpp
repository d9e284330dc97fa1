// A JACK server's end and return as the host meets them through its watch:
// nothing of a gone server is called, and an automatic rejoin keeps the
// user's stored devices and never stops the watch with a box. A server that
// runs on but dropped the program's own clients is met the same way.
#include "framework/host/JackWorker.h"
#include "platform/sys/Log.h"
#include "tests/framework/host/HeldJackCall.h"
#include "tests/framework/host/HostFixtures.h"
#include "tests/support/JackServerLines.h"
#include "tests/support/Within.h"

#include <algorithm>

using namespace host;
using namespace host::test;
using omnar::test::JackLine;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

bool AnyGone(const std::vector<std::string>& calls) {
    return std::any_of(calls.begin(), calls.end(),
                       [](const std::string& call) { return call.starts_with("gone "); });
}

} // namespace

class HostJackReturnTest : public HostTest {
protected:
    HostJackReturnTest() {
        mApiOrder = {MidiApi::Jack};
        mAudio->jackServer = true;
        mMidi->inputPorts = mMidi->outputPorts = {"Pedal In", "Pedal Out"};
    }

    // The pedal's ports and the stream open on the stored output.
    void StartConnected(const std::vector<AudioDeviceInfo>& devices) {
        mAudio->devices = devices;
        WriteSettings("[audio]\ndriver=2\noutdev=Stored Out\nsr=48000\n"
                      "[midi]\nindev=Pedal Out\noutdev=Pedal In\n");
        ASSERT_TRUE(MakeHost().StartUp());
        ASSERT_TRUE(mHost->ApplyAudioSettings());
        ASSERT_TRUE(mHost->MidiOutput()->IsPortOpen());
    }

    // As the JACK server lists the program's own ports: an open direction's
    // to the other direction. With `look` the port watch has looked once since.
    void StartConnectedListingOwnPorts(bool look = true) {
        mMidi->listsOwnPorts = true;
        ASSERT_NO_FATAL_FAILURE(StartConnected({Device("Stored Out", 0, 2, false, true)}));
        ASSERT_EQ(mMidi->reachedByInput, "Pedal Out");
        ASSERT_EQ(mMidi->reachedByOutput, "Pedal In");
        if (!look)
            return;
        // The server tells of the program's own ports, and the next look sees them.
        mJack->news += 1;
        ASSERT_FALSE(mHost->RefindMidiPorts());
    }

    // The server's end as the watch tells it; what was made so far is its.
    void ServerEnds() {
        mJack->departures += 1;
        mJack->news += 1;
        mAudio->firstLive = mAudio->made;
    }
};

// A fresh server answers before its own ports (and a client's that comes
// back later) are listed: the rejoin waits for the stored output, says so on
// the status row (and once on stderr), never in a box, saves nothing, and
// opens the stream once the server tells of new ports, which clears the row.
// Each restart waits and clears again.
TEST_F(HostJackReturnTest, ARejoinWaitsForTheStoredOutputOnTheStatusRowWithoutABoxOrASave) {
    for (const bool defaultFlagged : {true, false}) {
        SCOPED_TRACE(defaultFlagged ? "a default output flagged" : "no default output");
        mMessages.clear();
        AudioDeviceInfo system = Device("system", 0, 2, false, defaultFlagged);
        AudioDeviceInfo stored = Device("Stored Out", 0, 2);
        system.sampleRates = stored.sampleRates = {48000};
        ASSERT_NO_FATAL_FAILURE(StartConnected({system, stored}));
        const std::string written = SettingsText();
        const std::string notice =
            "The audio device \"Stored Out\" is not there: the audio is off until it comes back";
        for (int restart = 0; restart < 3; ++restart) {
            SCOPED_TRACE("restart " + std::to_string(restart));
            ServerEnds();
            mJack->answers = false;
            mHost->RefindMidiPorts();
            EXPECT_EQ(mHost->AudioNotice(), StandaloneHost::kNoJackMessage);
            mJack->answers = true;
            mAudio->devices = {system};
            testing::internal::CaptureStderr();
            mHost->RefindMidiPorts();
            mJack->news += 1; // more ports, not the stored output's
            mHost->RefindMidiPorts();
            const std::string said = testing::internal::GetCapturedStderr();
            mHost->SayLaterMessages();
            EXPECT_EQ(mMessages, std::vector<std::string>{}) << "a box for a device waited for";
            EXPECT_EQ(mHost->AudioNotice(), notice);
            size_t lines = 0;
            for (size_t at = said.find(notice); at != std::string::npos;
                 at = said.find(notice, at + 1))
                ++lines;
            EXPECT_EQ(lines, 1u) << said;
            EXPECT_EQ(SettingsText(), written) << "the stored output was replaced";
            EXPECT_FALSE(AnyGone(mAudio->Calls()));

            mAudio->devices = {system, stored};
            mJack->news += 1;
            mHost->RefindMidiPorts();
            const auto calls = mAudio->Calls();
            const auto opened =
                std::find_if(calls.rbegin(), calls.rend(),
                             [](const std::string& c) { return c.starts_with("open "); });
            ASSERT_NE(opened, calls.rend());
            EXPECT_TRUE(opened->starts_with("open out 1x2")) << *opened;
            EXPECT_EQ(mHost->AudioNotice(), "") << "the row still says the device is missing";
            EXPECT_EQ(mHost->Settings().audioOutput, "Stored Out");
            EXPECT_EQ(SettingsText(), written);
            mHost->SayLaterMessages();
            EXPECT_EQ(mMessages, std::vector<std::string>{});
        }
        mHost.reset();
        EXPECT_EQ(SettingsText(), written) << "changed at the quit";
    }
}

// A server whose cycles stand still is said on the status row's stall line
// whatever the audio's own notice holds, the stream open or its device
// missing, and that line goes once the cycles move again; the audio's notice
// is what it was.
TEST_F(HostJackReturnTest, AStallIsSaidOnTheRowWhateverTheAudioSays) {
    const struct {
        const char* name;
        bool storedListed;
        const char* notice; // the audio's, before and after
    } cases[] = {
        {"the stream open", true, ""},
        {"the stored output missing", false,
         "The audio device \"Stored Out\" is not there: the audio is off until it comes back"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AudioDeviceInfo system = Device("system", 0, 2, false, true);
        AudioDeviceInfo stored = Device("Stored Out", 0, 2);
        system.sampleRates = stored.sampleRates = {48000};
        mAudio->devices = {system};
        if (c.storedListed)
            mAudio->devices.push_back(stored);
        WriteSettings("[audio]\ndriver=2\noutdev=Stored Out\nsr=48000\n"
                      "[midi]\nindev=Pedal Out\noutdev=Pedal In\n");
        testing::internal::CaptureStderr();
        ASSERT_TRUE(MakeHost().StartUp());
        mHost->ApplyAudioSettings();
        ASSERT_EQ(mHost->AudioNotice(), c.notice);
        EXPECT_EQ(mHost->StallNotice(), "");

        mJack->still = host::kJackStallBound + std::chrono::seconds(1);
        mHost->RefindMidiPorts();
        EXPECT_EQ(mHost->StallNotice(), StandaloneHost::kJackStallMessage);

        mJack->still = std::chrono::milliseconds{};
        mHost->RefindMidiPorts();
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("the JACK server answers again"), std::string::npos) << said;
        EXPECT_EQ(mHost->StallNotice(), "");
        EXPECT_EQ(mHost->AudioNotice(), c.notice);
        mHost.reset();
    }
}

// A server that answers its watch may still give no listing (no client of
// it opens while it starts): that says nothing of the stored output, which
// is not said missing. The row says the server does not answer, and the
// next look lists again, news or not, and opens the stream on it.
TEST_F(HostJackReturnTest, AListingTheServerDoesNotGiveIsNoMissingDevice) {
    const struct {
        const char* name;
        bool atStart; // else at a rejoin after the server's end
    } cases[] = {{"at the start", true}, {"at a rejoin", false}};
    const std::string missing = "is not there";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        mMessages.clear();
        mAudio->listingUnanswered = false;
        AudioDeviceInfo system = Device("system", 0, 2, false, true);
        AudioDeviceInfo stored = Device("Stored Out", 0, 2);
        system.sampleRates = stored.sampleRates = {48000};
        mAudio->devices = {system, stored};
        testing::internal::CaptureStderr();
        if (c.atStart) {
            mAudio->listingUnanswered = true;
            WriteSettings("[audio]\ndriver=2\noutdev=Stored Out\nsr=48000\n"
                          "[midi]\nindev=Pedal Out\noutdev=Pedal In\n");
            EXPECT_TRUE(MakeHost().StartUp());
            EXPECT_FALSE(mHost->ApplyAudioSettings());
        } else {
            ASSERT_NO_FATAL_FAILURE(StartConnected({system, stored}));
            ServerEnds();
            mJack->answers = false;
            mHost->RefindMidiPorts();
            mJack->answers = true;
            mAudio->listingUnanswered = true;
            mHost->RefindMidiPorts();
        }
        // A server whose cycles have stood still past the bound: said then,
        // in one line, the status row's or the stall's own.
        mJack->still = host::kJackStallBound + std::chrono::seconds(1);
        const int opened = mAudio->streamsOpened;
        mHost->RefindMidiPorts(); // another look: the server still gives nothing
        std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(said.find(missing), std::string::npos) << said;
        EXPECT_EQ(omnar::test::Count(omnar::test::JackServerLines(said), JackLine::Stall), 1)
            << said;
        EXPECT_EQ(mHost->AudioNotice(), StandaloneHost::kJackStallMessage);
        EXPECT_EQ(mAudio->streamsOpened, opened);

        // The server lists now, with no news of a port since.
        mAudio->listingUnanswered = false;
        mJack->still = std::chrono::milliseconds{};
        testing::internal::CaptureStderr();
        mHost->RefindMidiPorts();
        said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(said.find(missing), std::string::npos) << said;
        EXPECT_EQ(mAudio->streamsOpened, opened + 1) << "no stream opened";
        const auto calls = mAudio->Calls();
        const auto open = std::find_if(calls.rbegin(), calls.rend(), [](const std::string& call) {
            return call.starts_with("open ");
        });
        const std::string last = open == calls.rend() ? "none" : *open;
        EXPECT_TRUE(last.starts_with("open out 1x2")) << "the last open: " << last;
        EXPECT_EQ(mHost->AudioNotice(), "");
        EXPECT_EQ(mHost->Settings().audioOutput, "Stored Out");
        mHost->SayLaterMessages();
        EXPECT_EQ(mMessages, std::vector<std::string>{});
        mHost.reset();
    }
}

// A start on JACK meets the same fresh server (or a device's client started
// later) and keeps a stored output not listed yet, as a rejoin does: said on
// the status row, no box, no save. Preferences' Apply, whose list shows the
// server's own output in its place, replaces it. A fresh file's name was
// never chosen: the server's output is taken at once.
TEST_F(HostJackReturnTest, AStartKeepsAStoredOutputNotListedUntilPreferencesReplacesIt) {
    const struct {
        const char* name;
        const char* audio; // settings.ini's [audio] keys beside the driver
        bool kept;
    } cases[] = {
        {"a chosen output", "outdev=Stored Out\n", true},
        {"a fresh file's output name", "indev=system\n", false},
    };
    const std::string notice =
        "The audio device \"Stored Out\" is not there: the audio is off until it comes back";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        mMessages.clear();
        mAudio->devices = {Device("system", 0, 2, false, true)};
        WriteSettings(std::string("[audio]\ndriver=2\n") + c.audio +
                      "[midi]\nindev=Pedal Out\noutdev=Pedal In\n");
        ASSERT_TRUE(MakeHost().StartUp());
        const std::string written = SettingsText();
        EXPECT_EQ(mHost->ApplyAudioSettings(), !c.kept);
        mHost->RefindMidiPorts();
        mHost->SayLaterMessages();
        EXPECT_EQ(mMessages, std::vector<std::string>{});
        if (c.kept) {
            EXPECT_EQ(mHost->AudioNotice(), notice);
            EXPECT_EQ(SettingsText(), written) << "the stored output was replaced";
            EXPECT_EQ(mAudio->streamsOpened, 0);
            // The server's end is said over it, and the wait said again at its return.
            ServerEnds();
            mJack->answers = false;
            mHost->RefindMidiPorts();
            EXPECT_EQ(mHost->AudioNotice(), StandaloneHost::kNoJackMessage);
            mJack->answers = true;
            mHost->RefindMidiPorts();
            EXPECT_EQ(mHost->AudioNotice(), notice);
            EXPECT_EQ(SettingsText(), written);
            EXPECT_TRUE(mHost->ApplyAudioSettings()) << "Preferences' Apply";
        }
        EXPECT_EQ(mHost->Settings().audioOutput, "system");
        EXPECT_NE(SettingsText().find("outdev=system"), std::string::npos) << SettingsText();
        EXPECT_EQ(mHost->AudioNotice(), "");
        mHost.reset();
    }
}

// A user who chose JACK starts without a server: the status row says so
// (and stderr once), no box; the audio starts once a server answers, and the
// row clears.
TEST_F(HostJackReturnTest, AStoredJackWithoutAServerIsSaidOnTheStatusRowWithoutABox) {
    mJack->answers = false;
    WriteSettings("[audio]\ndriver=2\n[midi]\nindev=Pedal Out\noutdev=Pedal In\n");
    testing::internal::CaptureStderr();
    ASSERT_TRUE(MakeHost().StartUp());
    EXPECT_FALSE(mHost->ApplyAudioSettings());
    mHost->RefindMidiPorts();
    EXPECT_FALSE(mHost->ApplyAudioSettings()) << "Preferences' Apply";
    const std::string said = testing::internal::GetCapturedStderr();
    mHost->SayLaterMessages();
    EXPECT_EQ(mMessages, std::vector<std::string>{}) << "a box for a server waited for";
    EXPECT_EQ(mHost->AudioNotice(), StandaloneHost::kNoJackMessage);
    EXPECT_EQ(said.find(StandaloneHost::kNoJackMessage), said.rfind(StandaloneHost::kNoJackMessage))
        << said;
    EXPECT_NE(said.find(StandaloneHost::kNoJackMessage), std::string::npos) << said;

    mJack->answers = true;
    mHost->RefindMidiPorts();
    const auto calls = mAudio->Calls();
    EXPECT_TRUE(std::any_of(calls.begin(), calls.end(), [](const std::string& c) {
        return c.starts_with("open out 0x2");
    })) << "no stream opened";
    EXPECT_EQ(mHost->AudioNotice(), "");
    EXPECT_EQ(mMessages, std::vector<std::string>{});
}

// A notice of the status row said on stderr while the audio waits is taken
// back there by one line once the stream runs, and not before: "The audio
// starts", its own words for the notice that the server did not answer, or
// the server's own answer where that line took the notice back.
TEST_F(HostJackReturnTest, ANoticeSaidOnStderrIsTakenBackByOneLineOnceTheStreamRuns) {
    const std::string missing =
        "The audio device \"Stored Out\" is not there: the audio is off until it comes back";
    const std::string wentAway = "the JACK server went away";
    const std::string answers = "a JACK server answers again";
    const std::string noJack = StandaloneHost::kNoJackMessage;
    const std::string starts = StandaloneHost::kAudioStartsMessage;
    enum class Wait {
        NoServerAtTheStart,
        NoListingAtTheStart,
        OutputNotListedAtTheStart,
        OutputNotListedAtAReturn
    };
    const struct {
        const char* name;
        Wait wait;
        std::vector<std::string> waiting; // said until the stream can open
        std::vector<std::string> started; // said as it opens
    } cases[] = {
        {"no server at the start", Wait::NoServerAtTheStart, {noJack}, {answers}},
        {"no listing at the start",
         Wait::NoListingAtTheStart,
         {StandaloneHost::kJackStallMessage},
         {StandaloneHost::kJackAnswersMessage}},
        {"the stored output not listed at the start",
         Wait::OutputNotListedAtTheStart,
         {missing},
         {starts}},
        {"the stored output not listed at a return",
         Wait::OutputNotListedAtAReturn,
         {wentAway, noJack, answers, missing},
         {starts}},
    };
    // The notices, what takes them back, and the server's lines between.
    const std::vector<std::string> kept = {missing,
                                           wentAway,
                                           answers,
                                           noJack,
                                           StandaloneHost::kJackStallMessage,
                                           StandaloneHost::kNoAudioNotice,
                                           starts,
                                           StandaloneHost::kJackAnswersMessage};
    std::vector<std::string> said;
    sys::SetLogSink([&](const std::string& line) {
        if (std::find(kept.begin(), kept.end(), line) != kept.end())
            said.push_back(line);
    });
    const std::shared_ptr<void> unsink(nullptr, [](void*) { sys::SetLogSink({}); });
    const AudioDeviceInfo stored = Device("Stored Out", 0, 2, false, true);
    const AudioDeviceInfo system = Device("system", 0, 2);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        mJack->answers = c.wait != Wait::NoServerAtTheStart;
        mAudio->devices = {c.wait == Wait::OutputNotListedAtTheStart ? system : stored};
        mAudio->listingUnanswered = c.wait == Wait::NoListingAtTheStart;
        WriteSettings("[audio]\ndriver=2\noutdev=Stored Out\nsr=48000\n"
                      "[midi]\nindev=Pedal Out\noutdev=Pedal In\n");
        ASSERT_TRUE(MakeHost().StartUp());
        mHost->ApplyAudioSettings();
        if (c.wait == Wait::OutputNotListedAtAReturn) {
            ASSERT_EQ(mHost->AudioNotice(), "") << "the stream did not open at the start";
            ServerEnds();
            mJack->answers = false;
            mHost->RefindMidiPorts();
            mJack->answers = true;
            mAudio->devices = {system};
        }
        mHost->RefindMidiPorts();
        const int opened = mAudio->streamsOpened;
        EXPECT_EQ(mHost->AudioNotice(), c.waiting.back());
        EXPECT_EQ(said, c.waiting) << "said while the audio waits";

        said.clear();
        mJack->answers = true;
        mAudio->listingUnanswered = false;
        mAudio->devices = {stored};
        mJack->news += 1;
        mHost->RefindMidiPorts();
        EXPECT_EQ(mAudio->streamsOpened, opened + 1) << "no stream opened";
        EXPECT_EQ(mHost->AudioNotice(), "");
        EXPECT_EQ(said, c.started) << "said as the stream opened";
        said.clear();
        mHost->RefindMidiPorts();
        EXPECT_EQ(said, std::vector<std::string>{}) << "said again at the next look";
        mHost.reset();
        said.clear();
    }
}

// At a server's return the MIDI objects' makings can hold the JACK worker
// past the window's wait (each activation waits for the server's cycle): work
// under way on a server that answers. Nothing says then that no server runs:
// the server's end said it once, and its answer took that back. Once the
// makings end, the ports are reached and the stream opens.
TEST_F(HostJackReturnTest, MakingsUnderWayAtAReturnAreNoServerAway) {
    ASSERT_NO_FATAL_FAILURE(StartConnected({Device("Stored Out", 0, 2, false, true)}));
    mHost->MainWindowShown();
    testing::internal::CaptureStderr();
    ServerEnds();
    mJack->answers = false;
    mHost->RefindMidiPorts();
    const auto makings = std::make_shared<HeldJackCall>();
    mMidi->jackMaking = makings;
    mJack->answers = true;
    const int streams = mAudio->streamsOpened;
    std::string noticeMeanwhile;
    for (int look = 0; look < 3; ++look) {
        mHost->RefindMidiPorts();
        if (mHost->AudioNotice() != "")
            noticeMeanwhile = mHost->AudioNotice();
    }
    const bool waited = !mHost->HasMidiObjects() && mAudio->streamsOpened == streams;
    makings->Release();
    const bool joined = omnar::test::Within(10s, [&] {
        mHost->RefindMidiPorts();
        return mHost->MidiOutput() && mHost->MidiOutput()->IsPortOpen() &&
               mAudio->streamsOpened > streams;
    });
    const std::string said = testing::internal::GetCapturedStderr();
    mMidi->jackMaking.reset();
    EXPECT_TRUE(waited) << "the makings under way were not waited for";
    EXPECT_EQ(noticeMeanwhile, "") << "the status row while the makings went on";
    const std::vector<JackLine> lines = omnar::test::JackServerLines(said);
    EXPECT_EQ(lines, (std::vector{JackLine::WentAway, JackLine::NoServer, JackLine::Back}))
        << "said of the server: " << omnar::test::Describe(lines) << "\n"
        << said;
    EXPECT_TRUE(joined) << "the pedal's ports and the stream not opened once the makings ended";
    EXPECT_EQ(mHost->AudioNotice(), "");
}

// A call under way on the JACK worker past the stall bound (a client's open
// on a server slow to take it) while the server's cycles run is no server
// that stands still: nothing says it, on stderr or on the status row. Cycles
// that stand still are one, said once, and their end once they move.
TEST_F(HostJackReturnTest, AnOpenUnderWayWhileTheCyclesRunIsNoStall) {
    ASSERT_NO_FATAL_FAILURE(StartConnected({Device("Stored Out", 0, 2, false, true)}));
    mHost->MainWindowShown();
    testing::internal::CaptureStderr();
    auto open = std::make_unique<HeldJackCall>();
    open->Begin();
    ASSERT_TRUE(
        omnar::test::Within(30s, [] { return JackWorker::RunningFor() > kJackStallBound; }));
    // The port watch's looks, and Preferences' OK, meet it.
    bool stallShown = false;
    for (int look = 0; look < 3; ++look) {
        mHost->RefindMidiPorts();
        mHost->ApplyAudioSettings();
        stallShown |= mHost->JackStalls() || mHost->StallNotice() != "" ||
                      mHost->AudioNotice() == StandaloneHost::kJackStallMessage;
    }
    EXPECT_FALSE(stallShown) << "a server slow to take a client was said to stand still";
    mJack->still = kJackStallBound + 1s;
    mHost->RefindMidiPorts();
    EXPECT_TRUE(mHost->JackStalls()) << "cycles that stood still were not taken for a stall";
    open.reset();
    mJack->still = 0ms;
    EXPECT_TRUE(omnar::test::Within(10s, [&] {
        mHost->RefindMidiPorts();
        return !mHost->JackStalls();
    })) << "the stall's end was not said";
    const std::string said = testing::internal::GetCapturedStderr();
    const std::vector<JackLine> lines = omnar::test::JackServerLines(said);
    EXPECT_EQ(lines, (std::vector{JackLine::Stall, JackLine::StallEnd}))
        << "said of the server: " << omnar::test::Describe(lines) << "\n"
        << said;
}

// libjack frees a dead server's clients at the next client the process
// opens: a server's end that lands during the port watch's own look, or just
// before the Preferences probe opens its client (the dialog acts on it
// before it reads the lists), leaves nothing of that server to be called.
TEST_F(HostJackReturnTest, AServersEndIsActedOnBeforeAnyCallOrClient) {
    struct Case {
        const char* what;
        bool duringTheLook; // else just before the Preferences probe
    };
    for (const Case c : {Case{"during the port watch's look", true},
                         Case{"before the Preferences probe", false}}) {
        SCOPED_TRACE(c.what);
        mJack->onLook = nullptr;
        ASSERT_NO_FATAL_FAILURE(StartConnected({Device("Stored Out", 0, 2, false, true)}));
        mJack->news += 1; // a port came: the watch looks
        if (c.duringTheLook) {
            mJack->onLook = [this] {
                mJack->onLook = nullptr;
                ServerEnds();
                mMidi->calls.clear();
            };
            EXPECT_TRUE(mHost->RefindMidiPorts()) << "the open ports' loss untold";
        } else {
            ServerEnds();
            mMidi->calls.clear();
            mHost->LeaveGoneServer();
            IAudioInterface* audio = mHost->Audio();
            ASSERT_NE(audio, nullptr);
            audio->DeviceInfo(0);
            EXPECT_FALSE(mHost->HasMidiObjects()) << "the gone server's MIDI objects kept";
        }
        // The input's cancel reaches the library alone, never its client.
        EXPECT_EQ(mMidi->calls, std::vector<std::string>{"in cancel"})
            << "a call to a gone MIDI object, or the input's callback left live";
        EXPECT_FALSE(AnyGone(mAudio->Calls())) << "a call to a gone audio object";
        mHost.reset();
    }
}

// The stream's client may hear of a server's end before the watch's own does,
// and the server come back, the pedal's ports with it, before the watch
// hears: the MIDI objects of the server that ended go at once, the pedal's
// ports count as lost (a firmware update then ends in its error instead of
// sending its parts into a dead client), nothing of them is called, and the
// pedal is reached again through objects made anew. libjack tells a client
// thrown out by a server that runs on the same way, and frees the program's
// other clients at the next one opened: they go alike, but while the watch's
// own client sees the server's cycles no end is said.
TEST_F(HostJackReturnTest, AnEndHeardFirstByTheStreamTakesTheMidiObjectsWithIt) {
    const struct {
        const char* name;
        bool cycling; // the watch's own client sees the server run on
        bool ended;   // the server is said to have gone
    } cases[] = {
        {"an end", false, true},
        {"a stream thrown out", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        mMidi = std::make_shared<FakeMidiState>();
        mMidi->inputPorts = mMidi->outputPorts = {"Pedal In", "Pedal Out"};
        mJack = std::make_shared<FakeJackState>();
        ASSERT_NO_FATAL_FAILURE(StartConnected({Device("Stored Out", 0, 2, false, true)}));
        const uint64_t departures = mJack->departures.load();
        mJack->cycling = c.cycling;
        mAudio->firstLive = mAudio->made; // the stream's client told of an end; the watch nothing
        mMidi->calls.clear();
        testing::internal::CaptureStderr();
        EXPECT_TRUE(mHost->RefindMidiPorts()) << "the open ports' loss untold";
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(mJack->departures.load(), departures + 1) << "the end was not counted once";
        EXPECT_FALSE(AnyGone(mAudio->Calls())) << "a call to a gone audio object";
        // The watch answers for the new server in the same look: what came before
        // the new objects were made went to the old ones.
        const auto& calls = mMidi->calls;
        const auto made =
            std::find(calls.begin(), calls.end(), "in create jack OmnarControl MIDI In 100");
        EXPECT_EQ(std::vector<std::string>(calls.begin(), made),
                  std::vector<std::string>{"in cancel"})
            << "a call to the ended server's MIDI objects";
        EXPECT_NE(made, calls.end()) << "no MIDI objects made anew";
        ASSERT_TRUE(mHost->MidiOutput());
        EXPECT_TRUE(mHost->MidiOutput()->IsPortOpen()) << "the pedal was not reached again";
        EXPECT_EQ(mMidi->reachedByOutput, "Pedal In");
        EXPECT_EQ(said.find("the JACK server went away") != std::string::npos, c.ended) << said;
        EXPECT_EQ(said.find("answers again") != std::string::npos, c.ended) << said;
        mHost.reset();
    }
}

// A first start finds no sound card, and no JACK server or one that is
// starting (it answers its watch but gives no listing yet). The server is
// taken with no user action once it lists, as one there at the start would
// have been, and the choice kept; a starting one is not given up meanwhile
// for the driver that has nothing.
struct FirstStartCase {
    const char* name;
    bool serverStarting; // else no server answers at the start
    const char* notice;  // the status row's line until the server lists
};

class FirstStartWithoutADevice : public HostJackReturnTest,
                                 public ::testing::WithParamInterface<FirstStartCase> {};

TEST_P(FirstStartWithoutADevice, TakesTheServerOnceItLists) {
    const FirstStartCase& c = GetParam();
    mAudio->jackServer = false;
    mAudio->devices = {};
    mJack->answers = c.serverStarting;
    mAudio->listingUnanswered = c.serverStarting;
    ASSERT_TRUE(MakeHost().StartUp());
    EXPECT_FALSE(mHost->ApplyAudioSettings());
    mHost->RefindMidiPorts();
    // The editor's job is MIDI: a line in the status row, no box.
    EXPECT_EQ(mMessages, std::vector<std::string>{});
    EXPECT_EQ(mHost->AudioNotice(), c.notice);
    if (c.serverStarting) {
        EXPECT_EQ(mHost->Settings().driver, 2) << "the starting server was given up";
        EXPECT_EQ(SettingsText().find("driver=2"), std::string::npos)
            << "stored before it listed: " << SettingsText();
    }

    mJack->answers = true;
    mAudio->listingUnanswered = false;
    mAudio->driverDevices[2] = {Device("system", 0, 2, false, true)};
    mHost->RefindMidiPorts();
    const auto calls = mAudio->Calls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "create 2"), calls.end())
        << "the JACK driver was not taken";
    EXPECT_TRUE(std::any_of(calls.begin(), calls.end(), [](const std::string& call) {
        return call.starts_with("open out 0x2");
    })) << "no stream opened";
    EXPECT_EQ(mHost->Settings().driver, 2);
    EXPECT_EQ(mHost->AudioNotice(), "");
    EXPECT_NE(SettingsText().find("driver=2"), std::string::npos) << SettingsText();
    EXPECT_EQ(mMessages, std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    , FirstStartWithoutADevice,
    ::testing::Values(FirstStartCase{"NoServer", false, StandaloneHost::kNoAudioNotice},
                      FirstStartCase{"AServerStarting", true, StandaloneHost::kJackStallMessage}),
    [](const auto& info) { return std::string(info.param.name); });

// libjack frees every client of the process, unknown to their servers, at the
// first client opened after one of them heard its server end; one of a gone
// server left open hears late under load, after the clients of the server
// come back were made, and takes those with it. So whatever the host held of
// a gone server goes as soon as the end is acted on, whether or not the
// stream's own client heard it yet (its client closes on the JACK worker,
// before anything opened after), and nothing of it is called but that.
TEST_F(HostJackReturnTest, AGoneServersObjectsGoOnceTheEndIsActedOn) {
    for (const bool streamHeard : {false, true}) {
        SCOPED_TRACE(streamHeard ? "the stream's client heard"
                                 : "the stream's client heard nothing");
        ASSERT_NO_FATAL_FAILURE(StartConnected({Device("Stored Out", 0, 2, false, true)}));
        ASSERT_EQ(mMidi->alive, 2);
        ASSERT_EQ(mAudio->alive, 1);
        mAudio->endHeard = streamHeard;
        ServerEnds();
        mJack->answers = false;
        mMidi->calls.clear();
        mHost->RefindMidiPorts();
        EXPECT_EQ(mMidi->alive, 0) << "a gone server's MIDI object kept open";
        EXPECT_EQ(mAudio->alive, 1) << "a gone server's stream kept beside the new driver";
        EXPECT_EQ(mMidi->calls, std::vector<std::string>{"in cancel"});
        EXPECT_FALSE(AnyGone(mAudio->Calls()));
        mHost.reset();
        mAudio->endHeard = true;
        mJack->answers = true;
    }
}

struct DropCase {
    const char* name;
    bool input;  // the input's client dropped: its port leaves the outputs' listing
    bool output; // the output's, leaving the inputs' listing
    bool stream; // the stream's client
    bool news;   // the watch hears the ports go; else its own client went too
    bool looked; // the watch looked once between the open and the drop
};

class DroppedClients : public HostJackReturnTest, public ::testing::WithParamInterface<DropCase> {};

// The server drops some of the program's clients and runs on, the pedal's
// ports still listed: the port watch finds them gone, never calls them
// again, and makes them anew, reaching the pedal again with the stored ports
// and device, without a box or a save, once, and never says the server went
// away. What was not dropped stays.
TEST_P(DroppedClients, AreMadeAnewWithoutACallToThem) {
    const DropCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartConnectedListingOwnPorts(c.looked));
    // The objects abandoned here outlive the host: none may look at its lock.
    struct Watched {
        FakeMidiState& midi;
        ~Watched() { midi.sendLock = nullptr; }
    } watched{*mMidi};
    mMidi->sendLock = &mHost->MidiOutputMutex();
    const std::string written = SettingsText();
    mMidi->calls.clear();
    const auto own = [](MidiDirection direction) {
        return [direction](const std::string& port) { return IsOwnPort(direction, port); };
    };
    if (c.input)
        std::erase_if(mMidi->outputPorts, own(MidiDirection::Input));
    if (c.output)
        std::erase_if(mMidi->inputPorts, own(MidiDirection::Output));
    FakeMidiInput* const droppedInput = mMidiSystem->lastInput; // kept alive, abandoned
    const int streams = mAudio->streamsOpened;
    if (c.stream)
        mAudio->firstKeptStream = streams;
    if (c.news)
        mJack->news += 1;

    // Without news the watch's slow look finds them within a few looks.
    const bool midi = c.input || c.output;
    bool told = false;
    int looks = 0;
    const auto done = [&] {
        return (!midi || told) && (!c.stream || mAudio->streamsOpened > streams);
    };
    testing::internal::CaptureStderr();
    while (looks < 10 && !done()) {
        ++looks;
        told = mHost->RefindMidiPorts() || told;
    }
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(done()) << "not made anew within 10 looks";
    EXPECT_EQ(said.find("the JACK server went away"), std::string::npos) << said;
    EXPECT_NE(said.find("the JACK server dropped the program's clients"), std::string::npos)
        << said;
    EXPECT_EQ(told, midi) << "the connection's loss told wrongly";
    if (c.news) {
        EXPECT_EQ(looks, 1) << "not found at the look the news called for";
    }
    const auto created = std::find(mMidi->calls.begin(), mMidi->calls.end(),
                                   "in create jack OmnarControl MIDI In 100");
    EXPECT_EQ(created != mMidi->calls.end(), midi);
    // Cancelling the callback reaches only the library, never the client.
    EXPECT_EQ(std::find(mMidi->calls.begin(), created, "in cancel") != created, midi)
        << "the input's callback left live";
    for (auto call = mMidi->calls.begin(); call != created; ++call) {
        EXPECT_FALSE(c.input && call->starts_with("in close"))
            << "a call to the dropped input: " << *call;
        EXPECT_FALSE(c.output && call->starts_with("out close"))
            << "a call to the dropped output: " << *call;
    }
    if (c.input) {
        // A thread of the dropped client that runs again delivers nowhere.
        droppedInput->Deliver({0xF0, 0x00, 0x51, 0x21, 0x05, 0x50, 0xF7});
        Product().Tick();
        EXPECT_EQ(Product().sysex.size(), 0u) << "the dropped input still delivers";
    }
    EXPECT_EQ(mMidi->reachedByInput, "Pedal Out");
    EXPECT_EQ(mMidi->reachedByOutput, "Pedal In");
    EXPECT_TRUE(mHost->MidiOutput()->IsPortOpen());
    EXPECT_EQ(mAudio->streamsOpened, streams + (c.stream ? 1 : 0));
    const auto calls = mAudio->Calls();
    EXPECT_FALSE(AnyGone(calls)) << "a call to the dropped stream";
    ASSERT_FALSE(calls.empty());
    EXPECT_TRUE(calls.back() == "start" || !c.stream) << "the new stream not started";
    EXPECT_EQ(mMessages, std::vector<std::string>{});
    EXPECT_EQ(SettingsText(), written);
    // The audio thread waits for that lock to send the pedal's answers, and
    // the server's cycle for the audio thread.
    EXPECT_EQ(mMidi->heldSendLock, std::vector<std::string>{})
        << "a client's open, close or deletion waited for the server holding the send lock";

    // Once: all on the server again, later looks make nothing anew.
    mMidi->calls.clear();
    for (int look = 0; look < 12; ++look) {
        if (look % 3 == 0)
            mJack->news += 1;
        EXPECT_FALSE(mHost->RefindMidiPorts());
    }
    EXPECT_FALSE(mMidi->Called("in create jack OmnarControl MIDI In 100")) << "made anew again";
    EXPECT_EQ(mAudio->streamsOpened, streams + (c.stream ? 1 : 0));
}

INSTANTIATE_TEST_SUITE_P(
    , DroppedClients,
    ::testing::Values(DropCase{"Input", true, false, false, true, true},
                      DropCase{"Output", false, true, false, true, true},
                      DropCase{"Stream", false, false, true, true, true},
                      DropCase{"AllWithTheWatch", true, true, true, false, true},
                      DropCase{"BothBeforeAnyLook", true, true, false, true, false},
                      DropCase{"OutputBeforeAnyLook", false, true, false, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// All of the program's clients on the server: looks with and without news
// open, close and make nothing.
// libjack freed every client of the program while the server ran on (after
// an open the server refused): the watch counts it as a departure of the
// clients. The host makes its MIDI ports and stream anew on the same server,
// says in one line what happened and never that the server went away or
// that none runs.
TEST_F(HostJackReturnTest, ClientsLibjackFreedAreMadeAgainWithoutAnEndSaid) {
    ASSERT_NO_FATAL_FAILURE(StartConnectedListingOwnPorts());
    mMidi->calls.clear();
    mMidi->reachedByInput.clear();
    const int streams = mAudio->streamsOpened;
    mJack->lost = true;
    mJack->departures += 1;
    mJack->news += 1;
    testing::internal::CaptureStderr();
    const auto remade = [&] {
        return std::find(mMidi->calls.begin(), mMidi->calls.end(),
                         "in create jack OmnarControl MIDI In 100") != mMidi->calls.end() &&
               mAudio->streamsOpened > streams && mMidi->reachedByInput == "Pedal Out";
    };
    for (int look = 0; look < 10 && !remade(); ++look) {
        mHost->RefindMidiPorts();
        mJack->lost = false;
    }
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(remade()) << "not made anew within 10 looks:\n" << said;
    EXPECT_NE(said.find("the program's JACK clients were lost; opening them again"),
              std::string::npos)
        << said;
    for (const char* untrue : {"went away", "No JACK server", "answers again", "does not answer"})
        EXPECT_EQ(said.find(untrue), std::string::npos) << said;
    EXPECT_EQ(mHost->AudioNotice(), "");
}

TEST_F(HostJackReturnTest, ClientsAllOnTheServerAreLeftAsTheyAre) {
    ASSERT_NO_FATAL_FAILURE(StartConnectedListingOwnPorts());
    mMidi->calls.clear();
    const auto audioCalls = mAudio->Calls().size();
    for (int look = 0; look < 20; ++look) {
        if (look % 4 == 0)
            mJack->news += 1;
        EXPECT_FALSE(mHost->RefindMidiPorts());
    }
    for (const std::string& call : mMidi->calls)
        EXPECT_TRUE(call == "in count" || call == "out count") << call;
    EXPECT_FALSE(mMidi->calls.empty()) << "the news was not looked at";
    EXPECT_EQ(mAudio->Calls().size(), audioCalls);
}

// The library lists anew at each name: the pedal's port leaving in the middle
// of a listing shifts the program's own port to a place already read, and the
// last name comes back empty. That listing says nothing of the program's own
// clients: one taken for dropped is abandoned alive, and its end with the
// program stalls a synchronous JACK server for 50 s.
TEST_F(HostJackReturnTest, APortLeavingMidListingIsNoDroppedClient) {
    ASSERT_NO_FATAL_FAILURE(StartConnectedListingOwnPorts());
    // The output's own port listed last, after the pedal's port the input has open.
    auto& listed = mMidi->inputPorts;
    std::stable_partition(listed.begin(), listed.end(), [](const std::string& port) {
        return !IsOwnPort(MidiDirection::Output, port);
    });
    ASSERT_TRUE(IsOwnPort(MidiDirection::Output, listed.back()));
    mMidi->leavingMidListing = "Pedal Out";
    mMidi->calls.clear();
    mJack->news += 1;

    EXPECT_TRUE(mHost->RefindMidiPorts()) << "the pedal's leaving not told";
    EXPECT_FALSE(mMidi->Called("in create jack OmnarControl MIDI In 100"))
        << "a live client taken for dropped";
    for (int look = 0; look < 6; ++look) {
        mJack->news += look % 2;
        EXPECT_FALSE(mHost->RefindMidiPorts());
    }
    EXPECT_FALSE(mMidi->Called("in create jack OmnarControl MIDI In 100"));
    EXPECT_TRUE(mMidi->leavingMidListing.empty()) << "never listed";

    // Back: the objects are made anew, the old ones closed, not abandoned.
    listed.insert(listed.begin(), "Pedal Out");
    mJack->news += 1;
    mHost->RefindMidiPorts();
    EXPECT_TRUE(mMidi->Called("in create jack OmnarControl MIDI In 100"));
    EXPECT_TRUE(mMidi->Called("out close")) << "the old output abandoned, not closed";
    EXPECT_EQ(mMidi->reachedByInput, "Pedal Out");
    EXPECT_TRUE(mHost->MidiOutput()->IsPortOpen());
}
