#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <utility>

namespace ak {

struct TickSource;

// A repeating timer on the main loop. The first tick comes on the loop's next
// iteration (Start::Now) or at the grid's first point at least an interval
// away (Start::AfterInterval), then one at each point of a fixed grid of the
// interval on the monotonic clock, shared by every timer of that interval: a
// late tick moves to the next point of the grid, so ticks are skipped, never
// bunched. A tick never re-enters itself, even when its callback runs a
// nested loop.
class TimeoutSource {
public:
    enum class Start { Now, AfterInterval };

    // Throws std::bad_function_call for an empty callback. The grid keeps
    // microseconds, so a rate such as 60 a second holds on average though the
    // loop wakes to the millisecond.
    TimeoutSource(std::chrono::microseconds interval, std::function<void()> tick,
                  Start start = Start::Now);
    // Whole milliseconds, at least one.
    TimeoutSource(uint32_t intervalMs, std::function<void()> tick, Start start = Start::Now)
        : TimeoutSource(std::chrono::milliseconds(intervalMs > 0 ? intervalMs : 1), std::move(tick),
                        start) {}
    ~TimeoutSource();
    TimeoutSource(const TimeoutSource&) = delete;
    TimeoutSource& operator=(const TimeoutSource&) = delete;

    // Ends the ticking; safe inside the tick and more than once.
    void Cancel();
    bool IsActive() const { return m_source != nullptr; }

private:
    TickSource* m_source;
};

} // namespace ak
