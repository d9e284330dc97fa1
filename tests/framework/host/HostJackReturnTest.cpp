// A JACK server's end and return as the host meets them through its watch:
// nothing of a gone server is called, and an automatic rejoin keeps the
// user's stored devices and never stops the watch with a box.
#include "tests/framework/host/HostFixtures.h"

#include <algorithm>

using namespace host;
using namespace host::test;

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

    // The server's end as the watch tells it; what was made so far is its.
    void ServerEnds() {
        mJack->departures += 1;
        mJack->news += 1;
        mAudio->firstLive = mAudio->made;
    }
};

// A fresh server answers before its own ports (and a client's that comes
// back later) are listed: the rejoin waits for the stored output, says so
// once after the watch's turn has returned, saves nothing, and opens the
// stream once the server tells of new ports.
TEST_F(HostJackReturnTest, ARejoinWaitsForTheStoredOutputWithoutABoxOrASave) {
    for (const bool defaultFlagged : {true, false}) {
        SCOPED_TRACE(defaultFlagged ? "a default output flagged" : "no default output");
        mMessages.clear();
        mWakes = 0;
        AudioDeviceInfo system = Device("system", 0, 2, false, defaultFlagged);
        AudioDeviceInfo stored = Device("Stored Out", 0, 2);
        system.sampleRates = stored.sampleRates = {48000};
        ASSERT_NO_FATAL_FAILURE(StartConnected({system, stored}));
        const std::string written = SettingsText();

        ServerEnds();
        mJack->answers = false;
        mHost->RefindMidiPorts();
        mJack->answers = true;
        mAudio->devices = {system};
        mHost->RefindMidiPorts();
        EXPECT_EQ(mMessages, std::vector<std::string>{}) << "a box from inside the port watch";
        EXPECT_EQ(SettingsText(), written) << "the stored output was replaced";
        EXPECT_FALSE(AnyGone(mAudio->Calls()));
        ASSERT_GE(mWakes, 1);
        mHost->SayLaterMessages();
        ASSERT_EQ(mMessages.size(), 1u);
        EXPECT_NE(mMessages[0].find("Stored Out"), std::string::npos) << mMessages[0];

        mAudio->devices = {system, stored};
        mJack->news += 1;
        mHost->RefindMidiPorts();
        const auto calls = mAudio->Calls();
        const auto opened = std::find_if(calls.rbegin(), calls.rend(), [](const std::string& c) {
            return c.starts_with("open ");
        });
        ASSERT_NE(opened, calls.rend());
        EXPECT_TRUE(opened->starts_with("open out 1x2")) << *opened;
        EXPECT_EQ(mHost->Settings().audioOutput, "Stored Out");
        EXPECT_EQ(SettingsText(), written);
        mHost->SayLaterMessages();
        EXPECT_EQ(mMessages.size(), 1u) << "said again";
        mHost.reset();
        EXPECT_EQ(SettingsText(), written) << "changed at the quit";
    }
}

// libjack frees a dead server's clients at the next client the process
// opens: a server's end that lands during the port watch's own look, or just
// before the Preferences probe opens its client, leaves nothing of that
// server to be called.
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
            EXPECT_EQ(mMidi->calls, std::vector<std::string>{}) << "a call to a gone MIDI object";
        } else {
            ServerEnds();
            mMidi->calls.clear();
            IAudioInterface* audio = mHost->Audio();
            ASSERT_NE(audio, nullptr);
            audio->DeviceInfo(0);
            EXPECT_FALSE(mHost->HasMidiObjects()) << "the gone server's MIDI objects kept";
            EXPECT_EQ(mMidi->calls, std::vector<std::string>{});
        }
        EXPECT_FALSE(AnyGone(mAudio->Calls())) << "a call to a gone audio object";
        mHost.reset();
    }
}

// A first start finds no sound card and no JACK server; a server started
// later is taken with no user action, as one there at the start would have
// been, and the choice kept.
TEST_F(HostJackReturnTest, AFirstStartWithoutADeviceTakesAServerThatComesLater) {
    mAudio->jackServer = false;
    mAudio->devices = {};
    mJack->answers = false;
    ASSERT_TRUE(MakeHost().StartUp());
    EXPECT_FALSE(mHost->ApplyAudioSettings());
    mHost->RefindMidiPorts();
    // The editor's job is MIDI: a line in the status row, no box.
    EXPECT_EQ(mMessages, std::vector<std::string>{});
    EXPECT_EQ(mHost->AudioNotice(), StandaloneHost::kNoAudioNotice);

    mJack->answers = true;
    mAudio->driverDevices[2] = {Device("system", 0, 2, false, true)};
    mHost->RefindMidiPorts();
    const auto calls = mAudio->Calls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "create 2"), calls.end())
        << "the JACK driver was not taken";
    EXPECT_TRUE(std::any_of(calls.begin(), calls.end(), [](const std::string& c) {
        return c.starts_with("open out 0x2");
    })) << "no stream opened";
    EXPECT_EQ(mHost->Settings().driver, 2);
    EXPECT_EQ(mHost->AudioNotice(), "");
    EXPECT_NE(SettingsText().find("driver=2"), std::string::npos) << SettingsText();
}

// A gone server's stream keeps its buffers only until its own client has
// heard of the end (no callback of it runs after that): then they go, once,
// and the rest of it is never called.
TEST_F(HostJackReturnTest, AGoneServersStreamIsReleasedOnceItsClientHeardTheEnd) {
    ASSERT_NO_FATAL_FAILURE(StartConnected({Device("Stored Out", 0, 2, false, true)}));
    const auto released = [&] {
        const auto calls = mAudio->Calls();
        return std::count(calls.begin(), calls.end(), "released");
    };
    mAudio->endHeard = false;
    ServerEnds();
    mJack->answers = false;
    mHost->RefindMidiPorts();
    EXPECT_EQ(released(), 0) << "released before the stream's client heard of the end";
    mAudio->endHeard = true;
    mHost->RefindMidiPorts();
    mHost->RefindMidiPorts();
    EXPECT_EQ(released(), 1);
    const auto calls = mAudio->Calls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "released while heard of no end"), 0);
    EXPECT_FALSE(AnyGone(calls));
}
