/*
 * Rasterises triangle lists and strips into a colour and/or stencil texture, using edge functions
 * in 1/256-pixel fixed point. rasterise builds one DrawJob per draw. Its run checks the pipeline's
 * buffers and the index range, then transform runs the vertex function over the lowest to highest
 * referenced vertex and snaps positions to the screen. triangle culls each triangle, bounds it to
 * the clip rectangle and walks its rows. The Reference path tests every pixel centre against the
 * three edges, while the Spans path solves the edges per row and hands chunks to span, which
 * interpolates varyings, runs the fragment program, applies stencil and blends.
 */
#include "platform/mtl/MtlRaster.h"

#include "platform/mtl/MtlSpanClones.h"

#include "platform/mtl/MtlSpanOps.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace mtl {

namespace {

// Sub-pixel steps per pixel; a pixel's centre sits at x * 256 + 128.
constexpr int64_t kSubpixels = 256;
// Snapped coordinates are kept within ±2^28 (a million pixels) so every edge
// product fits in 64 bits.
constexpr double kCoordinateLimit = 268435456.0;

// Half-open pixel bounds of the rows and columns that may be written.
struct ClipRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0; // x1, y1 exclusive
    bool empty() const { return x0 >= x1 || y0 >= y1; }
};

// An affine varying: value = a·x + (b·y + c) at pixel centres.
struct Plane {
    float a = 0, b = 0, c = 0;
    float row(float fy) const { return b * fy + c; }
    float at(float rowBase, float fx) const { return a * fx + rowBase; }
};

// Position in 1/256 pixels after snapping, with the varyings the vertex function produced.
struct ScreenVertex {
    int64_t x = 0, y = 0;
    float varyings[kMaxVaryings] = {};
};

// dx and dy give the edge direction from its start point (ax, ay). The edge function is their
// cross product with the point, positive inside a triangle whose vertices give a positive area,
// which triangle arranges by swapping.
struct Edge {
    int64_t dx = 0, dy = 0, ax = 0, ay = 0, bias = 0;
    // Edge function at the pixel centre (x, y), with the top-left bias.
    int64_t at(int x, int y) const {
        // Samples at the pixel centre: pixel (3, 1) is tested at (896, 384).
        const int64_t px = x * kSubpixels + kSubpixels / 2, py = y * kSubpixels + kSubpixels / 2;
        return dx * (py - ay) - dy * (px - ax) + bias;
    }
};

// C++ division truncates toward zero, so negative quotients are stepped down: -5 / 2 is -2, but
// floor_div(-5, 2) is -3.
int64_t floor_div(int64_t a, int64_t b) { // b > 0
    const int64_t q = a / b;
    return (a % b != 0 && a < 0) ? q - 1 : q;
}
// Uses floor(-a/b) = -ceil(a/b): ceil_div(5, 2) = -floor_div(-5, 2) = 3.
int64_t ceil_div(int64_t a, int64_t b) {
    return -floor_div(-a, b);
}

Edge make_edge(const ScreenVertex& a, const ScreenVertex& b) {
    Edge e;
    e.dx = b.x - a.x;
    e.dy = b.y - a.y;
    e.ax = a.x;
    e.ay = a.y;
    // Two triangles sharing an edge traverse it in opposite directions, so exactly one of them
    // sees it as top-left; the -1 bias on the other gives a pixel centre lying exactly on the edge
    // (value 0) to one triangle only.
    const bool topLeft = e.dy < 0 || (e.dy == 0 && e.dx > 0);
    e.bias = topLeft ? 0 : -1;
    return e;
}

