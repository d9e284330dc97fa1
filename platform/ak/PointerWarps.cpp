#include "platform/ak/PointerWarps.h"

#include <algorithm>
#include <cmath>

namespace ak {

void PointerWarps::Warped(Point target) {
    // A second warp to the target of one still in flight lands where that
    // one put the pointer and moves it no further: kept, it would wait for a
    // motion that never comes.
    if (m_inFlight.empty() || m_inFlight.back().x != target.x || m_inFlight.back().y != target.y)
        m_inFlight.push_back(target);
    m_believed = target;
}

std::optional<Point> PointerWarps::Reported(Point onScreen, bool motion) {
    if (motion) {
        const auto own = std::find_if(m_inFlight.begin(), m_inFlight.end(), [&](Point target) {
            return std::abs(onScreen.x - target.x) <= 0.5 && std::abs(onScreen.y - target.y) <= 0.5;
        });
        if (own != m_inFlight.end()) {
            // Warps land in order: those before it moved nothing.
            m_inFlight.erase(m_inFlight.begin(), own + 1);
            m_reported = onScreen;
            if (m_inFlight.empty())
                m_believed = onScreen;
            return std::nullopt;
        }
    }
    if (!m_reported)
        m_believed = onScreen;
    else
        m_believed = {m_believed.x + onScreen.x - m_reported->x,
                      m_believed.y + onScreen.y - m_reported->y};
    m_reported = onScreen;
    return m_believed;
}

} // namespace ak
