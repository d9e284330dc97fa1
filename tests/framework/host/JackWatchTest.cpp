// The watch's own client on a real JACK server, with the server's end put
// between the watch's open and its activation: a stopping server still takes
// new clients for a moment, and tells one of its end before the watch has
// asked to hear of it. And no client opened while a server's end is not
// acted on.
#include "framework/host/JackClients.h"
#include "framework/host/JackServer.h"
#include "framework/host/JackWorker.h"
#include "platform/sys/Log.h"
#include "tests/devsim/ChildProcess.h"
#include "tests/devsim/JackServerFixture.h"
#include "tests/support/Within.h"

#include <jack/jack.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <functional>
#include <list>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

using namespace std::chrono_literals;
using omnar::test::Within;

namespace {

// Called by the watch's jack_activate (the test links with --wrap) before
// the real one runs.
std::function<void()> gBeforeActivate;
std::atomic<int> gWatchOpens{0};
// The names the server gave the watch's clients: a second of them while the
// first is still registered is renamed.
std::mutex gWatchNamesMutex;
std::vector<std::string> gWatchNames;
// Every shutdown callback set, and how many of them libjack has called.
std::atomic<int> gShutdownsHeard{0};
struct ShutdownCallback {
    JackShutdownCallback callback;
    void* argument;
};
std::mutex gShutdownsMutex;
// Stable addresses, and never destroyed: a client left open (a close the
// program abandons) can hear its server's end as the process's statics go.
std::list<ShutdownCallback>& gShutdowns = *new std::list<ShutdownCallback>;

} // namespace

extern "C" jack_client_t* __real_jack_client_open(const char* name, jack_options_t options,
                                                  jack_status_t* status, ...);
// Counts the watch's own clients opened, then opens as asked.
extern "C" jack_client_t* __wrap_jack_client_open(const char* name, jack_options_t options,
                                                  jack_status_t* status, ...) {
    const bool watch = name && std::string_view(name) == "OmnarControl Watch";
    if (watch)
        ++gWatchOpens;
    jack_client_t* client = nullptr;
    if (options & JackServerName) {
        va_list rest;
        va_start(rest, status);
        const char* server = va_arg(rest, const char*);
        va_end(rest);
        client = __real_jack_client_open(name, options, status, server);
    } else {
        client = __real_jack_client_open(name, options, status);
    }
    if (watch && client) {
        const std::lock_guard lock(gWatchNamesMutex);
        gWatchNames.emplace_back(jack_get_client_name(client));
    }
    return client;
}

extern "C" void __real_jack_on_shutdown(jack_client_t* client, JackShutdownCallback callback,
                                        void* argument);
// Counts each call, then makes it as set.
extern "C" void __wrap_jack_on_shutdown(jack_client_t* client, JackShutdownCallback callback,
                                        void* argument) {
    ShutdownCallback* set = nullptr;
    {
        const std::lock_guard lock(gShutdownsMutex);
        set = &gShutdowns.emplace_back(ShutdownCallback{callback, argument});
    }
    __real_jack_on_shutdown(
        client,
        [](void* told) {
            ++gShutdownsHeard;
            // Written on the thread that set it, which libjack's own hand-over
            // to this one does not order for the sanitizer.
            ShutdownCallback as;
            {
                const std::lock_guard lock(gShutdownsMutex);
                as = *static_cast<const ShutdownCallback*>(told);
            }
            as.callback(as.argument);
        },
        set);
}

extern "C" int __real_jack_activate(jack_client_t* client);
extern "C" int __wrap_jack_activate(jack_client_t* client) {
    if (const auto before = std::exchange(gBeforeActivate, nullptr))
        before();
    return __real_jack_activate(client);
}

namespace {

class JackWatchTest : public devsim::test::JackServerTest {
protected:
    void TearDown() override {
        gBeforeActivate = nullptr;
        host::JackWorker::SetPatience(host::kJackPatienceAtStart);
        JackServerTest::TearDown();
    }

