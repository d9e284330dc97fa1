// The watch, a view of the program's one JACK client, on a real server that
// ends and comes back, with the server's end put between the client's open
// and its activation, or while an open is held on the JACK worker: the
// program keeps exactly one client, on the server that runs, and opens none
// while a server's end is not acted on.
#include "framework/host/JackMessages.h"
#include "framework/host/JackServer.h"
#include "framework/host/JackSession.h"
#include "framework/host/JackWorker.h"
#include "framework/host/PortMatch.h"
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
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

using namespace std::chrono_literals;
using omnar::test::Within;

namespace {

// Called on the JACK worker before the program's client is opened, and
// before it is activated (the test links with --wrap).
std::function<void()> gBeforeOpen;
std::function<void()> gBeforeActivate;
std::atomic<int> gProgramOpens{0};
// Every name the server gave the program's clients: one opened while another
// of them is still registered is renamed.
std::mutex gProgramNamesMutex;
std::vector<std::string> gProgramNames;

} // namespace

extern "C" jack_client_t* __real_jack_client_open(const char* name, jack_options_t options,
                                                  jack_status_t* status, ...);
// Counts the program's clients opened, then opens as asked.
extern "C" jack_client_t* __wrap_jack_client_open(const char* name, jack_options_t options,
                                                  jack_status_t* status, ...) {
    const bool program = name && std::string_view(name) == host::kProgramClientName;
    if (program) {
        ++gProgramOpens;
        if (const auto before = std::exchange(gBeforeOpen, nullptr))
            before();
    }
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
    if (program && client) {
        const std::lock_guard lock(gProgramNamesMutex);
        const std::string given = jack_get_client_name(client);
        if (std::find(gProgramNames.begin(), gProgramNames.end(), given) == gProgramNames.end())
            gProgramNames.push_back(given);
    }
    return client;
}

extern "C" int __real_jack_activate(jack_client_t* client);
extern "C" int __wrap_jack_activate(jack_client_t* client) {
    if (const auto before = std::exchange(gBeforeActivate, nullptr))
        before();
    return __real_jack_activate(client);
}

namespace {

// Holds the JACK worker in a hook until the test lets it go.
class WorkerHold {
public:
    // On the worker.
    void Hold() {
        std::unique_lock lock(mMutex);
        mHeld = true;
        mChanged.notify_all();
        mChanged.wait_for(lock, 60s, [&] { return mReleased; });
    }
    bool AwaitHeld() {
        std::unique_lock lock(mMutex);
        return mChanged.wait_for(lock, 30s, [&] { return mHeld; });
    }
    void Release() {
        const std::lock_guard lock(mMutex);
        mReleased = true;
        mChanged.notify_all();
    }

private:
    std::mutex mMutex;
    std::condition_variable mChanged;
    bool mHeld = false;
    bool mReleased = false;
};

class JackWatchTest : public devsim::test::JackServerTest {
protected:
    void TearDown() override {
        gBeforeOpen = nullptr;
        gBeforeActivate = nullptr;
        host::JackWorker::SetPatience(host::kJackPatienceAtStart);
        mWatch.reset();
        mSession.reset(); // its client leaves the server before the server ends
        host::JackWorker::Settle(30s);
        JackServerTest::TearDown();
    }

    void MakeWatch() {
        mSession = std::make_shared<host::JackSession>(host::kProgramClientName);
        mWatch = host::MakeJackWatch(mSession);
    }
    // As the host does at each look: whatever of a server's end was told, it
    // holds nothing of it.
    bool ActedOnAndAnswers() {
        mWatch->ActedOn(mWatch->Departures());
        return mWatch->Answers();
    }

    // The program's clients on the server now, looked up by every name the
    // server ever gave one. Asked only while the program holds no client of
    // a gone server: libjack would free that one at the witness's open.
    static int ProgramClientsOnServer() {
        jack_client_t* witness = jack_client_open("Witness", JackNoStartServer, nullptr);
        if (!witness)
            return -1;
        std::vector<std::string> names;
        {
            const std::lock_guard lock(gProgramNamesMutex);
            names = gProgramNames;
        }
        int count = 0;
        for (const std::string& name : names) {
            char* uuid = jack_get_uuid_for_client_name(witness, name.c_str());
            count += uuid != nullptr;
            jack_free(uuid);
        }
        jack_client_close(witness);
        return count;
    }

