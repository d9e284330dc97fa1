#pragma once

#include "toolkit/IRECT.h"

namespace vx::ui {

// A stroked outline drawn around a label: a rectangle with rounded corners.
struct RoundedFrame {
    IRECT rect;
    float radius[4]; // top left, top right, bottom left, bottom right
    float thickness;
};

// Where a line of letters between `top` and `bottom` may stand inside the
// frame's stroke: across, the inside of the stroke narrowed where a rounded
// corner reaches into the line; down, top to bottom. Empty across when the
// line reaches past the stroke.
IRECT RoomInside(const RoundedFrame& frame, float top, float bottom);

// The same inside the stroke of the ellipse that fills `r`.
IRECT RoomInsideEllipse(const IRECT& r, float thickness, float top, float bottom);

} // namespace vx::ui
