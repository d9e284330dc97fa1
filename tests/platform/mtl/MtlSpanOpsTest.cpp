/*
 * Tests the software span routines that apply per-pixel stencil and blend state to one row of
 * 8-bit pixels. stencil_span compares a reference against each stored stencil byte, clears the
 * pixel's keep flag on failure and applies the face's failure or pass operation. blend_span blends
 * planar float colours into an RGBA or BGRA row for the pixels whose keep flag is set.
 * blend_shortcut takes a whole run of one colour or of texels in one step, and expand_shortcut
 * turns the same run back into planar colours. Most tests run a fast path and the general path on
 * the same input and require identical bytes.
 */
#include "platform/mtl/MtlSpanOps.h"
#include "tests/platform/mtl/MtlTestKit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace {

// One row of the comparison table: the reference is compared against the stored byte, so Less with
// reference 1 and stored 2 passes.
struct StencilCase {
    mtl::CompareFunction compare;
    uint32_t reference;
    unsigned char stored;
    bool passes;
};

// Each pixel starts kept, and a failing compare must clear the flag.
TEST(MtlStencil, CompareFunctionsTestReferenceAgainstStoredValue) {
    using namespace mtl;
    const StencilCase cases[] = {
        {CompareFunctionNever, 0, 0, false},       {CompareFunctionAlways, 0, 9, true},
        {CompareFunctionLess, 1, 2, true},         {CompareFunctionLess, 2, 2, false},
        {CompareFunctionEqual, 0, 0, true},        {CompareFunctionEqual, 0, 1, false},
        {CompareFunctionLessEqual, 2, 2, true},    {CompareFunctionLessEqual, 3, 2, false},
        {CompareFunctionGreater, 3, 2, true},      {CompareFunctionGreater, 2, 2, false},
        {CompareFunctionNotEqual, 0, 7, true},     {CompareFunctionNotEqual, 0, 0, false},
        {CompareFunctionGreaterEqual, 2, 2, true}, {CompareFunctionGreaterEqual, 1, 2, false},
    };
    for (const StencilCase& c : cases) {
        StencilDescriptor face;
        face.stencilCompareFunction = c.compare;
        // The failure operation is invert and the pass operation is keep, so the final byte shows
        // which one ran. Less with reference 2 and stored 2 fails, clears keep and turns 2 into
        // 253; a pass leaves 2 as it was.
        face.stencilFailureOperation = StencilOperationInvert;
        face.depthStencilPassOperation = StencilOperationKeep;
        unsigned char stencil = c.stored;
        unsigned char keep = 1;
        stencil_span(&face, c.reference, &stencil, 1, &keep);
        EXPECT_EQ(keep, c.passes) << "compare " << c.compare << " ref " << c.reference;
        EXPECT_EQ(stencil, c.passes ? c.stored : static_cast<unsigned char>(~c.stored))
            << "compare " << c.compare;
    }
}

// Only the pass operation is set, so the test relies on a default-constructed descriptor letting
// every pixel pass.
TEST(MtlStencil, OperationsWrapAndClampAtTheEnds) {
    using namespace mtl;
    const struct {
        StencilOperation op;
        unsigned char before, after;
    } cases[] = {
        {StencilOperationKeep, 7, 7},
        {StencilOperationZero, 7, 0},
        {StencilOperationReplace, 7, 5},
        {StencilOperationInvert, 0x0F, 0xF0},
        {StencilOperationIncrementClamp, 254, 255},
        {StencilOperationIncrementClamp, 255, 255},
        {StencilOperationDecrementClamp, 1, 0},
        {StencilOperationDecrementClamp, 0, 0},
        {StencilOperationIncrementWrap, 255, 0},
        {StencilOperationIncrementWrap, 3, 4},
        {StencilOperationDecrementWrap, 0, 255},
        {StencilOperationDecrementWrap, 3, 2},
    };
    for (const auto& c : cases) {
        StencilDescriptor face;
        face.depthStencilPassOperation = c.op;
        unsigned char stencil = c.before;
        unsigned char keep = 1;
        stencil_span(&face, 5, &stencil, 1, &keep);
        EXPECT_EQ(stencil, c.after) << "op " << c.op << " from " << int(c.before);
    }
}

