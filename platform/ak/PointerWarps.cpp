#include "platform/ak/PointerWarps.h"

#include <algorithm>
#include <cmath>

namespace ak {

namespace {

bool Near(Point a, Point b) {
    return std::abs(a.x - b.x) <= 0.5 && std::abs(a.y - b.y) <= 0.5;
}

} // namespace

bool PointerWarps::Warped(Point target) {
    if (!m_warpsLand)
        return true;
    // Every motion reported before the one in flight lands was made before
    // it: that warp alone puts the pointer on its target.
    if (!m_inFlight.empty() && Near(m_inFlight.back(), target)) {
        m_believed = target;
        return false;
    }
    m_inFlight.push_back(target);
    m_believed = target;
    return true;
}

std::optional<Point> PointerWarps::Reported(Point onScreen, Report report) {
    if (report == Report::Motion) {
        const auto own = std::find_if(m_inFlight.begin(), m_inFlight.end(),
                                      [&](Point target) { return Near(onScreen, target); });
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
    const Point at = m_believed;
    if (report == Report::Press)
        ++m_buttonsHeld;
    if (report == Report::Release && m_buttonsHeld > 0 && --m_buttonsHeld == 0 &&
        !m_inFlight.empty()) {
        // Where a warp still lands, its motion then takes the pointer there
        // as a move of the user's would.
        m_inFlight.clear();
        m_believed = onScreen;
    }
    return at;
}

} // namespace ak
