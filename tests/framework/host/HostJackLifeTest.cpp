// A JACK server killed under a running stream and open MIDI ports, then
// started again. The host leaves the dead server's clients alone, tells the
// editor its ports went, takes Preferences' calls meanwhile, and is back on
// the new server with the pedal and a running stream through nothing but the
// port watch's calls; the status row says no server runs until the stream
// runs again. Run on the ThreadSanitizer tree too: libjack's threads
// tell of the end while the main thread reads what they set.
#include "tests/framework/host/HostJackFixture.h"
#include "tests/support/Within.h"

using namespace host;
using namespace host::test;
using omnar::test::Within;

TEST_F(HostJackTest, AServerKilledUnderARunningStreamIsLeftAndJoinedAgain) {
    mClientWait = devsim::test::JackClientWait::Asynchronous;
    ASSERT_NO_FATAL_FAILURE(StartHost({"server life", false, false, false}));
    ASSERT_TRUE(ExchangeIdentity(Editor()));
    ASSERT_TRUE(Within(10s, [&] { return mHost->FramesProcessed() > 0; })) << "no audio ran";

    mServer->Kill();
    mSim->Kill();
    ASSERT_TRUE(Within(10s, [&] { return mHost->RefindMidiPorts(); }))
        << "the server's end went unnoticed for 10 s";
    EXPECT_FALSE(mHost->MidiOutput() && mHost->MidiOutput()->IsPortOpen());
    // The status row names the server, not only the pedal's absence.
    const auto serverNamed = [&] {
        mHost->RefindMidiPorts();
        return mHost->AudioNotice() == StandaloneHost::kNoJackMessage;
    };
    EXPECT_TRUE(Within(10s, serverNamed))
        << "the status row says \"" << mHost->AudioNotice() << "\"";
    // What Preferences > OK calls while the server is down.
    EXPECT_FALSE(mHost->OpenMidiPortByName(MidiDirection::Input, mHost->Settings().midiInput));
    EXPECT_FALSE(mHost->OpenMidiPortByName(MidiDirection::Output, mHost->Settings().midiOutput));
    EXPECT_FALSE(mHost->ApplyAudioSettings());

    ASSERT_NO_FATAL_FAILURE(StartServer());
    ASSERT_NO_FATAL_FAILURE(StartNamedDevsim());
    bool answered = false;
    for (const auto deadline = Clock::now() + 30s; !answered && Clock::now() < deadline;) {
        mHost->RefindMidiPorts();
        Editor().replies.clear();
        answered = ExchangeIdentity(Editor());
    }
    EXPECT_TRUE(answered) << "the pedal did not answer on the new server";
    const uint32_t frames = mHost->FramesProcessed();
    EXPECT_TRUE(Within(10s, [&] { return mHost->FramesProcessed() > frames; }))
        << "the stream did not run again";
    EXPECT_EQ(mHost->AudioNotice(), "") << "the row still says no server runs";
    EXPECT_EQ(mHost->Settings().midiInput, SimOutPort());
    EXPECT_EQ(mHost->Settings().midiOutput, SimInPort());
    // Its end is awaited, not timed: a loaded machine may take long.
    omnar::test::EndsWithin(kHostEndWait, "the host's end", [&] { mHost.reset(); });
}
