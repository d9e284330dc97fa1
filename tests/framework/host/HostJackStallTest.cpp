// A JACK server that stalls (stopped with SIGSTOP) while the host waits on
// it: the port watch's looks go on as the editor's timer makes them, and
// once the server runs again the host finds it with no user action.
#include "framework/host/JackWorker.h"
#include "tests/framework/host/HostJackFixture.h"
#include "tests/support/Within.h"

#include <atomic>
#include <csignal>
#include <thread>
#include <utility>

using namespace host;
using namespace host::test;
using omnar::test::Within;

namespace {

// Stops the server's process and always lets it run again.
class StoppedServer {
public:
    explicit StoppedServer(pid_t pid) : mPid(pid) { kill(mPid, SIGSTOP); }
    ~StoppedServer() { Resume(); }
    StoppedServer(const StoppedServer&) = delete;
    StoppedServer& operator=(const StoppedServer&) = delete;
    void Resume() {
        if (!std::exchange(mResumed, true))
            kill(mPid, SIGCONT);
    }

private:
    pid_t mPid;
    bool mResumed = false;
};

struct StallCase {
    const char* name;
    // The server ended and a new one started, stopped before it answered
    // the host; else the running server stopped while devices are listed.
    bool restarted;
};

void PrintTo(const StallCase& c, std::ostream* os) {
    *os << c.name;
}

class HostJackStall : public HostJackTest, public ::testing::WithParamInterface<StallCase> {
protected:
    // What the editor's timer does each turn: the port watch's look, and in
    // the listing case a device listing as Preferences makes it.
    void Turn() {
        mHost->RefindMidiPorts();
        if (!GetParam().restarted)
            mHost->ListAudioDevices();
    }
};

} // namespace

TEST_P(HostJackStall, TheLooksGoOnAndTheServerIsFoundOnceItRuns) {
    const StallCase& c = GetParam();
    mClientWait = devsim::test::JackClientWait::Asynchronous;
    ASSERT_NO_FATAL_FAILURE(StartHost({c.name, false, false, false}));
    ASSERT_TRUE(Within(10s, [&] { return mHost->FramesProcessed() > 0; })) << "no audio ran";
    // The main window is on the screen: nothing may freeze it from here on.
    mHost->MainWindowShown();
    if (c.restarted) {
        mServer->Kill();
        mSim->Kill();
        ASSERT_TRUE(Within(10s, [&] { return mHost->RefindMidiPorts(); }))
            << "the server's end went unnoticed for 10 s";
        ASSERT_NO_FATAL_FAILURE(StartServer());
    }

    // The looks made while the server is stopped are counted by the main
    // thread; another thread waits for enough of them, then lets the server
    // run again whatever happened, so a look stuck on the server ends too.
    std::atomic<int> looks{0};
    std::atomic<bool> resumed{false};
    bool lookedOn = false;
    {
        StoppedServer stopped(mServer->Pid());
        std::thread observer([&] {
            lookedOn = Within(30s, [&] { return looks.load() >= 5; });
            stopped.Resume();
            resumed = true;
        });
        while (!resumed.load()) {
            Turn();
            ++looks;
        }
        observer.join();
    }
    EXPECT_TRUE(lookedOn) << "the looks stopped with the server: " << looks.load() << " in 30 s";

    // The stream runs when its count moves between two looks (a stream
    // opened anew counts from nought).
    uint32_t frames = mHost->FramesProcessed();
    EXPECT_TRUE(Within(30s, [&] {
        Turn();
        const bool running = std::exchange(frames, mHost->FramesProcessed()) != frames;
        return running && !mHost->AudioOutputIds().empty() && mHost->HasMidiObjects();
    })) << "the server was not found again once it ran";
    omnar::test::EndsWithin(kHostEndWait, "the host's end", [&] { mHost.reset(); });
}

INSTANTIATE_TEST_SUITE_P(, HostJackStall,
                         ::testing::Values(StallCase{"ARestartedServer", true},
                                           StallCase{"TheDeviceListing", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The watch's client closed at the program's end while the server stalls:
// the main thread waits for it no longer than its patience, and the close
// ends on the worker once the server runs again.
TEST_F(HostJackTest, TheWatchsEndWaitsForAStoppedServerNoLongerThanItsPatience) {
    ASSERT_NO_FATAL_FAILURE(StartServer());
    auto watch = MakeJackWatch();
    ASSERT_TRUE(Within(10s, [&] { return watch->Answers(); })) << "the server went unseen";
    JackWorker::SetPatience(kJackPatienceWithWindow);
    std::atomic<bool> ended{false};
    bool endedWhileStopped = false;
    {
        StoppedServer stopped(mServer->Pid());
        std::thread observer([&] {
            endedWhileStopped = Within(30s, [&] { return ended.load(); });
            stopped.Resume();
        });
        watch.reset();
        ended = true;
        observer.join();
    }
    EXPECT_TRUE(endedWhileStopped) << "the watch's end waited for the stopped server";
    JackWorker::SetPatience(kJackPatienceAtStart);
}