// Narrows [xl, xr] to the pixels of row y where the edge passes.
void clip_span_to_edge(const Edge& e, int y, int64_t& xl, int64_t& xr) {
    // Rewrites the edge function along the row as a·x + c and solves a·x + c ≥ 0. With a > 0 this
    // gives a lower bound on x, with a < 0 an upper bound. A horizontal edge (a = 0) keeps the
    // whole row, or empties it when c < 0 by setting xr below xl.
    const int64_t py = y * kSubpixels + kSubpixels / 2;
    const int64_t a = -kSubpixels * e.dy;
    const int64_t c = -(kSubpixels / 2) * e.dy + e.dx * (py - e.ay) + e.dy * e.ax + e.bias;
    if (a > 0)
        xl = std::max(xl, ceil_div(-c, a));
    else if (a < 0)
        xr = std::min(xr, floor_div(c, -a));
    else if (c < 0)
        xr = xl - 1;
}

ClipRect clip_rect(const RasterTarget& t, const DrawState& s) {
    // Texture sizes are capped at 2^30 so they fit in an int; the rectangle starts that large, and
    // each bound below only narrows it.
    const auto side = [](size_t v) { return static_cast<int>(std::min<size_t>(v, 1 << 30)); };
    ClipRect r{0, 0, 1 << 30, 1 << 30};
    for (const Texture* texture : {t.color, t.stencil}) {
        if (texture) {
            r.x1 = std::min(r.x1, side(texture->width()));
            r.y1 = std::min(r.y1, side(texture->height()));
        }
    }
    const Viewport& v = s.viewport;
    // The viewport is widened to whole pixels: origin 0.5 with width 10 gives x0 = 0 and x1 =
    // ceil(10.5) = 11.
    r.x0 = std::max(r.x0, static_cast<int>(std::max(0.0, std::floor(v.originX))));
    r.y0 = std::max(r.y0, static_cast<int>(std::max(0.0, std::floor(v.originY))));
    r.x1 = std::min(r.x1, static_cast<int>(std::clamp(std::ceil(v.originX + v.width), 0.0, 1e9)));
    r.y1 = std::min(r.y1, static_cast<int>(std::clamp(std::ceil(v.originY + v.height), 0.0, 1e9)));
    // rowBegin and rowEnd confine the draw to the target's band of rows.
    r.y0 = std::max(r.y0, t.rowBegin);
    r.y1 = std::min(r.y1, t.rowEnd);
    if (s.hasScissor) {
        r.x0 = std::max(r.x0, side(s.scissor.x));
        r.y0 = std::max(r.y0, side(s.scissor.y));
        r.x1 = std::min(r.x1, side(s.scissor.x) + side(s.scissor.width));
        r.y1 = std::min(r.y1, side(s.scissor.y) + side(s.scissor.height));
    }
    return r;
}

// Converts pixels to rounded 1/256 steps, clamped to ±2^28, with NaN taken as 0; e.g. 1.3 pixels
// is 332.8 steps, which rounds to 333.
int64_t snap(double pixels) {
    const double v = std::clamp(pixels * kSubpixels, -kCoordinateLimit, kCoordinateLimit);
    return std::isnan(v) ? 0 : static_cast<int64_t>(std::llround(v));
}

// Runs one draw call. It keeps references to the target and state, so both must outlive it, as
// they do inside rasterise.
class DrawJob {
public:
    DrawJob(const RasterTarget& t, const DrawState& s, RasterPath path)
        : target_(t), state_(s), path_(path), clip_(clip_rect(t, s)) {}

    bool run(const DrawRange& range);
    RasterCounts counts() const { return counts_; }

private:
    const RasterTarget& target_;
    const DrawState& state_;
    RasterPath path_;
    ClipRect clip_;
    // Built by the fragment function in run; it stays default-constructed when the pipeline has no
    // fragment function, and then span only fills keep flags.
    FragmentProgram shader_;
    std::vector<ScreenVertex> vertices_; // from firstVertex_
    size_t firstVertex_ = 0;
    unsigned varyingMask_ = 0; // varyings the fragment stage reads
    RasterCounts counts_;
    SpanColors colors_;
    // Scratch for one span: the per-pixel values of each varying read, handed to the program
    // through SpanIn.
    float varyings_[kMaxVaryings][kMaxSpan];

