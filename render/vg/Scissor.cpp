/*
 * Keeps the current state's scissor as a transform whose translation is the rectangle's centre,
 * together with half-extents, so the transform in force when it was set stays with it. A negative
 * extent marks that there is no scissor. Intersecting maps the old scissor into the current
 * coordinates and clips the new rectangle against its bounding box.
 */
#include "render/vg/VGPaint.h"

#include "render/vg/VGContextInternal.h"
#include "render/vg/VGTransform.h"

#include <cmath>

void vg_scissor(VGdrawContext* ctx, float x, float y, float w, float h) {
    VGdrawState& state = vg_state(ctx);
    // Negative sizes clamp to zero, so a scissor is never inverted.
    w = std::fmax(0.0f, w);
    h = std::fmax(0.0f, h);
    vg_transform_identity(state.scissor.xform);
    state.scissor.xform[4] = x + w * 0.5f;
    state.scissor.xform[5] = y + h * 0.5f;
    vg_transform_multiply(state.scissor.xform, state.xform);
    state.scissor.extent[0] = w * 0.5f;
    state.scissor.extent[1] = h * 0.5f;
}

void vg_intersect_scissor(VGdrawContext* ctx, float x, float y, float w, float h) {
    VGdrawState& state = vg_state(ctx);
    // A negative extent, as left by vg_reset_scissor, means there is no scissor to intersect with,
    // so the new rectangle is taken as it stands.
    if (state.scissor.extent[0] < 0) {
        vg_scissor(ctx, x, y, w, h);
        return;
    }
    // The old scissor as an axis-aligned box in the current coordinates.
    float pxform[6], invxform[6];
    for (int i = 0; i < 6; ++i)
        pxform[i] = state.scissor.xform[i];
    const float ex = state.scissor.extent[0];
    const float ey = state.scissor.extent[1];
    vg_transform_inverse(invxform, state.xform);
    vg_transform_multiply(pxform, invxform);
    // These are the half-extents of the box bounding the rotated or scaled old scissor. For a
    // quarter turn, pxform[0..3] = 0, 1, -1, 0 with extents 10 and 5 gives tex = 5 and tey = 10.
    const float tex = ex * std::fabs(pxform[0]) + ey * std::fabs(pxform[2]);
    const float tey = ex * std::fabs(pxform[1]) + ey * std::fabs(pxform[3]);

    const float minx = std::fmax(pxform[4] - tex, x);
    const float miny = std::fmax(pxform[5] - tey, y);
    const float maxx = std::fmin(pxform[4] + tex, x + w);
    const float maxy = std::fmin(pxform[5] + tey, y + h);
    // For disjoint rectangles max falls below min, and the size clamps to zero: an empty scissor,
    // not the absence of one.
    vg_scissor(ctx, minx, miny, std::fmax(0.0f, maxx - minx), std::fmax(0.0f, maxy - miny));
}

void vg_reset_scissor(VGdrawContext* ctx) {
    VGdrawState& state = vg_state(ctx);
    for (float& v : state.scissor.xform)
        v = 0.0f;
    // -1 is the no-scissor mark that vg_intersect_scissor tests for.
    state.scissor.extent[0] = -1.0f;
    state.scissor.extent[1] = -1.0f;
}

VGdrawLimits vg_current_limits(VGdrawContext* ctx) {
    const VGdrawState& state = vg_state(ctx);
    return {state.scissor, state.alpha, state.compositeOperation, ctx->fringeWidth};
}
