#pragma once

#include "platform/ak/Geometry.h"

#include <deque>
#include <optional>

namespace ak {

// Our warps of the pointer as the window system takes them: late. Until a
// warp lands, the motions it reports were made from where the pointer stood
// before; the program, which moved the pointer at once, measures them from
// the warp's target instead. The motion a warp itself causes is not the
// user's. Screen points throughout.
class PointerWarps {
public:
    void Warped(Point target);
    // A pointer position the window system reported (motion: it moved
    // there): where the program has the pointer, or nothing for a warp's own
    // motion.
    std::optional<Point> Reported(Point onScreen, bool motion);
    // Warps whose motion has not come yet. A warp to where the pointer
    // already stood causes none: it stays here until a motion lands there.
    bool InFlight() const { return !m_inFlight.empty(); }

private:
    std::deque<Point> m_inFlight;
    std::optional<Point> m_reported; // the window system's last
    Point m_believed;                // the program's, the same while none is in flight
};

} // namespace ak