    bool buffers_ok(const ShaderFunctionInfo& info, const BufferView* buffers) const;
    bool transform(size_t first, size_t last);
    void triangle(size_t i0, size_t i1, size_t i2);
    MTL_SPAN_CLONES void span(const Plane* planes, bool front, int y, int x0, int count);
    bool covered(const Plane* planes, float fy, int x0, int count) const;
};

// Shorter spans are not worth asking the program about their ends.
constexpr int kMinCoveredSpan = 4;

bool DrawJob::buffers_ok(const ShaderFunctionInfo& info, const BufferView* buffers) const {
    // A negative index means no buffer is needed. Any other need must name a slot below
    // kMaxBuffers whose buffer has data and at least the bytes required.
    for (const BufferNeed& need : info.needs)
        if (need.index >= 0 && (need.index >= kMaxBuffers || !buffers[need.index].data ||
                                buffers[need.index].size < need.bytes))
            return false;
    return true;
}

bool DrawJob::transform(size_t first, size_t last) {
    const RenderPipelineDescriptor& p = state_.pipeline->descriptor();
    const VertexDescriptor& vd = p.vertexDescriptor;
    for (const VertexAttribute& a : vd.attributes) {
        if (!a.used)
            continue;
        const BufferView& b = state_.vertexBuffers[a.bufferIndex];
        // Only the highest vertex is checked for each attribute, because lower vertices lie
        // earlier in the same buffer.
        const size_t end = last * vd.stride + a.offset + a.floatCount * sizeof(float);
        if (!b.data || end > b.size || end < last)
            return false;
    }
    // Only vertices first to last are stored, starting at index 0, so triangle indices must have
    // firstVertex_ subtracted.
    firstVertex_ = first;
    vertices_.resize(last - first + 1);
    const Viewport& v = state_.viewport;
    for (size_t i = first; i <= last; ++i) {
        // Unused attributes stay zero for the vertex function.
        float attributes[kMaxAttributes][4] = {};
        for (int k = 0; k < kMaxAttributes; ++k) {
            const VertexAttribute& a = vd.attributes[k];
            if (a.used)
                std::memcpy(attributes[k],
                            state_.vertexBuffers[a.bufferIndex].data + i * vd.stride + a.offset,
                            a.floatCount * sizeof(float));
        }
        VertexOut out{};
        p.vertexFunction->info().vertex(attributes, state_.vertexBuffers, out);
        ScreenVertex& s = vertices_[i - first];
        // Maps clip-space x from [-1, 1] across the viewport, and flips y because screen rows grow
        // downwards; x = 0 in a viewport at 0 of width 100 lands at 50 pixels, which snaps to
        // 12800.
        s.x = snap(v.originX + (out.position[0] + 1.0) * 0.5 * v.width);
        s.y = snap(v.originY + (1.0 - out.position[1]) * 0.5 * v.height);
        std::copy(out.varyings, out.varyings + kMaxVaryings, s.varyings);
    }
    return true;
}