    static std::vector<std::string> WatchNames() {
        const std::lock_guard lock(gWatchNamesMutex);
        return gWatchNames;
    }
};

// Taken for an answer, that server's end would never be told: the host would
// make its clients on a dead server and call them, and libjack frees them
// all at the next client the process opens.
TEST_F(JackWatchTest, AServerEndingAsTheWatchJoinsItIsNoAnswer) {
    ASSERT_NO_FATAL_FAILURE(StartServer());
    const auto watch = host::MakeJackWatch();
    gBeforeActivate = [&] { mServer->Stop(10s); };
    EXPECT_FALSE(watch->Answers()) << "a server that ended as the watch joined it answered";
    // As the host does: whatever of that end is told, it holds nothing of it.
    watch->ActedOn(watch->Departures());
    EXPECT_FALSE(watch->Answers());

    ASSERT_NO_FATAL_FAILURE(StartServer());
    EXPECT_TRUE(Within(10s, [&] {
        watch->ActedOn(watch->Departures());
        return watch->Answers();
    })) << "the next server went unseen";
    const uint64_t departures = watch->Departures();
    mServer->Stop(10s);
    EXPECT_TRUE(Within(10s, [&] { return watch->Departures() > departures; }))
        << "the next server's end went untold";
    EXPECT_FALSE(watch->Answers());
}

// libjack frees every client of a dead server at the next client the
// process opens, the host's own included, which it may still call: while a
// server's end is not acted on the watch opens nothing, even with a new
// server there to answer, and once acted on it joins that server.
TEST_F(JackWatchTest, NothingIsOpenedBeforeAServersEndIsActedOn) {
    ASSERT_NO_FATAL_FAILURE(StartServer());
    const auto watch = host::MakeJackWatch();
    ASSERT_TRUE(Within(10s, [&] { return watch->Answers(); }));
    const uint64_t departures = watch->Departures();
    mServer->Stop(10s);
    ASSERT_TRUE(Within(10s, [&] { return watch->Departures() > departures; }))
        << "the server's end went untold";
    ASSERT_NO_FATAL_FAILURE(StartServer());

    const int opened = gWatchOpens.load();
    EXPECT_FALSE(watch->Answers()) << "answered before the end was acted on";
    EXPECT_EQ(gWatchOpens.load(), opened) << "a client opened before the end was acted on";

    watch->ActedOn(watch->Departures());
    EXPECT_TRUE(Within(10s, [&] { return watch->Answers(); })) << "the new server went unseen";
    EXPECT_GT(gWatchOpens.load(), opened);
}

// Another of the program's clients may hear of a server's end before the
// watch's own does (or was thrown out by a server that runs on): told so,
// the watch counts the end then and closes its client of that server at
// once, before anything opened after, so that client never hears of the end
// late, and no second departure is counted.
TEST_F(JackWatchTest, AnEndHeardFirstByAnotherClientIsCountedOnce) {
    ASSERT_NO_FATAL_FAILURE(StartServer());
    const auto watch = host::MakeJackWatch();
    ASSERT_TRUE(Within(10s, [&] { return watch->Answers(); }));
    const uint64_t departures = watch->Departures();
    watch->Departed();
    watch->Departed();
    EXPECT_EQ(watch->Departures(), departures + 1);
    EXPECT_FALSE(watch->Answers()) << "answered before the end was acted on";
    EXPECT_FALSE(watch->ServerFrames()) << "frames read through the left client";

    jack_client_t* witness = jack_client_open("Witness", JackNoStartServer, nullptr);
    ASSERT_NE(witness, nullptr);
    EXPECT_TRUE(Within(10s, [&] {
        char* left = jack_get_uuid_for_client_name(witness, "OmnarControl Watch");
        jack_free(left);
        return left == nullptr;
    })) << "the left client stays on the server";
    jack_client_close(witness);
    mServer->Stop(10s);
    EXPECT_EQ(watch->Departures(), departures + 1) << "one end counted twice";

    ASSERT_NO_FATAL_FAILURE(StartServer());
    watch->ActedOn(watch->Departures());
    EXPECT_TRUE(Within(10s, [&] { return watch->Answers(); })) << "the new server went unseen";
    const uint64_t joined = watch->Departures();
    mServer->Stop(10s);
    EXPECT_TRUE(Within(10s, [&] { return watch->Departures() > joined; }))
        << "the new server's end went untold";
}

// An open still under way on the JACK worker when another client tells of the
// server's end ends on whatever server is up by then: its client, never taken
// up by the watch, leaves that server rather than staying registered there
// until the program ends beside the watch's next one.
TEST_F(JackWatchTest, AnOpenOvertakenByAnEndLeavesNoClientBehind) {
    ASSERT_NO_FATAL_FAILURE(StartServer());
    const auto watch = host::MakeJackWatch();
    // The open is held between its client's open and its activation until
    // the end has been told; the look gives up waiting for it meanwhile.
    std::mutex mutex;
    std::condition_variable told;
    bool departed = false;
    bool held = false;
    gBeforeActivate = [&] {
        std::unique_lock lock(mutex);
        held = true;
        told.notify_all();
        told.wait_for(lock, 30s, [&] { return departed; });
    };
    host::JackWorker::SetPatience(10ms);
    EXPECT_FALSE(watch->Answers()) << "a held open answered";
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(told.wait_for(lock, 30s, [&] { return held; })) << "the open never began";
        watch->Departed();
        departed = true;
        told.notify_all();
    }
    host::JackWorker::SetPatience(host::kJackPatienceAtStart);
    host::JackWorker::Settle(30s);
    ASSERT_TRUE(host::JackWorker::Idle()) << "the held open never ended";