// A pixel whose keep flag is zero is skipped even though the pass operation would zero it. A null
// face leaves the row unchanged: stencil[1] was already zeroed, so only stencil[0] is checked
// after that call.
TEST(MtlStencil, DiscardedPixelsAndAbsentFacesKeepTheirValue) {
    mtl::StencilDescriptor face;
    face.depthStencilPassOperation = mtl::StencilOperationZero;
    unsigned char stencil[2] = {9, 9};
    unsigned char keep[2] = {0, 1};
    mtl::stencil_span(&face, 0, stencil, 2, keep);
    EXPECT_EQ(stencil[0], 9);
    EXPECT_EQ(stencil[1], 0);
    mtl::stencil_span(nullptr, 0, stencil, 2, keep);
    EXPECT_EQ(stencil[0], 9);
}

// Source (0.6, 0.4, 0.2, 0.5) over destination bytes (51, 102, 204, 153).
TEST(MtlBlend, EveryFactorScalesAsMetalDefinesIt) {
    using namespace mtl;
    // The destination factors are zero, so each result byte is just source × factor × 255. The
    // destination bytes read as 0.2, 0.4, 0.8 and 0.6. For example, DestinationColor gives red 0.6
    // × 0.2 × 255 = 30.6, which the ±0.51 tolerance allows to round to 31.
    const float s[4] = {0.6f, 0.4f, 0.2f, 0.5f};
    const struct {
        BlendFactor factor;
        float rgb[3];
        float alpha;
    } cases[] = {
        {BlendFactorZero, {0, 0, 0}, 0},
        {BlendFactorOne, {1, 1, 1}, 1},
        {BlendFactorSourceColor, {0.6f, 0.4f, 0.2f}, 0.5f},
        {BlendFactorOneMinusSourceColor, {0.4f, 0.6f, 0.8f}, 0.5f},
        {BlendFactorSourceAlpha, {0.5f, 0.5f, 0.5f}, 0.5f},
        {BlendFactorOneMinusSourceAlpha, {0.5f, 0.5f, 0.5f}, 0.5f},
        {BlendFactorDestinationColor, {0.2f, 0.4f, 0.8f}, 0.6f},
        {BlendFactorOneMinusDestinationColor, {0.8f, 0.6f, 0.2f}, 0.4f},
        {BlendFactorDestinationAlpha, {0.6f, 0.6f, 0.6f}, 0.6f},
        {BlendFactorOneMinusDestinationAlpha, {0.4f, 0.4f, 0.4f}, 0.4f},
        {BlendFactorSourceAlphaSaturated, {0.4f, 0.4f, 0.4f}, 1.0f},
    };
    for (const auto& c : cases) {
        ColorAttachmentDescriptor blend;
        blend.blendingEnabled = true;
        blend.sourceRGBBlendFactor = blend.sourceAlphaBlendFactor = c.factor;
        blend.destinationRGBBlendFactor = blend.destinationAlphaBlendFactor = BlendFactorZero;
        SpanColors colors{};
        colors.r[0] = s[0], colors.g[0] = s[1], colors.b[0] = s[2], colors.a[0] = s[3];
        colors.keep[0] = 1;
        unsigned char pixel[4] = {51, 102, 204, 153};
        blend_span(blend, PixelFormatRGBA8Unorm, pixel, 1, colors);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(pixel[k], s[k] * c.rgb[k] * 255.0f, 0.51f) << "factor " << c.factor;
        EXPECT_NEAR(pixel[3], s[3] * c.alpha * 255.0f, 0.51f) << "factor " << c.factor;
    }
}

TEST(MtlBlend, SourceOverKeepsChannelOrderAndRoundsNaNToZero) {
    using namespace mtl;
    const ColorAttachmentDescriptor blend = mtl_test::source_over(PixelFormatBGRA8Unorm);
    SpanColors colors{};
    colors.r[0] = 0.5f, colors.g[0] = 0.0f, colors.b[0] = 0.0f, colors.a[0] = 0.5f;
    colors.r[1] = std::numeric_limits<float>::quiet_NaN(), colors.a[1] = 1.0f;
    colors.keep[0] = colors.keep[1] = 1;
    unsigned char bgra[8] = {255, 0, 0, 255, 255, 255, 255, 255}; // blue, white
    blend_span(blend, PixelFormatBGRA8Unorm, bgra, 2, colors);
    const unsigned char expected[8] = {128, 0, 128, 255, 0, 0, 0, 255};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(bgra[i], expected[i]) << i;
}