bool DrawJob::run(const DrawRange& range) {
    if (!state_.pipeline || !state_.pipeline->descriptor().vertexFunction)
        return false;
    const RenderPipelineDescriptor& p = state_.pipeline->descriptor();
    if (!buffers_ok(p.vertexFunction->info(), state_.vertexBuffers))
        return false;
    if (p.fragmentFunction && !buffers_ok(p.fragmentFunction->info(), state_.fragment.buffers))
        return false;
    // Fewer than three vertices make no triangle, which means nothing to draw but is not an error.
    if (range.count < 3)
        return true;
    std::vector<uint32_t> ids(range.count);
    if (range.indices) {
        const size_t bytes = (range.start + range.count) * sizeof(uint32_t);
        if (!range.indices->data || bytes > range.indices->size || range.start > bytes)
            return false;
        std::memcpy(ids.data(), range.indices->data + range.start * sizeof(uint32_t),
                    range.count * sizeof(uint32_t));
    } else {
        for (size_t i = 0; i < range.count; ++i)
            ids[i] = static_cast<uint32_t>(range.start + i);
    }
    // Every index lies in [lo, hi], so transforming that range covers them all, even when the
    // indices skip vertices.
    const auto [lo, hi] = std::minmax_element(ids.begin(), ids.end());
    if (!transform(*lo, *hi))
        return false;
    // Checked only after validation, so an invalid draw still fails when none of it would be
    // visible.
    if (clip_.empty())
        return true;
    if (p.fragmentFunction)
        p.fragmentFunction->info().fragment(state_.fragment, shader_);
    // The reference path interpolates every varying, as the plainest pipeline would.
    const unsigned all = (1u << kMaxVaryings) - 1;
    // No program reads nothing, the Reference path reads every varying, and otherwise only the
    // program's own varyings are read.
    varyingMask_ = !shader_ ? 0 : path_ == RasterPath::Reference ? all : shader_.varyings & all;
    const size_t base = firstVertex_;
    if (range.type == PrimitiveTypeTriangleStrip) {
        // Odd triangles swap their first two vertices so the whole strip keeps one winding: ids 0,
        // 1, 2, 3 give (0, 1, 2) and then (2, 1, 3).
        for (size_t i = 0; i + 2 < ids.size(); ++i) {
            if (i % 2 == 0)
                triangle(ids[i] - base, ids[i + 1] - base, ids[i + 2] - base);
            else
                triangle(ids[i + 1] - base, ids[i] - base, ids[i + 2] - base);
        }
    } else {
        // One or two trailing vertices that do not complete a triangle are ignored.
        for (size_t i = 0; i + 2 < ids.size(); i += 3)
            triangle(ids[i] - base, ids[i + 1] - base, ids[i + 2] - base);
    }
    return true;
}

// Solves, by Cramer's rule in pixel units, the plane through the three vertices' values of varying
// k. det is twice the area and is non-zero, because triangle rejects flat triangles first. E.g.
// values 0, 2 and 4 at (0,0), (1,0) and (0,2) give a = 2, b = 2, c = 0.
Plane make_plane(const ScreenVertex* v, int k) {
    const double x0 = v[0].x / 256.0, y0 = v[0].y / 256.0;
    const double x1 = v[1].x / 256.0 - x0, y1 = v[1].y / 256.0 - y0;
    const double x2 = v[2].x / 256.0 - x0, y2 = v[2].y / 256.0 - y0;
    const double det = x1 * y2 - x2 * y1;
    const double d1 = double(v[1].varyings[k]) - v[0].varyings[k];
    const double d2 = double(v[2].varyings[k]) - v[0].varyings[k];
    const double a = (d1 * y2 - d2 * y1) / det;
    const double b = (d2 * x1 - d1 * x2) / det;
    return {static_cast<float>(a), static_cast<float>(b),
            static_cast<float>(v[0].varyings[k] - a * x0 - b * y0)};
}