    watch->ActedOn(watch->Departures());
    ASSERT_TRUE(Within(10s, [&] { return watch->Answers(); })) << "the server went unseen";
    const std::vector<std::string> names = WatchNames();
    ASSERT_GE(names.size(), 2u);
    EXPECT_EQ(names.back(), "OmnarControl Watch")
        << "the overtaken open's client stayed registered beside the next";
}

// An open that outran the look and has ended, its client not yet taken, is
// the watch's alone once the worker let its copy go: an end told then drops
// it, and nothing of it may be touched after.
TEST_F(JackWatchTest, AnEndToldBetweenAnOpensEndAndItsTakingFreesItCleanly) {
    ASSERT_NO_FATAL_FAILURE(StartServer());
    const auto watch = host::MakeJackWatch();
    std::mutex mutex;
    std::condition_variable looked;
    bool given = false;
    gBeforeActivate = [&] {
        std::unique_lock lock(mutex);
        looked.wait_for(lock, 30s, [&] { return given; });
    };
    host::JackWorker::SetPatience(10ms);
    EXPECT_FALSE(watch->Answers()) << "a held open answered";
    {
        const std::lock_guard lock(mutex);
        given = true;
    }
    looked.notify_all();
    host::JackWorker::SetPatience(host::kJackPatienceAtStart);
    host::JackWorker::Settle(30s);
    ASSERT_TRUE(host::JackWorker::Idle()) << "the held open never ended";

    const uint64_t departures = watch->Departures();
    watch->Departed();
    EXPECT_EQ(watch->Departures(), departures + 1);
    watch->ActedOn(watch->Departures());
    EXPECT_TRUE(Within(10s, [&] { return watch->Answers(); })) << "the server went unseen";
}

} // namespace

// libjack tells a server's end on each client's own thread, in lines of its
// own: they go through the program's log, one prefixed line each, and none
// reaches stderr raw.
TEST_F(JackWatchTest, LibjacksLinesGoThroughTheProgramsLog) {
    ASSERT_NO_FATAL_FAILURE(StartServer());
    const auto watch = host::MakeJackWatch();
    ASSERT_TRUE(Within(10s, [&] { return watch->Answers(); })) << "the server went unseen";
    std::mutex mutex;
    std::vector<std::string> logged;
    sys::SetLogSink([&](const std::string& line) {
        const std::lock_guard lock(mutex);
        logged.push_back(line);
    });
    testing::internal::CaptureStderr();
    const uint64_t departures = watch->Departures();
    mServer->Kill();
    const bool told = Within(10s, [&] {
        const std::lock_guard lock(mutex);
        return watch->Departures() > departures &&
               std::any_of(logged.begin(), logged.end(),
                           [](const std::string& line) { return line.starts_with("JACK: "); });
    });
    const std::string raw = testing::internal::GetCapturedStderr();
    sys::SetLogSink(nullptr);
    EXPECT_TRUE(told) << "no line of libjack's reached the log; stderr had:\n" << raw;
    EXPECT_EQ(raw, "") << "lines reached stderr raw";
    for (const std::string& line : logged)
        EXPECT_EQ(line.find('\n'), std::string::npos) << "one line holds several: " << line;
}

namespace {

// libjack frees every client of the process at the open that follows one
// the server refused (a loaded server whose graph stood still refused one),
// saying so in a line of its own: the watch's client among them, while its
// server runs on. The watch counts that as a loss of its client, not as the
// server's end, never calls the freed client, and joins the server again.
TEST_F(JackWatchTest, AClientLibjackFreedWhileItsServerRunsIsMadeAgain) {
    ASSERT_NO_FATAL_FAILURE(StartServer());
    const auto watch = host::MakeJackWatch();
    ASSERT_TRUE(Within(10s, [&] { return watch->Answers() && watch->ServerFrames(); }));
    const uint64_t departures = watch->Departures();

    // An open on the worker, as the program opens, in which libjack says it
    // freed every client before it.
    jack_client_t* freeing = nullptr;
    host::JackWorker::Run([&] {
        freeing = host::JackClients::Open("Freeing", nullptr);
        host::JackClients::Note(
            "Jack server was closed but clients are still allocated, cleanup...");
    });
    ASSERT_TRUE(Within(30s, [] { return host::JackWorker::Idle(); }));
    ASSERT_NE(freeing, nullptr);

    EXPECT_TRUE(Within(10s, [&] { return watch->Departures() > departures; }))
        << "the freed client went unseen";
    EXPECT_TRUE(watch->ClientsLost()) << "taken for the server's end";
    EXPECT_FALSE(watch->ServerFrames()) << "frames read through the freed client";
    watch->ActedOn(watch->Departures());
    EXPECT_TRUE(Within(10s, [&] { return watch->Answers() && watch->ServerFrames(); }))
        << "the watch did not join the running server again";
    EXPECT_FALSE(watch->ClientsLost());
    EXPECT_EQ(watch->Departures(), departures + 1) << "one loss counted twice";
    jack_client_close(freeing);
}

} // namespace
