/*
 * Works out device-pixel boxes from a draw's scissor for the Metal rasteriser. mvg_scissor_box
 * gives a conservative box around every pixel the faded mask can reach, for any invertible
 * transform. mvg_scissor_whole_pixels gives an exact box only when every mask value is 0 or 1.
 * mvg_blend_keeps_unreached says whether the blend leaves pixels of zero source untouched, which
 * is what lets pixels outside a box be skipped.
 */
#include "render/metal/MVGclip.h"

#include <algorithm>
#include <cmath>

namespace {

// Float rounding of the mask's inverse transform moves its edge by far less
// than this many pixels.
constexpr double kSparePixels = 2.0;

// With a zero source, One and both one-minus-source factors all come to one, so the destination
// stays as it was.
bool keeps_destination(mtl::BlendFactor f) {
    return f == mtl::BlendFactorOne || f == mtl::BlendFactorOneMinusSourceAlpha ||
           f == mtl::BlendFactorOneMinusSourceColor;
}

} // namespace

bool mvg_scissor_box(const VGscissor& s, float fringe, const float toDevice[2],
                     const unsigned viewport[2], mtl::ScissorRect& box) {
    // An extent below -0.5 means there is no scissor.
    if (s.extent[0] < -0.5f || s.extent[1] < -0.5f)
        return false;
    const double t0 = s.xform[0], t1 = s.xform[1], t2 = s.xform[2], t3 = s.xform[3];
    const double t4 = s.xform[4], t5 = s.xform[5];
    if (std::fabs(t0 * t3 - t2 * t1) < 1e-6) // the mask then runs through the identity
        return false;
    // The mask fades over half a fringe, measured with these lengths.
    const double lengthX = std::sqrt(t0 * t0 + t2 * t2), lengthY = std::sqrt(t1 * t1 + t3 * t3);
    // Each half-extent grows by half a fringe in scissor units, e.g. fringe 1 with lengthX 2 adds
    // 0.25.
    const double ex = s.extent[0] + 0.5 * fringe / lengthX;
    const double ey = s.extent[1] + 0.5 * fringe / lengthY;
    double x0 = HUGE_VAL, y0 = HUGE_VAL, x1 = -HUGE_VAL, y1 = -HUGE_VAL;
    // Taking the bounds of all four mapped corners also covers rotated or skewed scissors.
    for (const double sx : {-ex, ex}) {
        for (const double sy : {-ey, ey}) {
            const double x = (t0 * sx + t2 * sy + t4) * toDevice[0];
            const double y = (t1 * sx + t3 * sy + t5) * toDevice[1];
            x0 = std::min(x0, x), x1 = std::max(x1, x);
            y0 = std::min(y0, y), y1 = std::max(y1, y);
        }
    }
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1))
        return false;
    const auto clamped = [](double v, unsigned side) {
        return static_cast<size_t>(std::clamp(v, 0.0, static_cast<double>(side)));
    };
    // Rounded outward with a spare margin, e.g. x0 = 10.3 gives left 8. Clamping keeps right at
    // least left, since x1 is never below x0.
    const size_t left = clamped(std::floor(x0 - kSparePixels), viewport[0]);
    const size_t top = clamped(std::floor(y0 - kSparePixels), viewport[1]);
    const size_t right = clamped(std::ceil(x1 + kSparePixels), viewport[0]);
    const size_t bottom = clamped(std::ceil(y1 + kSparePixels), viewport[1]);
    box = {left, top, right - left, bottom - top};
    return true;
}

bool mvg_blend_keeps_unreached(const MVGblend& blend) {
    return keeps_destination(blend.dstRGB) && keeps_destination(blend.dstAlpha);
}

namespace {

bool is_power_of_two(double v) {
    int exponent = 0;
    // frexp returns a mantissa of exactly 0.5 only for powers of two, e.g. 0.25, 1 or 4.
    return v > 0.0 && std::isfinite(v) && std::frexp(v, &exponent) == 0.5;
}

// A device coordinate that is a whole pixel, well within exact float range.
bool whole_pixel(double v) {
    // Floats hold whole numbers exactly up to 2^24; this stays a factor of four below that.
    return std::fabs(v) < 16777216.0 / 4 && v == std::floor(v);
}

} // namespace

bool mvg_scissor_whole_pixels(const VGscissor& s, float fringe, const float toDevice[2],
                              const unsigned viewport[2], mtl::ScissorRect& box) {
    const double w = viewport[0], h = viewport[1];
    // Without a scissor the whole viewport is let through.
    if (s.extent[0] < -0.5f || s.extent[1] < -0.5f) {
        box = {0, 0, viewport[0], viewport[1]};
        return true;
    }
    const float* t = s.xform;
    // Requires the fringe to be exactly one device pixel, e.g. toDevice 2 with fringe 0.5.
    for (int k = 0; k < 2; ++k)
        if (!is_power_of_two(toDevice[k]) || double(fringe) * toDevice[k] != 1.0)
            return false;
    if (t[1] != 0.0f || t[2] != 0.0f || !is_power_of_two(t[0]) || !is_power_of_two(t[3]))
        return false;
    // Edges in device pixels, e.g. t4 100, extent 50, t0 1 and toDevice 2 give x0 100 and x1 300.
    const double x0 = (double(t[4]) - double(s.extent[0]) * t[0]) * toDevice[0];
    const double x1 = (double(t[4]) + double(s.extent[0]) * t[0]) * toDevice[0];
    const double y0 = (double(t[5]) - double(s.extent[1]) * t[3]) * toDevice[1];
    const double y1 = (double(t[5]) + double(s.extent[1]) * t[3]) * toDevice[1];
    if (!whole_pixel(x0) || !whole_pixel(x1) || !whole_pixel(y0) || !whole_pixel(y1))
        return false;
    // Right and bottom are clamped to at least left and top, so widths never go negative.
    const double left = std::clamp(x0, 0.0, w), right = std::clamp(x1, left, w);
    const double top = std::clamp(y0, 0.0, h), bottom = std::clamp(y1, top, h);
    box = {size_t(left), size_t(top), size_t(right - left), size_t(bottom - top)};
    return true;
}