void DrawJob::triangle(size_t i0, size_t i1, size_t i2) {
    // Copies, so the swap below does not reorder the vertices other triangles share.
    ScreenVertex v[3] = {vertices_[i0], vertices_[i1], vertices_[i2]};
    // Twice the signed area in squared sub-pixels; keeping coordinates within ±2^28 keeps this
    // product within 64 bits.
    const int64_t area =
        (v[1].x - v[0].x) * (v[2].y - v[0].y) - (v[2].x - v[0].x) * (v[1].y - v[0].y);
    if (area == 0)
        return;
    // y grows downwards, so a counter-clockwise triangle on screen has a negative area.
    const bool counterClockwise = area < 0;
    // Facing uses the winding as submitted, before the swap below.
    const bool front = (state_.frontFacingWinding == WindingCounterClockwise) == counterClockwise;
    if ((state_.cullMode == CullModeBack && !front) || (state_.cullMode == CullModeFront && front))
        return;
    const int64_t minY = std::min({v[0].y, v[1].y, v[2].y}),
                  maxY = std::max({v[0].y, v[1].y, v[2].y});
    const int64_t minX = std::min({v[0].x, v[1].x, v[2].x}),
                  maxX = std::max({v[0].x, v[1].x, v[2].x});
    // First row whose centre is at or past minY, and last whose centre is at or before maxY. minY
    // = 300 gives row 1 (centre 384), and maxY = 300 gives row 0 (centre 128). Columns are bounded
    // the same way.
    const int y0 = static_cast<int>(std::max<int64_t>(clip_.y0, ceil_div(minY - 128, 256)));
    const int y1 = static_cast<int>(std::min<int64_t>(clip_.y1 - 1, floor_div(maxY - 128, 256)));
    const int64_t bx0 = std::max<int64_t>(clip_.x0, ceil_div(minX - 128, 256));
    const int64_t bx1 = std::min<int64_t>(clip_.x1 - 1, floor_div(maxX - 128, 256));
    // Outside the clip (another band's rows, most often): no pixel, so no set-up.
    if (y0 > y1 || bx0 > bx1)
        return;
    // Swapping two vertices makes the area positive, so inside is where all three edge functions
    // are non-negative.
    if (area < 0)
        std::swap(v[1], v[2]);
    const Edge edges[3] = {make_edge(v[0], v[1]), make_edge(v[1], v[2]), make_edge(v[2], v[0])};
    Plane planes[kMaxVaryings];
    // Planes are built only for varyings that will be read.
    for (int k = 0; k < kMaxVaryings; ++k)
        if (varyingMask_ & (1u << k))
            planes[k] = make_plane(v, k);
    for (int y = y0; y <= y1; ++y) {
        // Tests each pixel centre on its own and shades each hit as a one-pixel span.
        if (path_ == RasterPath::Reference) {
            for (int64_t x = bx0; x <= bx1; ++x) {
                const int xi = static_cast<int>(x);
                if (edges[0].at(xi, y) >= 0 && edges[1].at(xi, y) >= 0 && edges[2].at(xi, y) >= 0)
                    span(planes, front, y, xi, 1);
            }
            continue;
        }
        int64_t xl = bx0, xr = bx1;
        for (const Edge& e : edges)
            clip_span_to_edge(e, y, xl, xr);
        // Chunks of at most kMaxSpan pixels fit the per-span scratch arrays; a row the edges
        // emptied (xr < xl) yields no chunk.
        for (int64_t x = xl; x <= xr; x += kMaxSpan)
            span(planes, front, y, static_cast<int>(x),
                 static_cast<int>(std::min<int64_t>(kMaxSpan, xr - x + 1)));
    }
}

// The varyings of the span's ends, interpolated as span() does per pixel.
bool DrawJob::covered(const Plane* planes, float fy, int x0, int count) const {
    // Without a covers hook no span is treated as covered, and span reads every varying in the
    // mask.
    if (!shader_.covers)
        return false;
    float first[kMaxVaryings] = {}, last[kMaxVaryings] = {};
    for (int k = 0; k < kMaxVaryings; ++k) {
        if (!(varyingMask_ & (1u << k)))
            continue;
        const float rowBase = planes[k].row(fy);
        first[k] = planes[k].at(rowBase, static_cast<float>(x0) + 0.5f);
        last[k] = planes[k].at(rowBase, static_cast<float>(x0 + count - 1) + 0.5f);
    }
    return shader_.covers(shader_.state, first, last);
}