    std::shared_ptr<host::JackSession> mSession;
    std::unique_ptr<host::IJackWatch> mWatch;
};

// Taken for an answer, that server's end would never be told: the host would
// make its ports on a dead server and call them.
TEST_F(JackWatchTest, AServerEndingAsTheClientJoinsItIsNoAnswer) {
    ASSERT_NO_FATAL_FAILURE(StartServer());
    MakeWatch();
    gBeforeActivate = [&] { mServer->Stop(10s); };
    EXPECT_FALSE(mWatch->Answers()) << "a server that ended as the client joined it answered";
    EXPECT_FALSE(ActedOnAndAnswers());

    ASSERT_NO_FATAL_FAILURE(StartServer());
    EXPECT_TRUE(Within(10s, [&] { return ActedOnAndAnswers(); })) << "the next server went unseen";
    const uint64_t departures = mWatch->Departures();
    mServer->Stop(10s);
    EXPECT_TRUE(Within(10s, [&] { return mWatch->Departures() > departures; }))
        << "the next server's end went untold";
    EXPECT_FALSE(mWatch->Answers());
}

// While a server's end is not acted on the host still holds what it made on
// the gone client: the watch opens nothing, even with a new server there to
// answer, and once the end is acted on it joins that server.
TEST_F(JackWatchTest, NothingIsOpenedBeforeAServersEndIsActedOn) {
    ASSERT_NO_FATAL_FAILURE(StartServer());
    MakeWatch();
    ASSERT_TRUE(Within(10s, [&] { return mWatch->Answers(); }));
    const uint64_t departures = mWatch->Departures();
    mServer->Stop(10s);
    ASSERT_TRUE(Within(10s, [&] { return mWatch->Departures() > departures; }))
        << "the server's end went untold";
    ASSERT_NO_FATAL_FAILURE(StartServer());

    const int opened = gProgramOpens.load();
    EXPECT_FALSE(mWatch->Answers()) << "answered before the end was acted on";
    EXPECT_EQ(gProgramOpens.load(), opened) << "a client opened before the end was acted on";

    EXPECT_TRUE(Within(10s, [&] { return ActedOnAndAnswers(); })) << "the new server went unseen";
    EXPECT_GT(gProgramOpens.load(), opened);
}

// A server that ends and comes back finds the program on it as one client,
// under the program's own name (no other of its clients holding that), made
// once however often the watch looks, its end counted once.
TEST_F(JackWatchTest, AServersReturnFindsExactlyOneClientOnTheNewServer) {
    ASSERT_NO_FATAL_FAILURE(StartServer());
    MakeWatch();
    ASSERT_TRUE(Within(10s, [&] { return mWatch->Answers(); })) << "the server went unseen";
    const struct {
        const char* how;
        std::function<void()> end;
    } ends[] = {
        {"the server killed", [&] { mServer->Kill(); }},
        {"the server stopped", [&] { mServer->Stop(10s); }},
    };
    for (const auto& row : ends) {
        SCOPED_TRACE(row.how);
        const uint64_t departures = mWatch->Departures();
        row.end();
        if (!Within(10s, [&] { return mWatch->Departures() > departures; })) {
            ADD_FAILURE() << "the server's end went untold";
            continue;
        }
        EXPECT_FALSE(mWatch->Answers()) << "answered for the gone server";
        ASSERT_NO_FATAL_FAILURE(StartServer());
        const uint64_t generation = mSession->Generation();
        if (!Within(10s, [&] { return ActedOnAndAnswers(); })) {
            ADD_FAILURE() << "the new server went unseen";
            continue;
        }
        // The looks of the editor's timer, each finding the client made.
        for (int look = 0; look < 5; ++look)
            EXPECT_TRUE(mWatch->Answers());
        EXPECT_EQ(mWatch->Departures(), departures + 1) << "one end counted twice";
        EXPECT_EQ(mSession->Generation(), generation + 1) << "clients made for one return";
        EXPECT_EQ(mSession->Name(), host::kProgramClientName) << "another client held the name";
        EXPECT_EQ(ProgramClientsOnServer(), 1) << "the program's clients on the new server";
    }
}

// Where the JACK worker's open stands when its server ends.
enum class Held { BeforeOpen, BeforeActivation, EndedNotTaken };

struct HeldCase {
    const char* name;
    Held held;
};

void PrintTo(const HeldCase& c, std::ostream* os) {
    *os << c.name;
}

class JackWatchOvertaken : public JackWatchTest, public ::testing::WithParamInterface<HeldCase> {};

// An open still under way on the JACK worker when its server ends, or ended
// and not yet taken by a look when it does, leaves no client behind: once
// the new server answers the program has exactly one client there.
TEST_P(JackWatchOvertaken, AnOpenOvertakenByAnEndLeavesNoClientBehind) {
    const Held held = GetParam().held;
    ASSERT_NO_FATAL_FAILURE(StartServer());
    MakeWatch();
    WorkerHold hold;
    (held == Held::BeforeOpen ? gBeforeOpen : gBeforeActivate) = [&] { hold.Hold(); };
    // The look gives up waiting for the held open.
    host::JackWorker::SetPatience(10ms);
    EXPECT_FALSE(mWatch->Answers()) << "a held open answered";
    ASSERT_TRUE(hold.AwaitHeld()) << "the open never began";
    host::JackWorker::SetPatience(host::kJackPatienceAtStart);

    const uint64_t departures = mWatch->Departures();
    if (held == Held::EndedNotTaken) {
        hold.Release();
        host::JackWorker::Settle(30s);
        ASSERT_TRUE(host::JackWorker::Idle()) << "the held open never ended";
        mServer->Kill();
        EXPECT_TRUE(Within(10s, [&] { return mWatch->Departures() > departures; }))
            << "the server's end went untold to the client not yet taken";
        ASSERT_NO_FATAL_FAILURE(StartServer());
    } else {
        mServer->Kill();
        ASSERT_NO_FATAL_FAILURE(StartServer());
        hold.Release();
        host::JackWorker::Settle(30s);
        ASSERT_TRUE(host::JackWorker::Idle()) << "the held open never ended";
    }

    ASSERT_TRUE(Within(10s, [&] { return ActedOnAndAnswers(); })) << "the new server went unseen";
    EXPECT_EQ(ProgramClientsOnServer(), 1) << "the program's clients on the new server";
}

INSTANTIATE_TEST_SUITE_P(
    , JackWatchOvertaken,
    ::testing::Values(HeldCase{"BeforeTheClientsOpen", Held::BeforeOpen},
                      HeldCase{"BetweenTheOpenAndTheActivation", Held::BeforeActivation},
                      HeldCase{"OnceTheOpenEndedBeforeALookTookIt", Held::EndedNotTaken}),
    [](const auto& info) { return std::string(info.param.name); });

// libjack tells a server's end on the client's own thread, in lines of its
// own: they go through the program's log, one prefixed line each, and none
// reaches stderr raw. libjack's thread only leaves them: the log is written
// (its lock taken, its line built) on the thread that writes them out, as
// the program's main loop does, never on libjack's.
TEST_F(JackWatchTest, LibjacksLinesGoThroughTheProgramsLog) {
    ASSERT_NO_FATAL_FAILURE(StartServer());
    MakeWatch();
    ASSERT_TRUE(Within(10s, [&] { return mWatch->Answers(); })) << "the server went unseen";
    std::mutex mutex;
    std::vector<std::string> logged;
    std::vector<std::thread::id> loggedOn;
    sys::SetLogSink([&](const std::string& line) {
        const std::lock_guard lock(mutex);
        logged.push_back(line);
        loggedOn.push_back(std::this_thread::get_id());
    });
    testing::internal::CaptureStderr();
    const uint64_t departures = mWatch->Departures();
    mServer->Kill();
    const bool told = Within(10s, [&] {
        host::WriteJackLines();
        const std::lock_guard lock(mutex);
        return mWatch->Departures() > departures &&
               std::any_of(logged.begin(), logged.end(),
                           [](const std::string& line) { return line.starts_with("JACK: "); });
    });
    const std::string raw = testing::internal::GetCapturedStderr();
    sys::SetLogSink(nullptr);
    EXPECT_TRUE(told) << "no line of libjack's reached the log; stderr had:\n" << raw;
    EXPECT_EQ(raw, "") << "lines reached stderr raw";
    for (size_t i = 0; i < logged.size(); ++i) {
        EXPECT_EQ(logged[i].find('\n'), std::string::npos)
            << "one line holds several: " << logged[i];
        EXPECT_EQ(loggedOn[i], std::this_thread::get_id())
            << "written on libjack's thread: " << logged[i];
    }
}

} // namespace
