/*
 * Unpacks screen pixels into a packed RGB buffer and answers questions about it: brightness as r +
 * g + b, how many pixels two shots differ in and where, a knob pointer's angle, and the rows of
 * text against an area's most common shade. Every comparison reads through Brightness, which gives
 * 0 outside the picture, so a rectangle reaching past an edge counts those pixels as black instead
 * of reading out of range.
 */
#include "tests/e2e/ShotPixels.h"

#include "tests/render/support/TestAssets.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <numbers>

namespace e2e {

namespace {

constexpr int kTolerance = 24; // of r + g + b: smoothing differences are no change

} // namespace

ShotPixels ShotPixels::FromPixels(int width, int height, const std::vector<unsigned long>& pixels) {
    ShotPixels shot;
    shot.mWidth = width;
    shot.mHeight = height;
    // Three bytes per pixel, in the order of the input; each 0xRRGGBB value is split high byte
    // first.
    shot.mRgb.resize(pixels.size() * 3);
    std::uint8_t* out = shot.mRgb.data();
    for (const unsigned long pixel : pixels) {
        *out++ = std::uint8_t(pixel >> 16);
        *out++ = std::uint8_t(pixel >> 8);
        *out++ = std::uint8_t(pixel);
    }
    return shot;
}

bool ShotPixels::WritePng(const std::string& path) const {
    return render_test::write_png_file(path, mWidth, mHeight, 3, mRgb.data());
}

int ShotPixels::Brightness(int x, int y) const {
    if (x < 0 || y < 0 || x >= mWidth || y >= mHeight)
        return 0;
    // Row-major index, for example width 10, x 2, y 1 gives (10 + 2) * 3 = 36.
    const std::size_t at = (std::size_t(y) * std::size_t(mWidth) + std::size_t(x)) * 3;
    return mRgb[at] + mRgb[at + 1] + mRgb[at + 2];
}

int ShotPixels::ChangedPixels(const ShotPixels& other, const PixelRect& area) const {
    int changed = 0;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            changed += std::abs(Brightness(x, y) - other.Brightness(x, y)) > kTolerance;
    return changed;
}

std::optional<PixelRect> ShotPixels::ChangedBounds(const ShotPixels& other,
                                                   const PixelRect& area) const {
    std::optional<PixelRect> bounds;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x) {
            if (std::abs(Brightness(x, y) - other.Brightness(x, y)) <= kTolerance)
                continue;
            if (!bounds)
                bounds = PixelRect{x, y, x + 1, y + 1};
            bounds->left = std::min(bounds->left, x);
            bounds->right = std::max(bounds->right, x + 1);
            // Rows are scanned top to bottom, so the latest changed row is always the lowest; top
            // keeps the row of the first change found.
            bounds->bottom = y + 1;
        }
    return bounds;
}

KnobPointer FindPointer(const ShotPixels& shot, const PixelRect& knob) {
    const double cx = (knob.left + knob.right) / 2.0;
    const double cy = (knob.top + knob.bottom) / 2.0;
    const double radius = 0.75 * std::min(knob.right - knob.left, knob.bottom - knob.top) / 2.0;
    KnobPointer pointer{0, -1};
    // 720 samples at half-degree steps; sin for x and minus cos for y put 0 degrees straight up
    // and positive angles clockwise, as screen y grows downward. Only a strictly brighter sample
    // replaces the pointer, so a tie keeps the earlier angle.
    for (double degrees = -180; degrees < 180; degrees += 0.5) {
        const double a = degrees * std::numbers::pi / 180;
        const int x = int(std::lround(cx + radius * std::sin(a)));
        const int y = int(std::lround(cy - radius * std::cos(a)));
        if (const int b = shot.Brightness(x, y); b > pointer.brightness)
            pointer = {degrees, b};
    }
    return pointer;
}

namespace {

int Background(const ShotPixels& shot, const PixelRect& area) {
    // 766 entries hold every sum from 0 to 3 * 255.
    std::array<int, 766> shades{};
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            ++shades[std::size_t(shot.Brightness(x, y))];
    return int(std::max_element(shades.begin(), shades.end()) - shades.begin());
}

} // namespace

std::vector<int> ShotPixels::TextLines(const PixelRect& area) const {
    const int background = Background(*this, area);
    std::vector<int> lines;
    int runStart = -1;
    // One extra pass at y == bottom, whose inner loop never runs, closes a run of text that
    // reaches the area's last row.
    for (int y = area.top; y <= area.bottom; ++y) {
        bool plain = false;
        int ink = 0;
        for (int x = area.left; y < area.bottom && x < area.right; ++x) {
            const int off = std::abs(Brightness(x, y) - background);
            plain = plain || off <= kTolerance;
            ink += off > 3 * kTolerance;
        }
        // A text row needs some background pixel and at least two pixels more than 3 * kTolerance
        // (72) off it.
        const bool text = plain && ink >= 2;
        if (text && runStart < 0)
            runStart = y;
        if (!text && runStart >= 0) {
            // Middle of the run, for example text rows 10 to 14 with row 15 plain give (10 + 14) /
            // 2 = 12.
            lines.push_back((runStart + y - 1) / 2);
            runStart = -1;
        }
    }
    return lines;
}

int ShotPixels::InkPixels(const PixelRect& area) const {
    const int background = Background(*this, area);
    int ink = 0;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            ink += std::abs(Brightness(x, y) - background) > 3 * kTolerance;
    return ink;
}

double PointerAngleOf(int value) {
    // Maps 0 to -150 and 127 to 150 degrees; 64 gives about 1.18.
    return value / 127.0 * 300.0 - 150.0;
}

} // namespace e2e
