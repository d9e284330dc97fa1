// The callbacks the program's one client really gives libjack, on a real
// server: libjack cancels its threads asynchronously wherever they are, so
// each must hold a cancel off for its whole body and let it act only as it
// returns. The test links with --wrap to see what the client registers.
#include "framework/host/JackSession.h"
#include "framework/host/JackWorker.h"
#include "framework/host/PortMatch.h"
#include "tests/devsim/JackServerFixture.h"
#include "tests/support/Within.h"

#include <jack/jack.h>
#include <pthread.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

using namespace host;
using namespace std::chrono_literals;
using omnar::test::Within;

namespace {

// What the program's client registered last, of each kind.
struct Registered {
    std::mutex mutex;
    JackShutdownCallback shutdown = nullptr;
    JackPortRegistrationCallback portRegistration = nullptr;
    JackClientRegistrationCallback clientRegistration = nullptr;
    void* shutdownArg = nullptr;
    void* portArg = nullptr;
    void* clientArg = nullptr;
};

Registered gRegistered;

template <class Callback>
void Keep(Callback& kept, void*& keptArg, Callback callback, void* arg) {
    const std::lock_guard lock(gRegistered.mutex);
    kept = callback;
    keptArg = arg;
}

} // namespace

extern "C" int __real_jack_on_shutdown(jack_client_t*, JackShutdownCallback, void*);
extern "C" int __wrap_jack_on_shutdown(jack_client_t* client, JackShutdownCallback callback,
                                       void* arg) {
    Keep(gRegistered.shutdown, gRegistered.shutdownArg, callback, arg);
    return __real_jack_on_shutdown(client, callback, arg);
}

extern "C" int __real_jack_set_port_registration_callback(jack_client_t*,
                                                          JackPortRegistrationCallback, void*);
extern "C" int __wrap_jack_set_port_registration_callback(jack_client_t* client,
                                                          JackPortRegistrationCallback callback,
                                                          void* arg) {
    Keep(gRegistered.portRegistration, gRegistered.portArg, callback, arg);
    return __real_jack_set_port_registration_callback(client, callback, arg);
}

extern "C" int __real_jack_set_client_registration_callback(jack_client_t*,
                                                            JackClientRegistrationCallback, void*);
extern "C" int __wrap_jack_set_client_registration_callback(jack_client_t* client,
                                                            JackClientRegistrationCallback callback,
                                                            void* arg) {
    Keep(gRegistered.clientRegistration, gRegistered.clientArg, callback, arg);
    return __real_jack_set_client_registration_callback(client, callback, arg);
}

namespace {

// A call made on a thread of its own with a cancel already sent to it and
// not yet acted on: a callback that holds cancels off for its body and acts
// on them as it returns ends the thread there, its body whole; one that
// does not returns, and the thread runs on.
struct PendingCancelCall {
    std::function<void()> call;
    std::atomic<bool> ranOn{false};
};

void* CallWithACancelPending(void* pending) {
    auto* self = static_cast<PendingCancelCall*>(pending);
    pthread_setcanceltype(PTHREAD_CANCEL_DEFERRED, nullptr);
    pthread_setcancelstate(PTHREAD_CANCEL_ENABLE, nullptr);
    pthread_cancel(pthread_self());
    self->call();
    self->ranOn = true;
    return nullptr;
}

// Whether the thread went on past the call.
bool RanOnPastTheCall(std::function<void()> call) {
    PendingCancelCall pending{std::move(call)};
    pthread_t thread;
    if (pthread_create(&thread, nullptr, &CallWithACancelPending, &pending) != 0) {
        ADD_FAILURE() << "no thread";
        return true;
    }
    pthread_join(thread, nullptr);
    return pending.ranOn.load();
}

// The stream's callback, in the client's process callback on libjack's
// thread: counts the cycles in which a cancel could have acted.
struct CancelStates {
    std::atomic<int> cycles{0};
    std::atomic<int> cancellable{0};
};

int NoteCancelState(double*, double*, unsigned, void* user) {
    auto& states = *static_cast<CancelStates*>(user);
    int state = PTHREAD_CANCEL_ENABLE;
    pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, &state);
    pthread_setcancelstate(state, nullptr);
    states.cancellable += state == PTHREAD_CANCEL_ENABLE;
    ++states.cycles;
    return 0;
}

class JackSessionCallbacks : public devsim::test::JackServerTest {
protected:
    void TearDown() override {
        mSession.reset(); // its client leaves the server before the server ends
        JackWorker::Settle(30s);
        JackServerTest::TearDown();
    }

    // Outlives the client, whose last cycle may still read it.
    CancelStates mStates;
    std::unique_ptr<JackSession> mSession;
};

} // namespace

// The process callback as libjack's own thread runs it, the stream's ports
// served: no cycle of it can be cut short by a cancel.
TEST_F(JackSessionCallbacks, TheProcessCallbackRunsWithCancelsHeldOff) {
    ASSERT_NO_FATAL_FAILURE(StartServer());
    mSession = std::make_unique<JackSession>(kProgramClientName);
    unsigned frames = 256;
    // A bound, not a speed: the open goes on on the worker past its patience.
    ASSERT_TRUE(Within(30s, [&] {
        try {
            mSession->OpenAudio({"system", 2, 0}, nullptr, mServerRate, frames, &NoteCancelState,
                                &mStates);
            return true;
        } catch (const JackNoAnswer&) {
            return false;
        }
    })) << "the stream did not open";
    mSession->RunAudio(true);
    EXPECT_TRUE(Within(10s, [&] { return mStates.cycles.load() >= 3; })) << "the stream never ran";
    mSession->RunAudio(false);
    mSession->CloseAudio();
    EXPECT_EQ(mStates.cancellable.load(), 0)
        << "of " << mStates.cycles.load() << " cycles, some could be cancelled";
}

// The end and news callbacks the client registered, each called with a
// cancel pending: its body runs whole, and the cancel acts as it returns.
// The end last: the client counts as gone after it.
TEST_F(JackSessionCallbacks, TheEndAndNewsCallbacksHoldACancelOffUntilTheyReturn) {
    ASSERT_NO_FATAL_FAILURE(StartServer());
    mSession = std::make_unique<JackSession>(kProgramClientName);
    ASSERT_TRUE(Within(30s, [&] { return mSession->Reach(); })) << mSession->Failure();
    Registered got;
    {
        const std::lock_guard lock(gRegistered.mutex);
        got.shutdown = gRegistered.shutdown;
        got.portRegistration = gRegistered.portRegistration;
        got.clientRegistration = gRegistered.clientRegistration;
        got.shutdownArg = gRegistered.shutdownArg;
        got.portArg = gRegistered.portArg;
        got.clientArg = gRegistered.clientArg;
    }
    ASSERT_NE(got.shutdown, nullptr);
    ASSERT_NE(got.portRegistration, nullptr);
    ASSERT_NE(got.clientRegistration, nullptr);
    const struct {
        const char* name;
        std::function<void()> call;
        std::function<uint64_t()> told; // grows once the body has run
    } cases[] = {
        {"a port's news", [&] { got.portRegistration(1, 1, got.portArg); },
         [&] { return mSession->News(); }},
        {"a client's news", [&] { got.clientRegistration("Other", 1, got.clientArg); },
         [&] { return mSession->News(); }},
        {"the server's end", [&] { got.shutdown(got.shutdownArg); },
         [&] { return mSession->Departures(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const uint64_t before = c.told();
        EXPECT_FALSE(RanOnPastTheCall(c.call)) << "the cancel did not act as the callback returned";
        EXPECT_GT(c.told(), before) << "the cancel cut the callback short";
    }
}