// Blending is left at its default and the colour is kept, so the unchanged bytes can only come
// from the write mask.
TEST(MtlBlend, WriteMaskNoneLeavesTheTarget) {
    mtl::ColorAttachmentDescriptor blend;
    blend.writeMask = mtl::ColorWriteMaskNone;
    mtl::SpanColors colors{};
    colors.r[0] = 1, colors.a[0] = 1, colors.keep[0] = 1;
    unsigned char pixel[4] = {1, 2, 3, 4};
    mtl::blend_span(blend, mtl::PixelFormatRGBA8Unorm, pixel, 1, colors);
    EXPECT_EQ(pixel[0], 1);
    EXPECT_EQ(pixel[3], 4);
}

// The source-over span loop against the general blend arithmetic: an alpha
// factor of "source alpha saturated" is one for the alpha channel, so this
// descriptor computes the same sums but is not taken for source-over.
TEST(MtlBlend, SourceOverSpanMatchesGeneralPath) {
    using namespace mtl;
    const ColorAttachmentDescriptor fast = mtl_test::source_over(PixelFormatRGBA8Unorm);
    ColorAttachmentDescriptor general = fast;
    // Only the alpha factor changes; the colour factors stay identical to source-over.
    general.sourceAlphaBlendFactor = BlendFactorSourceAlphaSaturated;
    std::mt19937 random(7);
    // Values run outside 0..1 so that clamping is compared as well, and every fifth alpha is
    // exactly one.
    std::uniform_real_distribution<float> value(-0.2f, 1.2f);
    std::uniform_int_distribution<int> byte(0, 255);
    for (PixelFormat format : {PixelFormatRGBA8Unorm, PixelFormatBGRA8Unorm}) {
        // The counts include one pixel, odd lengths and kMaxSpan.
        for (int count : {1, 3, 17, kMaxSpan}) {
            SpanColors colors{};
            for (int i = 0; i < count; ++i) {
                colors.a[i] = i % 5 == 0 ? 1.0f : value(random);
                colors.r[i] = value(random), colors.g[i] = value(random);
                // NaN blue and a keep mask that drops every fourth pixel are mixed in. The whole
                // vector is compared, including the slack byte, so a write outside the row also
                // fails.
                colors.b[i] = i % 7 == 3 ? std::numeric_limits<float>::quiet_NaN() : value(random);
                colors.keep[i] = i % 4 != 1;
            }
            // One byte of slack in front so rows need not be aligned.
            std::vector<unsigned char> target(size_t(count) * 4 + 1);
            for (auto& b : target)
                b = static_cast<unsigned char>(byte(random));
            auto expected = target;
            blend_span(fast, format, target.data() + 1, count, colors);
            blend_span(general, format, expected.data() + 1, count, colors);
            EXPECT_EQ(target, expected) << "format " << format << ", " << count << " pixels";
        }
    }
}

// Opaque texels are copied, not blended, on the strength of this: a byte read
// as byte / 255 (as the sampler reads it) stores back as the same byte, and
// an alpha of 255 reads as exactly one.
TEST(MtlBlend, EveryByteSurvivesTheRoundTripThroughItsValue) {
    // All 256 bytes are checked, and ASSERT stops at the first byte that does not come back.
    for (int byte = 0; byte < 256; ++byte)
        ASSERT_EQ(mtl::to_unorm8_int(static_cast<float>(byte) * (1.0f / 255.0f)), byte);
    EXPECT_EQ(255.0f * (1.0f / 255.0f), 1.0f);
}

