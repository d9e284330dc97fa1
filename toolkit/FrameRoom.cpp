/*
 * Computes how much horizontal room a line of text between two heights has inside a stroked
 * outline, either a rounded rectangle or an ellipse. Both shrink the shape by half the stroke,
 * then narrow the span by how far the curved edge reaches in at whichever line edge cuts in more.
 * A line that cannot fit collapses to zero width, at the left edge for the rectangle and at the
 * centre for the ellipse.
 */
#include "toolkit/FrameRoom.h"

#include <algorithm>
#include <cmath>

namespace vx::ui {

namespace {

// How far a corner arc of the radius stands in from its straight side at a
// distance `into` from where the arc begins along the other side.
float ArcInset(float radius, float into) {
    if (into <= 0.f)
        return 0.f;
    if (into >= radius)
        return radius;
    return radius - std::sqrt(radius * radius - into * into);
}

// An inverted span (right at or before left) becomes zero width at left, so callers never receive
// a negative width.
IRECT Across(float left, float right, float top, float bottom) {
    return left < right ? IRECT{left, top, right, bottom} : IRECT{left, top, left, bottom};
}

} // namespace

IRECT RoomInside(const RoundedFrame& f, float top, float bottom) {
    const float half = f.thickness / 2.f;
    const IRECT inner = f.rect.GetPadded(-half);
    if (top < inner.T || bottom > inner.B)
        return Across(inner.L, inner.L, top, bottom);
    float inset[4];
    for (int i = 0; i < 4; ++i) {
        const float radius = std::max(0.f, f.radius[i] - half);
        // Corners 0 and 1 are measured from the top, corners 2 and 3 from the bottom. With inner.T
        // 0, radius 10 and top 4, into is 6 and the inset is 10 - sqrt(100 - 36) = 2.
        const float into = i < 2 ? inner.T + radius - top : bottom - (inner.B - radius);
        inset[i] = ArcInset(radius, into);
    }
    return Across(inner.L + std::max(inset[0], inset[2]), inner.R - std::max(inset[1], inset[3]),
                  top, bottom);
}

IRECT RoomInsideEllipse(const IRECT& r, float thickness, float top, float bottom) {
    const IRECT inner = r.GetPadded(-thickness / 2.f);
    const float a = inner.W() / 2.f, b = inner.H() / 2.f;
    const float dy = std::max(std::fabs(top - inner.MH()), std::fabs(bottom - inner.MH()));
    if (b <= 0.f || dy >= b)
        return Across(inner.MW(), inner.MW(), top, bottom);
    // With a half-height b of 20 and dy of 12, the half-width is a * sqrt(1 - 0.36) = 0.8a.
    const float halfWidth = a * std::sqrt(1.f - (dy / b) * (dy / b));
    return Across(inner.MW() - halfWidth, inner.MW() + halfWidth, top, bottom);
}

} // namespace vx::ui