void DrawJob::span(const Plane* planes, bool front, int y, int x0, int count) {
    const RenderPipelineDescriptor& p = state_.pipeline->descriptor();
    // Counts every pixel handed to span, whether or not it ends up kept.
    counts_.visited += count;
    const StencilDescriptor* face = nullptr;
    // Stencil is tested only when there is both a stencil target and depth-stencil state, and only
    // for a face the descriptor defines.
    if (target_.stencil && state_.depthStencil) {
        const DepthStencilDescriptor& d = state_.depthStencil->descriptor();
        face = front ? (d.hasFrontFaceStencil ? &d.frontFaceStencil : nullptr)
                     : (d.hasBackFaceStencil ? &d.backFaceStencil : nullptr);
    }
    unsigned char* colorRow = nullptr;
    if (shader_ && target_.color) {
        Texture& c = *target_.color;
        colorRow = c.pixels() + y * c.bytesPerRow() + x0 * bytes_per_pixel(c.pixelFormat());
    }
    SpanShortcut shortcut;
    if (shader_) {
        const float fy = static_cast<float>(y) + 0.5f;
        SpanIn in{x0, y, count, {}};
        // Only the Spans path asks, and only for spans of at least kMinCoveredSpan pixels; a
        // covered span interpolates just the varyings in coveredVaryings.
        in.covered = path_ == RasterPath::Spans && count >= kMinCoveredSpan &&
                     covered(planes, fy, x0, count);
        const unsigned read = in.covered ? varyingMask_ & shader_.coveredVaryings : varyingMask_;
        for (int k = 0; k < kMaxVaryings; ++k) {
            if (!(read & (1u << k)))
                continue;
            const float rowBase = planes[k].row(fy);
            for (int i = 0; i < count; ++i)
                varyings_[k][i] = planes[k].at(rowBase, static_cast<float>(x0 + i) + 0.5f);
            in.varyings[k] = varyings_[k];
        }
        // Every pixel starts out kept before the program runs.
        std::fill(colors_.keep, colors_.keep + count, 1);
        // Whole-span answers skip the per-pixel stencil, so only spans without one take them.
        const bool offer = path_ == RasterPath::Spans && colorRow && !face;
        shader_(in, SpanOut{colors_.r, colors_.g, colors_.b, colors_.a, colors_.keep,
                            offer ? &shortcut : nullptr});
    } else {
        std::fill(colors_.keep, colors_.keep + count, 1);
    }
    if (shortcut.kind != SpanShortcut::None) {
        const Texture& c = *target_.color;
        // If blend_shortcut handles the run [begin, end), the run counts as whole and the
        // per-pixel stencil and blend are skipped. Otherwise expand_shortcut writes the run into
        // colors_, and the span goes on pixel by pixel.
        if (blend_shortcut(p.colorAttachment0, c.pixelFormat(), colorRow, shortcut)) {
            counts_.whole += shortcut.end - shortcut.begin;
            // The pixels on either side of the run were answered pixel by pixel.
            blend_span(p.colorAttachment0, c.pixelFormat(), colorRow, 0, shortcut.begin, colors_);
            blend_span(p.colorAttachment0, c.pixelFormat(), colorRow, shortcut.end, count, colors_);
            return;
        }
        expand_shortcut(shortcut, colors_);
    }
    // The stencil step gets the span's keep flags before any colour is blended.
    if (face) {
        unsigned char* row = target_.stencil->pixels() + y * target_.stencil->bytesPerRow() + x0;
        stencil_span(face, state_.stencilReference, row, count, colors_.keep);
    }
    if (colorRow)
        blend_span(p.colorAttachment0, target_.color->pixelFormat(), colorRow, count, colors_);
}

} // namespace

bool rasterise(const RasterTarget& target, const DrawState& state, const DrawRange& range,
               RasterPath path, RasterCounts* counts) {
    // With neither target there is nothing to write, and that counts as success.
    if (!target.color && !target.stencil)
        return true;
    DrawJob job(target, state, path);
    const bool drew = job.run(range);
    // Added rather than assigned, so one RasterCounts can total several draws.
    if (counts) {
        counts->visited += job.counts().visited;
        counts->whole += job.counts().whole;
    }
    return drew;
}

} // namespace mtl