// A whole-span answer against the planar colours it stands for, blended the
// ordinary way: the same bytes, or no shortcut taken.
TEST(MtlBlend, WholeSpanAnswersWriteWhatTheirPlanarColoursWould) {
    using namespace mtl;
    // This replace descriptor writes every channel except red.
    ColorAttachmentDescriptor replaceNoRed = mtl_test::replace(PixelFormatRGBA8Unorm);
    replaceNoRed.writeMask = ColorWriteMaskAll & ~ColorWriteMaskRed;
    ColorAttachmentDescriptor maskNone = mtl_test::source_over(PixelFormatRGBA8Unorm);
    maskNone.writeMask = ColorWriteMaskNone;
    struct Case {
        const char* name;
        SpanShortcut::Kind kind;
        float r, g, b, a; // uniform colour
        ColorAttachmentDescriptor blend;
        PixelFormat format;
        bool taken;
        // The texel options are whether alpha is below 255 and whether texel alpha is straight
        // rather than premultiplied.
        bool translucent = false, straight = false; // texels only
    };
    const ColorAttachmentDescriptor over = mtl_test::source_over(PixelFormatRGBA8Unorm);
    const ColorAttachmentDescriptor replace = mtl_test::replace(PixelFormatRGBA8Unorm);
    const Case cases[] = {
        {"opaque colour over", SpanShortcut::Uniform, 0.2f, 0.4f, 0.6f, 1.0f, over,
         PixelFormatBGRA8Unorm, true},
        {"opaque colour over RGBA", SpanShortcut::Uniform, 1.0f, 0.0f, 0.5f, 1.0f, over,
         PixelFormatRGBA8Unorm, true},
        {"translucent colour over", SpanShortcut::Uniform, 0.2f, 0.1f, 0.0f, 0.5f, over,
         PixelFormatBGRA8Unorm, false},
        {"clear colour over", SpanShortcut::Uniform, 0, 0, 0, 0, over, PixelFormatBGRA8Unorm, true},
        {"translucent colour replacing", SpanShortcut::Uniform, 0.2f, 0.1f, 0.0f, 0.5f, replace,
         PixelFormatBGRA8Unorm, true},
        {"replacing without red", SpanShortcut::Uniform, 0.2f, 0.1f, 0.0f, 1.0f, replaceNoRed,
         PixelFormatBGRA8Unorm, false},
        {"no channel written", SpanShortcut::Uniform, 0.2f, 0.1f, 0.0f, 1.0f, maskNone,
         PixelFormatBGRA8Unorm, true},
        {"one-byte target", SpanShortcut::Uniform, 0.2f, 0.1f, 0.0f, 1.0f, replace,
         PixelFormatR8Unorm, false},
        {"texels over, same order", SpanShortcut::Texels, 0, 0, 0, 0, over, PixelFormatRGBA8Unorm,
         true},
        {"texels over, swapped order", SpanShortcut::Texels, 0, 0, 0, 0, over,
         PixelFormatBGRA8Unorm, true},
        {"texels replacing", SpanShortcut::Texels, 0, 0, 0, 0, replace, PixelFormatBGRA8Unorm,
         true},
        {"straight texels over", SpanShortcut::Texels, 0, 0, 0, 0, over, PixelFormatBGRA8Unorm,
         true, false, true},
        {"translucent texels over", SpanShortcut::Texels, 0, 0, 0, 0, over, PixelFormatBGRA8Unorm,
         true, true},
        {"translucent straight texels over", SpanShortcut::Texels, 0, 0, 0, 0, over,
         PixelFormatRGBA8Unorm, true, true, true},
        {"translucent texels replacing", SpanShortcut::Texels, 0, 0, 0, 0, replace,
         PixelFormatBGRA8Unorm, false, true},
    };
    std::mt19937 random(11);
    std::uniform_int_distribution<int> byte(0, 255);
    // Pixels 0–4 and 37–39 lie outside the run and must end up unchanged on both paths.
    constexpr int count = 40, begin = 5, end = 37; // a run between pixels left alone
    std::vector<unsigned char> opaque((end - begin) * 4), translucent(opaque.size());
    for (size_t i = 0; i < opaque.size(); ++i) {
        // Every fourth byte of the opaque texels is an alpha of 255.
        opaque[i] = static_cast<unsigned char>(i % 4 == 3 ? 255 : byte(random));
        // Alphas 0 and 255 among them.
        translucent[i] = static_cast<unsigned char>(i == 3 ? 0 : i == 7 ? 255 : byte(random));
    }
    for (const Case& c : cases) {
        SpanShortcut shortcut;
        shortcut.kind = c.kind;
        shortcut.begin = begin;
        shortcut.end = end;
        shortcut.texels = c.translucent ? translucent.data() : opaque.data();
        shortcut.opaque = !c.translucent;
        shortcut.straightAlpha = c.straight;
        shortcut.colour[0] = c.r, shortcut.colour[1] = c.g, shortcut.colour[2] = c.b;
        shortcut.colour[3] = c.a;
        // R8Unorm pixels are one byte wide, while the other formats use four.
        const int size = c.format == PixelFormatR8Unorm ? 1 : 4;
        std::vector<unsigned char> target(size_t(count) * size);
        for (auto& b : target)
            b = static_cast<unsigned char>(byte(random));
        auto expected = target;
        // A declined shortcut must leave the row untouched, because the caller then falls back to
        // the span path.
        const bool taken = blend_shortcut(c.blend, c.format, target.data(), shortcut);
        EXPECT_EQ(taken, c.taken) << c.name;
        if (!taken) {
            EXPECT_EQ(target, expected) << c.name << ": the row was touched";
        }
        SpanColors colors{}; // nothing kept outside the run
        // The reference bytes come from expanding the run into planar colours and blending them
        // the ordinary way. They are compared only when the shortcut was taken.
        expand_shortcut(shortcut, colors);
        blend_span(c.blend, c.format, expected.data(), count, colors);
        if (taken) {
            EXPECT_EQ(target, expected) << c.name;
        }
    }
}

