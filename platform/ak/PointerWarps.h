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
    // warpsLand: whether the window system moves the pointer when asked.
    // Some never do (Wayland's): there a warp moves nothing and no motion of
    // its own comes, so the pointer stays where the window system says.
    explicit PointerWarps(bool warpsLand = true) : m_warpsLand(warpsLand) {}

    enum class Report { Motion, Press, Release };

    // Whether the warp must go to the window system: one to the target of a
    // warp still in flight would move the pointer no further, yet the X
    // server sends a motion for it too, which GDK, merging again once the
    // first landed, would fold the hand's next motion into.
    bool Warped(Point target);
    // A pointer position the window system reported: where the program has
    // the pointer, or nothing for a warp's own motion. The last button's
    // release ends the drag: warps still in flight are dropped, and a
    // motion onto their targets later is the user's.
    std::optional<Point> Reported(Point onScreen, Report report);
    // Warps whose motion has not come yet, until the drag ends.
    bool InFlight() const { return !m_inFlight.empty(); }

private:
    bool m_warpsLand;
    int m_buttonsHeld = 0;
    std::deque<Point> m_inFlight;
    std::optional<Point> m_reported; // the window system's last
    Point m_believed;                // the program's, the same while none is in flight
};

} // namespace ak
