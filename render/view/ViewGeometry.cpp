/*
 * Converts panel units to view points and frames per second to a timer interval, with the rounding
 * the view's size and tooltip rectangles use.
 */
#include "render/view/ViewGeometry.h"

#include <cmath>

namespace vx::ui {

ak::Size PanelViewSize(int width, int height, float drawScale) {
    return {std::trunc(double(float(width) * drawScale)),
            std::trunc(double(float(height) * drawScale))};
}

ak::Rect ViewRectOf(const IRECT& r, float s) {
    const double x = std::floor(double(r.L * s));
    const double y = std::floor(double(r.T * s));
    // At scale 2, {10.2, 5, 20.5, 15} gives x 20, y 10, width 41 - 20 = 21 and height 30 - 10 =
    // 20.
    return {{x, y}, {std::ceil(double(r.R * s)) - x, std::ceil(double(r.B * s)) - y}};
}

std::chrono::microseconds FrameInterval(int fps) {
    if (fps <= 0)
        fps = 60;
    // At 60 fps, lround(16666.7) gives 16667 microseconds. A rate so high that this rounds to 0 is
    // clamped to 1.
    const long us = std::lround(1e6 / fps);
    return std::chrono::microseconds(us < 1 ? 1 : us);
}

} // namespace vx::ui
