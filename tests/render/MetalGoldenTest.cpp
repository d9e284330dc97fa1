/*
 * Renders small vector scenes through the Metal backend and compares the pixels with stored golden
 * images at each device pixel ratio. Each scene gets a fresh harness and its own four images, so
 * fonts, composite mode, scissor and transforms cannot carry over from one scene to the next. Two
 * frame tests cover other paths. One draws into an offscreen back buffer and then copies that
 * buffer to the drawable. The other renders a large reference scene. The last test renders each of
 * many draws on the span path and on a single-threaded reference path. It requires identical
 * bytes, and it uses the device's whole-span pixel count to check that the fast path is taken
 * exactly where each case expects.
 */
#include "tests/render/support/MetalHarness.h"
#include "tests/render/support/ReferenceScene.h"
#include "tests/render/support/TestAssets.h"

#include "render/vg/VG.h"

#include <gtest/gtest.h>

#include <cmath>

using render_test::MetalHarness;

namespace {

// Pi to float precision; the star steps its angle by kPi / 5, so ten steps go once round.
constexpr float kPi = 3.14159265f;

// Handles of the four test images, one per flag combination; each stays 0 until make_images
// assigns it.
struct Images {
    int straight = 0, premultiplied = 0, nearest = 0, repeat = 0;
};

// A 4×4 pattern: opaque red and half-transparent green squares.
std::vector<unsigned char> pattern(bool premultiply) {
    // Sixteen texels of four bytes each, row by row, in RGBA order.
    std::vector<unsigned char> rgba(4 * 4 * 4);
    for (int i = 0; i < 16; ++i) {
        // Checkerboard: a texel is red when its column plus its row is even, e.g. i = 5 is column
        // 1, row 1, sum 2, so red.
        const bool red = ((i % 4) + (i / 4)) % 2 == 0;
        unsigned char* p = &rgba[i * 4];
        p[0] = red ? 255 : 0;
        // Green is 255 when straight or 128 when premultiplied by its 128 alpha, so both versions
        // describe the same colour.
        p[1] = red ? 0 : (premultiply ? 128 : 255);
        p[2] = 0;
        p[3] = red ? 255 : 128;
    }
    return rgba;
}

Images make_images(VGdrawContext* c) {
    Images i;
    // Each call builds its own pattern buffer, whose data is only needed for the duration of the
    // create call here.
    i.straight = vg_create_image_rgba(c, 4, 4, 0, pattern(false).data());
    i.premultiplied = vg_create_image_rgba(c, 4, 4, VG_IMAGE_PREMULTIPLIED, pattern(true).data());
    i.nearest = vg_create_image_rgba(c, 4, 4, VG_IMAGE_NEAREST, pattern(false).data());
    // Nearest filtering with repeat on both axes; image_patterns shrinks its pattern to 8 units so
    // the tiling shows.
    i.repeat = vg_create_image_rgba(c, 4, 4, VG_IMAGE_NEAREST | VG_IMAGE_REPEATX | VG_IMAGE_REPEATY,
                                    pattern(false).data());
    return i;
}

// Sets the paint and fills the current path, so the caller must already have begun and built a
// path.
void fill_with(VGdrawContext* c, VGpaint paint) {
    vg_fill_paint(c, paint);
    vg_fill(c);
}

// Ten corners alternating between two radii: a concave outline, so it fills
// through the stencil.
void star(VGdrawContext* c) {
    vg_begin_path(c);
    for (int i = 0; i < 10; ++i) {
        // Even corners lie on radius 27 and odd ones on radius 11, starting straight up at -pi/2
        // and stepping 36 degrees; e.g. i = 1 gives a = -54 degrees and r = 11.
        const float a = -kPi / 2 + i * kPi / 5, r = i % 2 ? 11.0f : 27.0f;
        // Centred at (32, 34) in the 64-unit scene space.
        const float x = 32 + r * std::cos(a), y = 34 + r * std::sin(a);
        // The first corner starts the subpath and each later corner extends it.
        i == 0 ? vg_move_to(c, x, y) : vg_line_to(c, x, y);
    }
    vg_close_path(c);
    vg_fill_color(c, vg_rgb(240, 200, 40));
    vg_fill(c);
}

// A golden scene: name forms part of the golden's file name, and draw issues the vector calls
// using the shared test images.
struct Scene {
    const char* name;
    void (*draw)(VGdrawContext*, const Images&);
};

// Every scene draws in a 64 by 64 unit space, which the test scales by the device ratio.
const Scene kScenes[] = {
    {"convex_rect",
     [](VGdrawContext* c, const Images&) {
         vg_begin_path(c);
         // Fractional left and top edges put partial coverage along those sides.
         vg_rect(c, 8.5f, 10.25f, 40, 30);
         vg_fill_color(c, vg_rgba(30, 120, 220, 255));
         vg_fill(c);
     }},
    {"star", [](VGdrawContext* c, const Images&) { star(c); }},
    {"hole",
     [](VGdrawContext* c, const Images&) {
         vg_begin_path(c);
         vg_rounded_rect(c, 6, 6, 52, 52, 8);
         vg_circle(c, 32, 32, 14);
         // Marks the circle as a hole so it is cut out of the rounded rectangle.
         vg_path_winding(c, VG_HOLE);
         vg_fill_color(c, vg_rgb(200, 60, 60));
         vg_fill(c);
     }},
    {"thin_strokes",
     [](VGdrawContext* c, const Images&) {
         for (int i = 0; i < 2; ++i) {
             vg_begin_path(c);
             vg_move_to(c, 6, 10 + i * 24);
             vg_line_to(c, 58, 20 + i * 24);
             vg_line_to(c, 10, 30 + i * 24);
             // The first stroke is 1 unit wide and the second 0.5, which is thinner than a pixel
             // at ratio 1.
             vg_set_stroke_width(c, i == 0 ? 1.0f : 0.5f);
             vg_stroke_color(c, vg_rgb(255, 255, 255));
             vg_stroke(c);
         }
     }},
    {"round_caps_joins",
     [](VGdrawContext* c, const Images&) {
         vg_begin_path(c);
         vg_move_to(c, 12, 50);
         vg_line_to(c, 24, 14);
         vg_line_to(c, 40, 44);
         vg_line_to(c, 52, 16);
         vg_set_line_cap(c, VG_ROUND);
         vg_set_line_join(c, VG_ROUND);
         vg_set_stroke_width(c, 7);
         vg_stroke_color(c, vg_rgba(90, 220, 120, 200));
         vg_stroke(c);
     }},
    {"text",
     [](VGdrawContext* c, const Images&) {
         // The font is registered inside the scene because each scene runs on its own harness and
         // context.
         vg_create_font(c, "sans", render_test::kDejaVuSans);
         vg_font_face(c, "sans");
         vg_font_size(c, 15);
         vg_fill_color(c, vg_rgb(250, 250, 250));
         vg_text(c, 4, 24, "Bass", nullptr);
         vg_font_size(c, 10);
         vg_text(c, 4, 48, "Treble 7", nullptr);
     }},
    {"image_patterns",
     [](VGdrawContext* c, const Images& i) {
         const int ids[4] = {i.straight, i.premultiplied, i.nearest, i.repeat};
         for (int k = 0; k < 4; ++k) {
             // Lays the four images out as a 2 by 2 grid of 26-unit squares 30 units apart; e.g. k
             // = 3 gives x = 34, y = 34.
             const float x = 4 + (k % 2) * 30, y = 4 + (k / 2) * 30;
             vg_begin_path(c);
             vg_rect(c, x, y, 26, 26);
             const float size = k == 3 ? 8 : 26; // the last one repeats
             // The pattern origin matches the rect, so each image starts at its square's corner;
             // the repeating one spans 8 units and tiles 3.25 times across its 26-unit square.
             fill_with(c, vg_image_pattern(c, x, y, size, size, 0, ids[k], 1));
         }
     }},
    {"gradients",
     [](VGdrawContext* c, const Images&) {
         vg_begin_path(c);
         vg_rect(c, 2, 2, 60, 18);
         // The gradient runs from x = 2 to x = 62, the rect's full width, from red to blue.
         fill_with(c, vg_linear_gradient(c, 2, 0, 62, 0, vg_rgb(255, 0, 0), vg_rgb(0, 0, 255)));
         vg_begin_path(c);
         vg_rect(c, 2, 22, 28, 40);
         // Radial gradient centred inside the rect, between radii 2 and 16, fading from white to
         // transparent dark green.
         fill_with(
             c, vg_radial_gradient(c, 16, 42, 2, 16, vg_rgb(255, 255, 255), vg_rgba(0, 80, 0, 0)));
         vg_begin_path(c);
         vg_rect(c, 32, 22, 30, 40);
         fill_with(
             c, vg_box_gradient(c, 36, 28, 22, 28, 6, 5, vg_rgb(250, 200, 0), vg_rgb(40, 20, 80)));
     }},
    {"rotated_scissor",
     [](VGdrawContext* c, const Images&) {
         // The scissor is set under a translation and a 0.5 radian rotation and the transform is
         // then reset, so the scissor keeps its rotated frame while the rect is drawn unrotated.
         vg_translate(c, 32, 32);
         vg_rotate(c, 0.5f);
         vg_scissor(c, -18, -12, 36, 24);
         vg_reset_transform(c);
         vg_begin_path(c);
         vg_rect(c, 0, 0, 64, 64);
         vg_fill_color(c, vg_rgb(220, 120, 30));
         vg_fill(c);
     }},
    {"destination_out",
     [](VGdrawContext* c, const Images&) {
         vg_begin_path(c);
         vg_rect(c, 4, 4, 56, 56);
         vg_fill_color(c, vg_rgb(60, 160, 220));
         vg_fill(c);
         // Switches the composite mode so the following circle removes destination pixels by its
         // alpha instead of painting.
         vg_composite_operation(c, VG_DESTINATION_OUT);
         vg_begin_path(c);
         vg_circle(c, 32, 32, 18);
         vg_fill_color(c, vg_rgba(0, 0, 0, 200));
         vg_fill(c);
     }},
};

// Parameterised by the device pixel ratio passed to renderOffscreen.
class MetalGolden : public ::testing::TestWithParam<float> {};

TEST_P(MetalGolden, ScenesMatchTheirGoldens) {
    const float ratio = GetParam();
    for (const Scene& scene : kScenes) {
        // A fresh harness per scene, so no context state or image handle survives into the next
        // scene.
        MetalHarness h;
        ASSERT_TRUE(h.ctx);
        const Images images = make_images(h.ctx.get());
        const auto pixels = h.renderOffscreen(
            64, 64, ratio, [&](VGdrawContext* c) { scene.draw(c, images); },
            vg_rgba(20, 20, 24, 255));
        // Output side in device pixels: 64 at ratio 1, 128 at ratio 2.
        const int side = static_cast<int>(64 * ratio);
        std::string message;
        const std::string name =
            std::string("metal_") + scene.name + "_x" + std::to_string(static_cast<int>(ratio));
        EXPECT_TRUE(render_test::matches_golden(name, side, side, pixels, message)) << message;
    }
}

// Runs every scene at ratios 1 and 2.
INSTANTIATE_TEST_SUITE_P(Ratios, MetalGolden, ::testing::Values(1.0f, 2.0f));

// The toolkit's frame path: draw into a back buffer, then copy it into the
// drawable as one textured rectangle.
TEST(MetalGoldenFrames, OffscreenFrameCopiedToTheDrawable) {
    // A 128 pixel square drawable, matching the 64-unit frames drawn at ratio 2.
    MetalHarness h(VGMTL_ANTIALIAS | VGMTL_TRIPLE_BUFFER, 128, 128);
    VGdrawContext* c = h.ctx.get();
    // The back buffer is the drawable's size, so copying it over a 64-unit rect at ratio 2 maps
    // texels to pixels one to one.
    MVGoffscreen* back = vgmtl_create_offscreen(c, 128, 128, 0);
    // The clear and the next frame go to the back buffer until the binding is set back to null.
    vgmtl_bind_offscreen(back);
    vgmtl_clear_with_color(c, vg_rgba(20, 20, 24, 255));
    vg_begin_frame(c, 64, 64, 2);
    star(c);
    vg_end_frame(c);
    vgmtl_bind_offscreen(nullptr);
    vg_begin_frame(c, 64, 64, 2);
    vg_begin_path(c);
    vg_rect(c, 0, 0, 64, 64);
    // The offscreen's image handle serves as an ordinary image pattern stretched over the whole
    // frame.
    vg_fill_paint(c, vg_image_pattern(c, 0, 0, 64, 64, 0, back->image, 1));
    vg_fill(c);
    vg_end_frame(c);
    vgmtl_delete_offscreen(back);
    h.ctx.reset(); // waits for the presentation
    int w = 0, hgt = 0;
    // lastFrame reports the presented frame's size and returns its bytes in BGRA order.
    auto bgra = h.presenter->lastFrame(&w, &hgt);
    ASSERT_EQ(w, 128);
    // Swaps blue and red in each four-byte pixel to turn BGRA into RGBA for the golden comparison.
    for (size_t i = 0; i < bgra.size(); i += 4)
        std::swap(bgra[i], bgra[i + 2]);
    std::string message;
    EXPECT_TRUE(render_test::matches_golden("metal_offscreen_to_drawable", w, hgt, bgra, message))
        << message;
}

TEST(MetalGoldenFrames, ReferenceSceneAtHalfSize) {
    MetalHarness h;
    render_test::ReferenceScene scene(h.ctx.get());
    // Stops the test if the scene could not set itself up.
    ASSERT_TRUE(scene.ready());
    // The callback ignores its context argument because the scene draws with the context it was
    // built on.
    const auto pixels = h.renderOffscreen(
        960, 600, 1, [&](VGdrawContext*) { scene.draw(960, 600); }, vg_rgba(0, 0, 0, 255));
    std::string message;
    EXPECT_TRUE(render_test::matches_golden("metal_reference_scene", 960, 600, pixels, message))
        << message;
}

// width×16 texels, opaque or not, in a pattern every channel of which varies.
int pattern_image(VGdrawContext* c, int flags, bool opaque, int width = 16) {
    // width × 16 texels of four bytes each.
    std::vector<unsigned char> rgba(width * 16 * 4);
    for (int i = 0; i < width * 16; ++i) {
        // Red, green and blue step by 7, -1 and 13 per texel and wrap modulo 256, so neighbouring
        // texels differ in every channel; e.g. texel 2 is (14, 253, 31).
        rgba[i * 4 + 0] = static_cast<unsigned char>(i * 7);
        rgba[i * 4 + 1] = static_cast<unsigned char>(255 - i);
        rgba[i * 4 + 2] = static_cast<unsigned char>(i * 13 + 5);
        // Alpha 100 makes the whole image translucent.
        rgba[i * 4 + 3] = opaque ? 255 : 100;
    }
    return vg_create_image_rgba(c, width, 16, flags, rgba.data());
}

// Fills a rect with the image stretched exactly over it; alpha below 1 tints the image.
void image_area(VGdrawContext* c, int image, float x, float y, float w, float h, float alpha = 1) {
    vg_begin_path(c);
    vg_rect(c, x, y, w, h);
    fill_with(c, vg_image_pattern(c, x, y, w, h, 0, image, alpha));
}
void image_rect(VGdrawContext* c, int image, float x, float y, float size, float alpha = 1) {
    image_area(c, image, x, y, size, size, alpha);
}

// Fills a rect with one solid colour.
void solid_rect(VGdrawContext* c, float x, float y, float w, float h, VGcolor colour) {
    vg_begin_path(c);
    vg_rect(c, x, y, w, h);
    vg_fill_color(c, colour);
    vg_fill(c);
}

// Draws the fast paths take (solid colours at full coverage filled, opaque
// untinted images drawn 1:1 copied) beside draws they must leave to the
// shader, each against the per-pixel reference path on one thread: the same
// bytes, and the fast path taken exactly where it applies.
TEST(MetalFastPaths, EveryDrawGivesTheReferencePathsBytes) {
    // A draw to compare across raster paths.
    struct Case {
        const char* name;
        // True when the span path should count more whole-span pixels than the background alone
        // gives.
        bool fast;
        void (*draw)(VGdrawContext*);
        // Device pixel ratio used for the render, so images can be 1:1 in pixels without being 1:1
        // in units.
        float screenScale = 1;
        // The same area filled with an opaque colour: the fast path answers
        // as many of the draw's pixels as of its twin's.
        void (*solidTwin)(VGdrawContext*) = nullptr;
    };
    // Cases drawn 1:1 have as many texels as covered device pixels; e.g. 16 texels over 8 units at
    // scale 2 are 1:1, but over 16 units at scale 2 they are magnified.
    const Case cases[] = {
        {"nothing", false, [](VGdrawContext*) {}},
        {"opaque colour", true,
         [](VGdrawContext* c) { solid_rect(c, 3, 5, 50, 40, vg_rgba(30, 120, 220, 255)); }},
        {"opaque colour, fractional edges", true,
         [](VGdrawContext* c) { solid_rect(c, 3.3f, 5.7f, 50.2f, 40.6f, vg_rgb(200, 10, 90)); }},
        {"translucent colour", false,
         [](VGdrawContext* c) { solid_rect(c, 3, 5, 50, 40, vg_rgba(30, 120, 220, 128)); }},
        {"opaque colour in a rotated scissor", true,
         [](VGdrawContext* c) {
             // Same rotated scissor as the golden scene: the scissor is rotated while the fill is
             // not.
             vg_translate(c, 32, 32);
             vg_rotate(c, 0.5f);
             vg_scissor(c, -18, -12, 36, 24);
             vg_reset_transform(c);
             solid_rect(c, 0, 0, 64, 64, vg_rgb(220, 120, 30));
         }},
        {"translucent colour in a scissor", false,
         [](VGdrawContext* c) {
             // The scissor has fractional edges, and the fill colour is translucent.
             vg_scissor(c, 10.5f, 8, 30, 20.25f);
             solid_rect(c, 0, 0, 64, 64, vg_rgba(20, 220, 130, 90));
         }},
        {"thick translucent strokes", false,
         [](VGdrawContext* c) {
             vg_begin_path(c);
             vg_move_to(c, 4, 6);
             vg_line_to(c, 58, 10);
             // The curve bends back across the canvas, so the thick stroke overlaps itself.
             vg_bezier_to(c, 70, 40, 10, 30, 6, 58);
             vg_stroke_color(c, vg_rgba(240, 200, 40, 160));
             vg_set_stroke_width(c, 9);
             vg_stroke(c);
         }},
        {"opaque image turned", false,
         [](VGdrawContext* c) {
             // Rotated by 0.3 radians about (32, 32), so the texels no longer line up with pixels.
             vg_translate(c, 32, 32);
             vg_rotate(c, 0.3f);
             image_rect(c, pattern_image(c, 0, true), -8, -8, 16);
         }},
        {"opaque colour in a scissor", true,
         [](VGdrawContext* c) {
             vg_scissor(c, 10.5f, 8, 30, 20.25f);
             solid_rect(c, 0, 0, 64, 64, vg_rgb(20, 220, 130));
         }},
        {"gradient", false,
         [](VGdrawContext* c) {
             vg_begin_path(c);
             vg_rect(c, 2, 2, 60, 30);
             fill_with(c, vg_linear_gradient(c, 2, 0, 62, 0, vg_rgb(255, 0, 0), vg_rgb(0, 0, 255)));
         }},
        {"opaque image 1:1", true,
         [](VGdrawContext* c) { image_rect(c, pattern_image(c, 0, true), 8, 9, 16); }},
        {"opaque premultiplied image 1:1", true,
         [](VGdrawContext* c) {
             // Premultiplied data still qualifies for the copy when opaque.
             image_rect(c, pattern_image(c, VG_IMAGE_PREMULTIPLIED, true), 30, 3, 16);
         }},
        {"opaque nearest image 1:1", true,
         [](VGdrawContext* c) {
             image_rect(c, pattern_image(c, VG_IMAGE_NEAREST, true), 4, 40, 16);
         }},
        {"opaque image 1:1 in a scissor", true,
         [](VGdrawContext* c) {
             // A 9 by 9 scissor from (10.5, 10.5) clips the 1:1 image; the case still counts as
             // fast.
             vg_scissor(c, 10.5f, 10.5f, 9, 9);
             image_rect(c, pattern_image(c, 0, true), 8, 9, 16);
         }},
        {"opaque image between pixels", false,
         [](VGdrawContext* c) { image_rect(c, pattern_image(c, 0, true), 8.5f, 9, 16); }},
        {"opaque nearest image between pixels", true,
         [](VGdrawContext* c) {
             // Nearest sampling at a fractional offset is expected to be fast, unlike the linearly
             // filtered image at 8.5 above.
             image_rect(c, pattern_image(c, VG_IMAGE_NEAREST, true), 8.7f, 9.3f, 16);
         }},
        {"opaque image magnified", false,
         [](VGdrawContext* c) { image_rect(c, pattern_image(c, 0, true), 8, 9, 32); }},
        {"opaque image tinted", false,
         [](VGdrawContext* c) { image_rect(c, pattern_image(c, 0, true), 8, 9, 16, 0.5f); }},
        // Texel coordinates taken as a fraction of this width and back round
        // off the centres of some columns.
        {"opaque image 1:1, 100 texels wide", true,
         [](VGdrawContext* c) { image_area(c, pattern_image(c, 0, true, 100), -36, 8, 100, 16); },
         1, [](VGdrawContext* c) { solid_rect(c, -36, 8, 100, 16, vg_rgb(9, 9, 9)); }},
        {"opaque image 1:1 at screen scale 2", true,
         [](VGdrawContext* c) { image_rect(c, pattern_image(c, 0, true), 5, 4, 8); }, 2,
         [](VGdrawContext* c) { solid_rect(c, 5, 4, 8, 8, vg_rgb(9, 9, 9)); }},
        {"opaque image magnified at screen scale 2", false,
         [](VGdrawContext* c) { image_rect(c, pattern_image(c, 0, true), 5, 4, 16); }, 2},
        {"translucent image 1:1", true,
         [](VGdrawContext* c) { image_rect(c, pattern_image(c, 0, false), 8, 9, 16); }},
        {"repeating image 1:1", false,
         [](VGdrawContext* c) {
             // A 16-unit pattern over a 48-unit square, so the image repeats three times on each
             // axis.
             const int image =
                 pattern_image(c, VG_IMAGE_REPEATX | VG_IMAGE_REPEATY | VG_IMAGE_NEAREST, true);
             vg_begin_path(c);
             vg_rect(c, 0, 0, 48, 48);
             fill_with(c, vg_image_pattern(c, 0, 0, 16, 16, 0, image, 1));
         }},
        {"text", false,
         [](VGdrawContext* c) {
             vg_create_font(c, "sans", render_test::kDejaVuSans);
             vg_font_face(c, "sans");
             vg_font_size(c, 15);
             vg_fill_color(c, vg_rgb(250, 250, 250));
             vg_text(c, 4, 24, "Bass", nullptr);
         }},
    };
    // Renders one case into a fresh harness on the given raster path and reports the device's
    // whole-span pixel count through whole.
    const auto render = [](const Case& c, mtl::RasterPath path, long* whole) {
        MetalHarness h;
        h.device->setRasterPath(path);
        // The reference path runs on one thread.
        if (path == mtl::RasterPath::Reference)
            h.device->setRasterThreads(1);
        const auto pixels = h.renderOffscreen(
            64, 64, c.screenScale,
            [&](VGdrawContext* ctx) {
                solid_rect(ctx, 0, 0, 64, 64, vg_rgb(40, 44, 52)); // something to blend over
                c.draw(ctx);
            },
            vg_rgba(20, 20, 24, 255));
        *whole = h.device->wholeSpanPixels();
        return pixels;
    };
    // Receives each reference render's whole-span count, which must be 0.
    long reference = 0;
    for (const Case& c : cases) {
        long background = 0, whole = 0;
        // The background fill alone already yields whole-span pixels; that count is the baseline a
        // fast case must exceed.
        render({"nothing", false, [](VGdrawContext*) {}, c.screenScale}, mtl::RasterPath::Spans,
               &background);
        EXPECT_GT(background, 0);
        const auto fast = render(c, mtl::RasterPath::Spans, &whole);
        // The span path must give the reference path's bytes exactly, at the case's scale.
        EXPECT_EQ(fast, render(c, mtl::RasterPath::Reference, &reference)) << c.name;
        EXPECT_EQ(reference, 0) << c.name;
        // A case counts as fast when it adds whole-span pixels beyond the background's.
        EXPECT_EQ(whole > background, c.fast) << c.name;
        // With a solid twin, the image draw must yield as many whole-span pixels as an opaque fill
        // of the same area.
        if (c.solidTwin) {
            long twin = 0;
            render({"twin", true, c.solidTwin, c.screenScale}, mtl::RasterPath::Spans, &twin);
            EXPECT_EQ(whole, twin) << c.name;
        }
    }
}

} // namespace