// Texels blended in integers against the float blend of the colours they
// stand for, for every source byte, alpha and destination byte: straight
// alpha, and premultiplied (colours above their alpha too, which clamp).
TEST(MtlBlend, TranslucentTexelsBlendAsTheirFloatColoursForEveryByte) {
    using namespace mtl;
    // For each straightness, alpha and colour, the 256 row pixels give red every destination byte
    // d. Across the loops, every combination of source red, alpha and destination red is checked.
    const ColorAttachmentDescriptor over = mtl_test::source_over(PixelFormatRGBA8Unorm);
    std::vector<unsigned char> texels(256 * 4), target(256 * 4);
    for (bool straight : {false, true}) {
        for (int alpha = 0; alpha < 256; ++alpha) {
            for (int colour = 0; colour < 256; ++colour) {
                // Green mirrors red, and blue mixes colour with d, so the other channels cover
                // many values without adding loops.
                for (int d = 0; d < 256; ++d) { // red runs over every pair, the rest vary
                    const unsigned char t[4] = {static_cast<unsigned char>(colour),
                                                static_cast<unsigned char>(255 - colour),
                                                static_cast<unsigned char>((colour * 7 + d) & 0xFF),
                                                static_cast<unsigned char>(alpha)};
                    std::memcpy(&texels[size_t(d) * 4], t, 4);
                    const unsigned char p[4] = {
                        static_cast<unsigned char>(d), static_cast<unsigned char>(255 - d),
                        static_cast<unsigned char>(d ^ 0x5A), static_cast<unsigned char>(d)};
                    std::memcpy(&target[size_t(d) * 4], p, 4);
                }
                SpanShortcut shortcut;
                shortcut.kind = SpanShortcut::Texels;
                shortcut.begin = 0;
                shortcut.end = 256;
                shortcut.texels = texels.data();
                // The run is marked opaque only when every texel alpha is 255.
                shortcut.opaque = alpha == 255;
                shortcut.straightAlpha = straight;
                auto expected = target;
                // The shortcut must accept every translucent texel run under source-over. The
                // comparison stops at the first differing byte.
                ASSERT_TRUE(blend_shortcut(over, PixelFormatRGBA8Unorm, target.data(), shortcut));
                SpanColors colors{};
                expand_shortcut(shortcut, colors);
                blend_span(over, PixelFormatRGBA8Unorm, expected.data(), 256, colors);
                ASSERT_EQ(target, expected)
                    << "straight " << straight << ", colour " << colour << ", alpha " << alpha;
            }
        }
    }
}

} // namespace
