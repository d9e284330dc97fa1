/*
 * Tests how vector paints and scissors turn into Metal fragment uniforms, and runs the registered
 * fragment shaders on single pixels through a CPU-side shader interface. plain_paint and
 * kNoScissor give a minimal input, and each test changes parts of it before calling
 * mvg_convert_paint. shade then hands the resulting uniforms to a named fragment function at one
 * pixel. The scissor tests visit every pixel centre of a viewport. They check that the box from
 * mvg_scissor_box holds each pixel the mask lets through, and that mvg_scissor_whole_pixels
 * accepts a scissor only when its mask is exactly 1 inside the box and exactly 0 outside it.
 */
#include "platform/mtl/MtlLibrary.h"
#include "render/metal/MVGclip.h"
#include "render/metal/MVGshaders.h"
#include "render/metal/MVGuniforms.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A flat-colour paint: identity transform, 10 by 10 extent, the same inner and outer colour, and
// every other field zeroed by value-initialisation.
VGpaint plain_paint(VGcolor color) {
    VGpaint p{};
    p.xform[0] = p.xform[3] = 1;
    p.extent[0] = p.extent[1] = 10;
    p.innerColor = p.outerColor = color;
    return p;
}

// Identity transform with negative extents, the form these tests use for no scissor.
const VGscissor kNoScissor{{1, 0, 0, 1, 0, 0}, {-1, -1}};

TEST(MetalUniforms, NoScissorLeavesMatrixZeroAndOnes) {
    MVGfragUniforms u;
    // A successful conversion returns 1.
    ASSERT_EQ(
        mvg_convert_paint(&u, plain_paint({{{1, 1, 1, 1}}}), kNoScissor, 1, 1, -1, nullptr, false),
        1);
    // Without a scissor the matrix is all zeros and the extent and scale are all ones.
    for (float m : u.scissorMat)
        EXPECT_EQ(m, 0.0f);
    EXPECT_EQ(u.scissorExt[0], 1.0f);
    EXPECT_EQ(u.scissorExt[1], 1.0f);
    EXPECT_EQ(u.scissorScale[0], 1.0f);
    EXPECT_EQ(u.scissorScale[1], 1.0f);
    EXPECT_EQ(u.strokeMult, 1.0f); // a fill with fringe 1
    // A paint without an image gets the gradient shader type.
    EXPECT_EQ(u.type, kMVGshaderGradient);
}

TEST(MetalUniforms, ColoursArePremultipliedByTheirOwnAlpha) {
    MVGfragUniforms u;
    mvg_convert_paint(&u, plain_paint({{{1, 1, 1, 0.5f}}}), kNoScissor, 1, 1, -1, nullptr, false);
    // White at alpha 0.5 gives 0.5 in each colour channel and 0.5 in alpha.
    for (float c : u.innerCol)
        EXPECT_EQ(c, 0.5f);
}

