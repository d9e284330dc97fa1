#include "framework/Timer.h"

#include "platform/ak/TimeoutSource.h"
#include "platform/sys/MonotonicTime.h"

#include <algorithm>

namespace vx {

std::unique_ptr<Timer> Timer::Make(Callback callback, uint32_t intervalMs) {
    return std::make_unique<Timer_impl>(std::move(callback), intervalMs);
}

Timer_impl::Timer_impl(Callback callback, uint32_t intervalMs)
    : m_callback(std::move(callback)), m_intervalMs(intervalMs) {
    if (!m_callback)
        throw std::bad_function_call();
    m_source = std::make_unique<ak::TimeoutSource>(intervalMs, [this] { Tick(); });
}

Timer_impl::~Timer_impl() {
    Stop();
}

// Counted in the points of the clock's grid the ticks fall on (see
// TimeoutSource): a late tick and the on-time one after it count the
// intervals that passed, never more.
void Timer_impl::Tick() {
    const int64_t now = sys::MonotonicNanoseconds();
    if (m_lastTickNs >= 0 && m_intervalMs > 0) {
        const int64_t intervalNs = int64_t(m_intervalMs) * 1000000;
        const int64_t intervals = now / intervalNs - m_lastTickNs / intervalNs;
        m_intervalsElapsed = uint32_t(std::clamp<int64_t>(intervals, 1, UINT32_MAX));
    }
    m_lastTickNs = now;
    m_callback(*this);
}

void Timer_impl::Stop() {
    // The main loop keeps a tick that is running alive until it returns.
    m_source.reset();
}

} // namespace vx
