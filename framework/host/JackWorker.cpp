/*
 * Runs every libjack call that may wait on a server on one detached thread, one at a time in the
 * order they were handed in. Run queues a call and waits up to the patience for it to end, or
 * returns at once when the call already running has outlasted that patience. Queue never waits.
 * Ask and Hand wrap Run and rethrow the call's exception once it has ended; only Ask throws
 * JackNoAnswer when it has not. Settle waits for the queue to drain, with a bound on each call.
 */
#include "framework/host/JackWorker.h"

#include "framework/host/JackMessages.h"

#include <pthread.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace host {

namespace {

using Clock = std::chrono::steady_clock;

class Worker {
public:
    Worker() {
        // Before the first call to libjack, which may read them on any thread.
        RouteJackMessages();
        std::thread thread([this] { Serve(); });
        pthread_setname_np(thread.native_handle(), "jack-worker");
        // Lives until the process ends: a call stuck on a stalled server
        // must not hold the program's end.
        thread.detach();
    }

    // The ticket is shared with the queued call, so a call that finishes after the caller gave up
    // marks it without touching this frame. False means stalled or timed out, yet the call still
    // runs in its turn.
    bool Run(std::function<void()> call) {
        const auto ticket = std::make_shared<bool>(false); // guarded by mMutex
        std::unique_lock lock(mMutex);
        const bool stalled = StalledLocked();
        mCalls.push_back({std::move(call), ticket});
        mWake.notify_all();
        if (stalled)
            return false;
        return mDone.wait_for(lock, mPatience.load(), [&] { return *ticket; });
    }

    void Queue(std::function<void()> call) {
        const std::lock_guard lock(mMutex);
        mCalls.push_back({std::move(call), std::make_shared<bool>(false)});
        mWake.notify_all();
    }

    void SetPatience(std::chrono::milliseconds patience) { mPatience = patience; }

    bool Stalled() {
        const std::lock_guard lock(mMutex);
        return StalledLocked();
    }

    std::chrono::milliseconds RunningFor() {
        const std::lock_guard lock(mMutex);
        if (!mRunningSince)
            return {};
        return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - *mRunningSince);
    }

    bool Idle() {
        const std::lock_guard lock(mMutex);
        return mCalls.empty() && !mRunningSince;
    }

    // The deadline counts from when the running call began, or from now while calls wait untaken.
    // For example, with a 500 ms limit and a call 400 ms in, this waits at most 100 ms more.
    void Settle(std::chrono::milliseconds limit) {
        std::unique_lock lock(mMutex);
        while (!mCalls.empty() || mRunningSince) {
            // Not yet taken up by the worker: the next call's end wakes us.
            const auto until = mRunningSince ? *mRunningSince + limit : Clock::now() + limit;
            if (Clock::now() >= until)
                return;
            mDone.wait_until(lock, until);
        }
    }

private:
    struct Call {
        std::function<void()> run;
        std::shared_ptr<bool> ended;
    };

    // With a 2000 ms patience, a call running 2500 ms counts as stalled; an idle worker never
    // does.
    bool StalledLocked() const {
        return mRunningSince && Clock::now() - *mRunningSince > mPatience.load();
    }

    void Serve() {
        std::unique_lock lock(mMutex);
        for (;;) {
            mWake.wait(lock, [&] { return !mCalls.empty(); });
            Call call = std::move(mCalls.front());
            mCalls.pop_front();
            // Set before the lock is dropped, so Stalled, RunningFor and Idle never see a taken
            // call as absent.
            mRunningSince = Clock::now();
            lock.unlock();
            call.run();
            call.run = nullptr; // what it holds goes outside the lock too
            lock.lock();
            mRunningSince.reset();
            *call.ended = true;
            mDone.notify_all();
        }
    }

    std::mutex mMutex;
    std::condition_variable mWake;
    std::condition_variable mDone;
    std::deque<Call> mCalls;
    std::optional<Clock::time_point> mRunningSince;
    std::atomic<std::chrono::milliseconds> mPatience{kJackPatienceAtStart};
};

Worker& TheWorker() {
    // Never destroyed: its thread may still be inside libjack at the end.
    static auto* worker = new Worker;
    return *worker;
}

} // namespace

bool JackWorker::Run(std::function<void()> call) {
    return TheWorker().Run(std::move(call));
}

void JackWorker::Queue(std::function<void()> call) {
    TheWorker().Queue(std::move(call));
}

void JackWorker::SetPatience(std::chrono::milliseconds patience) {
    TheWorker().SetPatience(patience);
}

bool JackWorker::Stalled() {
    return TheWorker().Stalled();
}

std::chrono::milliseconds JackWorker::RunningFor() {
    return TheWorker().RunningFor();
}

void JackWorker::Settle(std::chrono::milliseconds limit) {
    TheWorker().Settle(limit);
}

bool JackWorker::Idle() {
    return TheWorker().Idle();
}

namespace {

// The call's exception, read by the caller only once the call has ended.
bool RunCatching(std::function<void()> call, bool queueWhileStalled) {
    // When stalled and not queueing, the throw comes before the call is queued, so that call never
    // runs.
    if (!queueWhileStalled && JackWorker::Stalled())
        throw JackNoAnswer();
    const auto error = std::make_shared<std::exception_ptr>();
    const bool ended = JackWorker::Run([error, call = std::move(call)] {
        try {
            call();
        } catch (...) {
            *error = std::current_exception();
        }
    });
    // The error is read only after the call ended, because until then the worker may still be
    // writing it.
    if (ended && *error)
        std::rethrow_exception(*error);
    return ended;
}

} // namespace

void JackWorker::Ask(std::function<void()> call) {
    if (!RunCatching(std::move(call), false))
        throw JackNoAnswer();
}

void JackWorker::Hand(std::function<void()> call) {
    RunCatching(std::move(call), true);
}

} // namespace host
