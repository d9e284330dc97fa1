#pragma once

// A condition polled until it holds or a generous bound is up: tests wait for
// what they mean, never for a count of turns. The period suits where the
// condition lies: this process's threads, or another process that announces
// nothing.

#include <chrono>
#include <functional>
#include <thread>

namespace omnar::test {

inline bool Within(std::chrono::milliseconds limit, const std::function<bool()>& condition,
                   std::chrono::milliseconds period = std::chrono::milliseconds(5)) {
    for (const auto deadline = std::chrono::steady_clock::now() + limit;
         std::chrono::steady_clock::now() < deadline;) {
        if (condition())
            return true;
        std::this_thread::sleep_for(period);
    }
    return condition();
}

} // namespace omnar::test
