// libjack runs its threads asynchronously cancellable and cancels them at a
// client's close or an open that failed, wherever they are: often in the
// program's handler of the message that tells why ("Cannot read socket"),
// which only copies it (JackLinesTest). What the program does in a callback
// must end whole, and the thread end as libjack asked only once it returns.
#include "framework/host/JackCallbacks.h"
#include "tests/support/Within.h"

#include <gtest/gtest.h>
#include <jack/jack.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>

using namespace host;
using namespace std::chrono_literals;
using omnar::test::Within;

namespace {

// What a callback does, held where the test can cancel its thread: it waits
// for the cancel to have been sent, then enters the kernel once more, whose
// return delivers any cancel not held off.
struct HeldCallback {
    std::atomic<bool> entered{false};
    std::atomic<bool> cancelSent{false};
    std::atomic<bool> finished{false};
    // The thread went on past the callback, as if never cancelled.
    std::atomic<bool> ranOn{false};

    void Run() {
        entered = true;
        Within(10s, [&] { return cancelSent.load(); });
        syscall(SYS_getpid);
        finished = true;
    }
};

HeldCallback* gHeld = nullptr;

int Cycle(jack_nframes_t, void* held) {
    static_cast<HeldCallback*>(held)->Run();
    return 0;
}

// As libjack starts its threads.
void* RunAsLibjacksThread(void* call) {
    pthread_setcanceltype(PTHREAD_CANCEL_ASYNCHRONOUS, nullptr);
    (*static_cast<const std::function<void()>*>(call))();
    gHeld->ranOn = true;
    return nullptr;
}

struct CallbackCase {
    const char* what;
    std::function<void()> call;
};

} // namespace

TEST(JackCallbacks, ACancelSentDuringACallbackActsOnlyAsItReturns) {
    const CallbackCase cases[] = {
        {"a process callback", [] { Uncancelled<&Cycle>::Call(256, gHeld); }},
    };
    for (const auto& [what, call] : cases) {
        SCOPED_TRACE(what);
        HeldCallback held;
        gHeld = &held;
        pthread_t thread;
        ASSERT_EQ(pthread_create(&thread, nullptr, &RunAsLibjacksThread,
                                 const_cast<std::function<void()>*>(&call)),
                  0);
        const bool entered = Within(10s, [&] { return held.entered.load(); });
        pthread_cancel(thread);
        held.cancelSent = true;
        // (This glibc's join gives no PTHREAD_CANCELED for a cancel held off.)
        pthread_join(thread, nullptr);
        ASSERT_TRUE(entered) << "the callback never ran";
        EXPECT_TRUE(held.finished) << "the cancel cut the callback short";
        EXPECT_FALSE(held.ranOn) << "the cancel was lost: the thread went on";
    }
    gHeld = nullptr;
}
