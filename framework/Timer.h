#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace ak {
class TimeoutSource;
}

namespace vx {

// A repeating timer on the main loop that calls its callback with itself.
class Timer {
public:
    using Callback = std::function<void(Timer&)>;

    // The first tick comes as soon as the main loop runs. Throws
    // std::bad_function_call for an empty callback.
    static std::unique_ptr<Timer> Make(Callback callback, uint32_t intervalMs);

    virtual ~Timer() = default;
    // Ends the ticking; safe inside the callback and more than once.
    virtual void Stop() = 0;
    // The intervals since the last tick began, at least one: a main loop
    // held up (a slow machine, a call that waited) runs fewer ticks, and a
    // callback that counts time in ticks counts these instead.
    virtual uint32_t IntervalsElapsed() const { return 1; }
};

class Timer_impl final : public Timer {
public:
    Timer_impl(Callback callback, uint32_t intervalMs);
    ~Timer_impl() override;

    void Stop() override;
    uint32_t IntervalsElapsed() const override { return m_intervalsElapsed; }
    uint32_t IntervalMs() const { return m_intervalMs; }
    bool IsRunning() const { return m_source != nullptr; }

private:
    void Tick();

    std::unique_ptr<ak::TimeoutSource> m_source;
    Callback m_callback;
    uint32_t m_intervalMs;
    int64_t m_lastTickNs = -1;
    uint32_t m_intervalsElapsed = 1;
};

} // namespace vx