TEST(MetalUniforms, SingularPaintTransformGivesIdentity) {
    VGpaint paint = plain_paint({{{1, 1, 1, 1}}});
    // Determinant 1*4 - 2*2 = 0, so this transform has no inverse.
    const float singular[6] = {1, 2, 2, 4, 5, 6};
    std::copy(singular, singular + 6, paint.xform);
    MVGfragUniforms u;
    mvg_convert_paint(&u, paint, kNoScissor, 1, 1, -1, nullptr, false);
    // The paint matrix is three columns of four floats each.
    const float identity[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(u.paintMat[i], identity[i]) << i;
}

TEST(MetalUniforms, TextureTypeFollowsImageTypeAndFlags) {
    // Alpha textures get type 2 whether premultiplied or not; RGBA gets 1 when straight and 0 when
    // premultiplied.
    const struct {
        MVGimageInfo image;
        int texType;
    } cases[] = {{{VG_TEXTURE_ALPHA, 0}, 2},
                 {{VG_TEXTURE_ALPHA, VG_IMAGE_PREMULTIPLIED}, 2},
                 {{VG_TEXTURE_RGBA, 0}, 1},
                 {{VG_TEXTURE_RGBA, VG_IMAGE_PREMULTIPLIED}, 0}};
    for (const auto& c : cases) {
        MVGfragUniforms u;
        VGpaint paint = plain_paint({{{1, 1, 1, 1}}});
        paint.image = 1;
        // A nonzero radius and feather are set to check that an image paint zeroes the radius.
        paint.radius = paint.feather = 3;
        mvg_convert_paint(&u, paint, kNoScissor, 1, 1, -1, &c.image, false);
        EXPECT_EQ(u.texType, c.texType);
        EXPECT_EQ(u.type, kMVGshaderImage);
        EXPECT_EQ(u.radius, 0.0f);
    }
}

TEST(MetalUniforms, FlippedImagesInvertTheFlippedTransform) {
    VGpaint paint = plain_paint({{{1, 1, 1, 1}}});
    // Extent height 20 drives the flip, which maps y to 20 - y.
    paint.extent[1] = 20;
    const MVGimageInfo flipped{VG_TEXTURE_RGBA, VG_IMAGE_FLIPY};
    MVGfragUniforms u;
    mvg_convert_paint(&u, paint, kNoScissor, 1, 1, -1, &flipped, false);
    // (x, 20 - y) inverted is itself: y' = -y + 20.
    EXPECT_EQ(u.paintMat[5], -1.0f);
    EXPECT_EQ(u.paintMat[9], 20.0f);
}

TEST(MetalUniforms, MissingImageConvertsToNothing) {
    MVGfragUniforms u;
    // With no image info and the last argument true, the conversion yields nothing and returns 0.
    EXPECT_EQ(
        mvg_convert_paint(&u, plain_paint({{{1, 1, 1, 1}}}), kNoScissor, 1, 1, -1, nullptr, true),
        0);
}

// Runs the named fragment function over one pixel with tcoord (u, v) at pos (x, y).
struct Shaded {
    // Red and alpha outputs; green and blue are not returned.
    float r, a;
    // False when the shader cleared the keep flag to discard the pixel.
    bool kept;
};

Shaded shade(const char* function, const MVGfragUniforms& u, float tu, float tv, float x = 5,
             float y = 5) {
    // Called on every shade, so the shaders are registered before any lookup.
    mvg_register_shaders();
    mtl::ShaderFunctionInfo info;
    EXPECT_TRUE(mtl::find_shader_function(function, info));
    mtl::FragmentBindings bindings;
    // The uniforms go into buffer 0 as raw bytes.
    bindings.buffers[0] = {reinterpret_cast<const unsigned char*>(&u), sizeof(u)};
    mtl::FragmentProgram shader;
    info.fragment(bindings, shader);
    const float varyings[4] = {tu, tv, x, y};
    // A one-pixel span at (0, 0); each varying is passed by pointer, texture coordinates first,
    // then position.
    mtl::SpanIn in{0, 0, 1, {&varyings[0], &varyings[1], &varyings[2], &varyings[3]}};
    float r = 0, g = 0, b = 0, a = 0;
    // keep starts at 1, and the shader clears it to reject the pixel.
    unsigned char keep = 1;
    shader(in, mtl::SpanOut{&r, &g, &b, &a, &keep});
    return {r, a, keep != 0};
}

TEST(MetalShaders, StrokeFactorAndThreshold) {
    MVGfragUniforms u;
    mvg_convert_paint(&u, plain_paint({{{1, 1, 1, 1}}}), kNoScissor, 1, 1, -1, nullptr, false);
    // u = 0.5, v = 1 is the centre of a stroke in texture space.
    const Shaded centre = shade("fragmentShaderAA", u, 0.5f, 1.0f);
    EXPECT_EQ(centre.a, 1.0f); // no scissor gives a factor of 1
    EXPECT_TRUE(centre.kept);
    EXPECT_EQ(shade("fragmentShaderAA", u, 0.0f, 1.0f).a, 0.0f); // u = 0 gives 0
    EXPECT_EQ(shade("fragmentShader", u, 0.0f, 1.0f).a, 1.0f);   // no stroke factor without AA
    // With the stencil threshold set, coverage at u = 0.25 falls below it and is discarded, while
    // u = 0.5 is kept.
    u.strokeThr = kMVGstencilStrokeThreshold;
    EXPECT_FALSE(shade("fragmentShaderAA", u, 0.25f, 1.0f).kept); // partial coverage
    EXPECT_TRUE(shade("fragmentShaderAA", u, 0.5f, 1.0f).kept);
}

TEST(MetalShaders, ScissorFadesOverOneFringe) {
    VGscissor scissor{{1, 0, 0, 1, 10, 10}, {4, 4}}; // 6..14 square
    MVGfragUniforms u;
    mvg_convert_paint(&u, plain_paint({{{1, 1, 1, 1}}}), scissor, 1, 1, -1, nullptr, false);
    // Fringe 1: the centre gives 1, the edge x = 14 gives 0.5, and x = 20, well outside, gives 0.
    EXPECT_EQ(shade("fragmentShader", u, 0.5f, 1, 10, 10).a, 1.0f);
    EXPECT_EQ(shade("fragmentShader", u, 0.5f, 1, 14, 10).a, 0.5f);
    EXPECT_EQ(shade("fragmentShader", u, 0.5f, 1, 20, 10).a, 0.0f);
}

TEST(MetalShaders, GradientMixesByFeatheredDistance) {
    VGpaint paint = plain_paint({{{0, 0, 0, 1}}});
    paint.outerColor = {{{1, 1, 1, 1}}};
    paint.extent[0] = paint.extent[1] = 4; // a radial gradient as the core builds it
    paint.radius = 4;
    paint.feather = 2;
    MVGfragUniforms u;
    mvg_convert_paint(&u, paint, kNoScissor, 1, 1, -1, nullptr, false);
    // Radius 4 and feather 2: distance 0 gives the inner colour (red 0), distance 4 lies halfway,
    // and distance 6 gives the outer colour (red 1).
    EXPECT_EQ(shade("fragmentShader", u, 0.5f, 1, 0, 0).r, 0.0f);
    EXPECT_FLOAT_EQ(shade("fragmentShader", u, 0.5f, 1, 4, 0).r, 0.5f);
    EXPECT_EQ(shade("fragmentShader", u, 0.5f, 1, 6, 0).r, 1.0f);
    paint.feather = 0; // a hard edge
    mvg_convert_paint(&u, paint, kNoScissor, 1, 1, -1, nullptr, false);
    // With no feather, the colour jumps from inner to outer across the radius.
    EXPECT_EQ(shade("fragmentShader", u, 0.5f, 1, 3.9f, 0).r, 0.0f);
    EXPECT_EQ(shade("fragmentShader", u, 0.5f, 1, 4.1f, 0).r, 1.0f);
}

// The scissor mask of every pixel centre of the viewport, and whether the
// pixel lies in the box.
template <class Visit>
void for_each_mask(const MVGfragUniforms& u, float ratio, const unsigned viewport[2],
                   const mtl::ScissorRect& box, Visit visit) {
    // Samples at pixel centres mapped back to user units by the ratio; e.g. pixel 3 at ratio 2
    // gives 1.75.
    for (unsigned y = 0; y < viewport[1]; ++y) {
        for (unsigned x = 0; x < viewport[0]; ++x) {
            // Half-open bounds: x is inside from box.x up to but not including box.x + box.width.
            const bool inBox =
                x >= box.x && x < box.x + box.width && y >= box.y && y < box.y + box.height;
            visit(inBox,
                  shade("fragmentShader", u, 0.5f, 1, (x + 0.5f) / ratio, (y + 0.5f) / ratio).a);
        }
    }
}

// The rasteriser visits only the scissor's device box: every pixel outside it
// must be one the mask gives nothing, whatever the scissor's transform.
TEST(MetalShaders, ScissorBoxHoldsEveryPixelTheMaskLetsThrough) {
    const struct {
        const char* name;
        VGscissor scissor;
        float ratio;
    } cases[] = {
        {"square", {{1, 0, 0, 1, 20, 20}, {6, 4}}, 1},
        {"square at ratio 2", {{1, 0, 0, 1, 20, 20}, {6, 4}}, 2},
        {"fractional", {{1, 0, 0, 1, 20.3f, 17.8f}, {5.45f, 3.2f}}, 1},
        {"rotated", {{0.8776f, 0.4794f, -0.4794f, 0.8776f, 24, 24}, {10, 5}}, 1},
        {"rotated and scaled", {{1.5f, 0.6f, -0.3f, 0.7f, 24, 24}, {6, 8}}, 2},
        {"mirrored", {{-1, 0, 0, 1, 30, 20}, {4, 9}}, 1},
    };
    // The viewport is larger than any case's box, so leaks outside the box would show.
    const unsigned viewport[2] = {128, 128};
    for (const auto& c : cases) {
        // One device pixel of fringe in user units: 0.5 at ratio 2.
        const float fringe = 1.0f / c.ratio;
        MVGfragUniforms u;
        mvg_convert_paint(&u, plain_paint({{{1, 1, 1, 1}}}), c.scissor, 1, fringe, -1, nullptr,
                          false);
        const float toDevice[2] = {c.ratio, c.ratio};
        mtl::ScissorRect box;
        // A finite scissor with an invertible transform must give a box.
        ASSERT_TRUE(mvg_scissor_box(c.scissor, fringe, toDevice, viewport, box)) << c.name;
        int inside = 0, leaks = 0;
        for_each_mask(u, c.ratio, viewport, box, [&](bool inBox, float a) {
            // Counts pixels the mask lets through inside the box, and any nonzero mask value
            // outside it.
            inside += inBox && a > 0 ? 1 : 0;
            leaks += !inBox && a != 0 ? 1 : 0;
        });
        EXPECT_EQ(leaks, 0) << c.name;
        EXPECT_GT(inside, 0) << c.name;
        // The box is the scissor's, not the viewport: spares of a few pixels only.
        const float side = 2 * std::max(c.scissor.extent[0], c.scissor.extent[1]) *
                           std::sqrt(2.5f) * 1.6f * c.ratio;
        EXPECT_LT(float(box.width), side + 8) << c.name;
        EXPECT_LT(float(box.height), side + 8) << c.name;
    }
}

// An open scissor, and one whose transform is singular (its mask then runs
// through the identity), give no box: the whole viewport is visited.
TEST(MetalShaders, NoScissorBoxWithoutAScissorOrForASingularOne) {
    const unsigned viewport[2] = {64, 64};
    const float toDevice[2] = {1, 1};
    mtl::ScissorRect box;
    // The open scissor gives no box.
    EXPECT_FALSE(mvg_scissor_box(kNoScissor, 1, toDevice, viewport, box));
    // Determinant 1*4 - 2*2 = 0, so no box is built.
    const VGscissor singular{{1, 2, 2, 4, 10, 10}, {4, 4}};
    EXPECT_FALSE(mvg_scissor_box(singular, 1, toDevice, viewport, box));
}

// A scissor on whole device pixels lets a copy stand in for a draw: the mask
// must be exactly one in its box and exactly zero everywhere else. Any other
// scissor is refused.
TEST(MetalShaders, WholePixelScissorMasksExactlyItsBox) {
    const struct {
        const char* name;
        VGscissor scissor;
        float ratio;
        bool whole;
    } cases[] = {
        {"whole pixels", {{1, 0, 0, 1, 20, 20}, {6, 4}}, 1, true},
        {"half units at ratio 2", {{1, 0, 0, 1, 20.5f, 17}, {6, 4.5f}}, 2, true},
        {"scaled by a half at ratio 4", {{0.5f, 0, 0, 0.5f, 10, 12}, {7, 3}}, 4, true},
        {"past the viewport's edge", {{1, 0, 0, 1, 4, 60}, {10, 8}}, 1, true},
        {"no scissor", {{0, 0, 0, 0, 0, 0}, {-1, -1}}, 2, true},
        {"half units at ratio 1", {{1, 0, 0, 1, 20.5f, 20}, {6, 4}}, 1, false},
        {"ratio 3", {{1, 0, 0, 1, 20, 20}, {6, 4}}, 3, false},
        {"scaled by 1.5", {{1.5f, 0, 0, 1.5f, 20, 20}, {4, 4}}, 1, false},
        {"rotated", {{0, 1, -1, 0, 24, 24}, {10, 5}}, 1, false},
        {"mirrored", {{-1, 0, 0, 1, 30, 20}, {4, 9}}, 1, false},
    };
    const unsigned viewport[2] = {64, 64};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const float fringe = 1.0f / c.ratio;
        const float toDevice[2] = {c.ratio, c.ratio};
        mtl::ScissorRect box;
        // Whether the scissor qualifies must match the table, and only qualifying scissors are
        // swept.
        ASSERT_EQ(mvg_scissor_whole_pixels(c.scissor, fringe, toDevice, viewport, box), c.whole);
        if (!c.whole)
            continue;
        MVGfragUniforms u;
        mvg_convert_paint(&u, plain_paint({{{1, 1, 1, 1}}}), c.scissor, 1, fringe, -1, nullptr,
                          false);
        int astray = 0;
        for_each_mask(u, c.ratio, viewport, box,
                      [&](bool inBox, float a) { astray += a != (inBox ? 1.0f : 0.0f) ? 1 : 0; });
        EXPECT_EQ(astray, 0);
        // A qualifying box must cover at least one pixel.
        EXPECT_GT(box.width * box.height, 0u);
    }
    // A fringe other than one device pixel fades over another width.
    const float toDevice[2] = {2, 2};
    mtl::ScissorRect box;
    // A fringe of 1 unit at ratio 2 spans two device pixels, so this otherwise whole-pixel scissor
    // is refused.
    EXPECT_FALSE(
        mvg_scissor_whole_pixels({{1, 0, 0, 1, 20, 20}, {6, 4}}, 1.0f, toDevice, viewport, box));
}

} // namespace
