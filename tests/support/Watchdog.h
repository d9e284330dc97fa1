#pragma once

// A step that must end, watched from another thread: when it has not ended
// within its bound the program ends at once naming it, rather than hanging
// until CTest's timeout with nothing said. The bound is generous: how fast a
// step is belongs in a benchmark; that it ends, in the test.

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace omnar::test {

// What a program ended by the watchdog returns.
inline constexpr int kStepHung = 3;

// hungStatus: what the program returns when the step hangs (a program that
// has done its work before the step may end with its own status).
inline void EndsWithin(std::chrono::seconds bound, const std::string& step,
                       const std::function<void()>& action, int hungStatus = kStepHung) {
    std::mutex lock;
    std::condition_variable ended;
    bool done = false;
    std::thread watch([&] {
        std::unique_lock held(lock);
        if (!ended.wait_for(held, bound, [&] { return done; })) {
            std::fprintf(stderr, "%s did not end within %lld s\n", step.c_str(),
                         static_cast<long long>(bound.count()));
            std::fflush(stderr);
            std::_Exit(hungStatus);
        }
    });
    action();
    {
        const std::lock_guard held(lock);
        done = true;
    }
    ended.notify_one();
    watch.join();
}

} // namespace omnar::test
