// The watch's own client on a real JACK server, with the server's end put
// between the watch's open and its activation: a stopping server still takes
// new clients for a moment, and tells one of its end before the watch has
// asked to hear of it.
#include "framework/host/JackServer.h"
#include "tests/devsim/JackServerFixture.h"
#include "tests/support/Within.h"

#include <jack/jack.h>

#include <chrono>
#include <functional>
#include <utility>

using namespace std::chrono_literals;
using omnar::test::Within;

namespace {

// Called by the watch's jack_activate (the test links with --wrap) before
// the real one runs.
std::function<void()> gBeforeActivate;

} // namespace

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
        JackServerTest::TearDown();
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

} // namespace
