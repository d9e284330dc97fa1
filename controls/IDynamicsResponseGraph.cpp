/*
 * Draws a compressor-style transfer curve over a decibel grid. The setters turn thresholds in dB
 * into normalised levels, keep the lower break at or below the upper one, and mark the control
 * dirty. Draw paints the grid, then maps both levels onto the draw rectangle. It joins them with
 * three line segments: one rising to the lower break, one between the breaks, and one whose end
 * depends on the ratio. It marks each break with a ring and a dot.
 */
#include "controls/IDynamicsResponseGraph.h"

#include "controls/GraphGrid.h"
#include "toolkit/ICanvas.h"

#include <cmath>
#include <cstdio>

namespace vx::ui {

namespace {

constexpr int kNumLines = 6;
constexpr float kGridDb[kNumLines] = {-80, -60, -40, -30, -20, -12};
constexpr float kGridPos[kNumLines] = {0.8f, 0.6f, 0.4f, 0.3f, 0.2f, 0.12f};
constexpr float kDynamicsLabelSize = 20.f;
constexpr float kDynamicsCurveThickness = 3.f;

// Normalised level of a threshold: 0 at -100 dB, 1 at 0 dB.
double LevelOf(double dB) {
    // Only the magnitude counts, so +30 dB and -30 dB both give 0.7; -100 dB gives 0, and anything
    // beyond ±100 dB goes negative.
    return 1.0 - std::fabs(dB / 100.0);
}

} // namespace

IDynamicsResponseGraph::IDynamicsResponseGraph(const IRECT& bounds, const IColor& color)
    : IControl(bounds), width(static_cast<int>(bounds.W())), height(static_cast<int>(bounds.H())),
      curveColor(color) {}

void IDynamicsResponseGraph::SetLowerBreakPoint(double dB) {
    lowerBreak = LevelOf(dB);
    // Raising the lower break past the upper one drags the upper break with it, so the middle
    // segment never runs backwards.
    if (lowerBreak > upperBreak)
        upperBreak = lowerBreak;
    SetDirty(true);
}

void IDynamicsResponseGraph::SetUpperBreakPoint(double dB) {
    upperBreak = LevelOf(dB);
    if (lowerBreak > upperBreak)
        lowerBreak = upperBreak;
    SetDirty(true);
}

void IDynamicsResponseGraph::SetLowerSlope(double slope) {
    lowerSlope = slope;
    SetDirty(true);
}

void IDynamicsResponseGraph::SetUpperRatio(double ratio) {
    upperRatio = ratio;
    SetDirty(true);
}

void IDynamicsResponseGraph::DrawGrid(ICanvas& g) {
    const IText label = GridLabelText(text, kDynamicsLabelSize);
    const float l = drawRect.L, t = drawRect.T;
    for (int k = 0; k < kNumLines; ++k) {
        DrawDecibelLine(g, label, kGridDb[k], l, l + width, t + height * kGridPos[k]);
        char caption[32];
        std::snprintf(caption, sizeof caption, "%4.0f dB", double(kGridDb[k]));
        // The caption is right-aligned in four columns, e.g. " -80 dB", drawn with the vertical
        // line at the mirrored x position.
        DrawFrequencyLine(g, label, caption, l + width - kGridPos[k] * width, t, t + height);
    }
}

void IDynamicsResponseGraph::Draw(ICanvas& g) {
    DrawGrid(g);
    const IRECT& r = drawRect;
    const double xl = r.L + width * lowerBreak, yl = r.B - height * lowerBreak;
    const double xu = r.L + width * upperBreak, yu = r.B - height * upperBreak;
    // Above the upper break the curve rises 1/ratio of the height that is left over the full
    // remaining width: a ratio of 4 climbs a quarter of the way to the top at the right edge.
    double endX = r.R, endY = yu - (yu - r.T) / upperRatio;
    // A ratio below 1 reaches the top before the right edge: 0.5 hits the top halfway across the
    // width that remains past the upper break.
    if (upperRatio < 1.0) {
        endX = xu + (r.R - xu) * upperRatio;
        endY = r.T;
    }
    // A lower slope of 1 starts the curve at the left edge, 0 starts it straight below the lower
    // break, and 0.5 starts it halfway between.
    const double startX = xl - (xl - r.L) * lowerSlope;
    auto line = [&](double x1, double y1, double x2, double y2) {
        g.DrawLine(curveColor, float(x1), float(y1), float(x2), float(y2), nullptr,
                   kDynamicsCurveThickness);
    };
    line(startX, r.B, xl, yl);
    line(xl, yl, xu, yu);
    line(xu, yu, endX, endY);
    for (const auto& [x, y] : {std::pair{xl, yl}, std::pair{xu, yu}}) {
        // The wide thin ring marks each break point, and the small thick circle sits inside it as
        // its centre dot.
        g.DrawCircle(curveColor, float(x), float(y), 20.f, nullptr, 6.f);
        g.DrawCircle(curveColor, float(x), float(y), 4.f, nullptr, 4.f);
    }
}

} // namespace vx::ui
