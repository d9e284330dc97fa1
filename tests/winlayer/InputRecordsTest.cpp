/*
 * Checks, through table-driven cases, how raw pointer, wheel, gesture, paint and command values
 * become packed message parameters, and how dialog keys are chosen by focus. Each test builds a
 * fixed array of inputs with expected outputs and loops over it, printing the inputs on a
 * mismatch. Rounding differs between helpers: client points and paint edges round half up, while
 * gesture coordinates and wheel steps truncate. Non-finite and huge inputs are covered in most
 * tables: they clamp, fall to zero, or give no parameter at all.
 */
#include "winlayer/InputRecords.h"
#include "winlayer/DialogKeys.h"
#include "winlayer/draw/Keyboard.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>

namespace winlayer {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Coordinates round as floor(v + 0.5), and x goes in the low 16 bits and y in the high 16 bits:
// 10.4 becomes 10 and 20.6 becomes 21, giving 0x0015000A. A negative y sign-extends through the
// upper bits.
TEST(InputRecordsTest, ClientPointsRoundHalfUpAndPackSignExtended) {
    struct Case {
        double x, y;
        LPARAM packed;
    };
    const Case cases[] = {
        {10.4, 20.6, 0x0015000A},
        {-1, 5, 0x0005FFFF},
        {3, -2, LPARAM(std::int32_t(0xFFFE0003))},
        {-0.5, -0.6, LPARAM(std::int32_t(0xFFFF0000))}, // floor(0) and floor(-0.1)
        {70000, 1, 0x00011170},                         // x keeps its low 16 bits only
    };
    for (const Case& c : cases)
        EXPECT_EQ(PackClientPoint(c.x, c.y), c.packed) << c.x << ", " << c.y;
    // NaN becomes 0 and values beyond the int range saturate, instead of being undefined
    // conversions.
    EXPECT_EQ(RoundCoordinate(kNaN), 0);
    EXPECT_EQ(RoundCoordinate(1e300), INT32_MAX);
}

// Each line is worth 60 units, truncated and placed in the high word, and the magnitude is capped
// at 32767. An input of 0.001 gives 0.06, which truncates to 0 and yields no message. Infinity
// yields none either, while 1e300 clamps.
TEST(InputRecordsTest, WheelDeltasBecomeSixtyPerLineClampedAndSignExtended) {
    struct Case {
        double delta;
        std::optional<WPARAM> wParam;
    };
    const Case cases[] = {
        {1.0, WPARAM(60) << 16},
        {-1.0, WPARAM(std::int64_t(-60) * 65536)},
        {0.1, WPARAM(6) << 16}, // 0.1f × 60 truncates to 6
        {1000, WPARAM(32767) << 16},
        {-1000, WPARAM(std::int64_t(-32767) * 65536)},
        {1e300, WPARAM(32767) << 16},
        {0.001, std::nullopt}, // rounds to no step
        {0, std::nullopt},
        {kNaN, std::nullopt},
        {kInf, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WheelParam(c.delta), c.wParam) << c.delta;
}

// Zoom is centred on 1024: 0.5 gives 1536, and the results are clamped to 512 through 2048.
// Rotation is centred on 32767: 30 adds 16383, and the results are clamped to 0 through 65535. A
// tiny nonzero input still moves one step, and NaN or infinity move one step up.
TEST(InputRecordsTest, GestureArgumentsMoveAtLeastOneStepAndClamp) {
    struct Case {
        const char* name;
        std::uint64_t got, want;
    };
    const Case cases[] = {
        {"zoom 0.0001", ZoomArgument(0.0001), 1025},
        {"zoom -0.0001", ZoomArgument(-0.0001), 1023},
        {"zoom 0.5", ZoomArgument(0.5), 1536},
        {"zoom 5", ZoomArgument(5.0), 2048},
        {"zoom -5", ZoomArgument(-5.0), 512},
        {"zoom NaN", ZoomArgument(kNaN), 1025},
        {"zoom huge", ZoomArgument(1e300), 2048},
        {"rotate 0.0001", RotateArgument(0.0001), 32768},
        {"rotate -0.0001", RotateArgument(-0.0001), 32766},
        {"rotate 30", RotateArgument(30), 32767 + 16383},
        {"rotate 200", RotateArgument(200), 65535},
        {"rotate -200", RotateArgument(-200), 0},
        {"rotate infinity", RotateArgument(kInf), 32768},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.want) << c.name;
}

TEST(InputRecordsTest, SwipesMoveTheLocationByTheViewInTheSwipeDirection) {
    const POINT start{100, 200};
    struct Case {
        double dx, dy;
        POINT end;
    };
    // With a width of 30 and a height of 20, x moves opposite to dx, and y moves opposite to dy:
    // dy -1 adds 20. When both are set, only the horizontal move is applied.
    const Case cases[] = {
        {-1, 0, {70, 200}}, {1, 0, {130, 200}},    {0, -1, {100, 220}},
        {0, 1, {100, 180}}, {1, 1, {130, 200}}, // horizontal wins
        {0, 0, {100, 200}}, {kNaN, 0, {100, 200}},
    };
    for (const Case& c : cases) {
        const POINT end = SwipeLocation(start, 30, 20, c.dx, c.dy);
        EXPECT_EQ(end.x, c.end.x) << c.dx << ", " << c.dy;
        EXPECT_EQ(end.y, c.end.y) << c.dx << ", " << c.dy;
    }
    // Gesture coordinates truncate toward zero and wrap to 16 bits, so 40000 becomes 40000 -
    // 65536, and -3.9 becomes -3.
    EXPECT_EQ(GestureCoordinate(40000.7), std::int16_t(40000 - 65536));
    EXPECT_EQ(GestureCoordinate(-3.9), -3);
}

TEST(InputRecordsTest, PaintRectangleRoundsEachEdgeAndStaysInTheClient) {
    const RECT client{0, 0, 100, 50};
    struct Case {
        double x, y, w, h;
        RECT want;
    };
    // Each edge rounds half up after the far edges are summed: 0.4 + 10.2 = 10.6 becomes 11. The
    // right and bottom edges are clipped to 100 and 50, while a left edge of -2.6 stays at -3.
    const Case cases[] = {
        {0.4, 0.5, 10.2, 10.0, {0, 1, 11, 11}},
        {10, 10, 200, 200, {10, 10, 100, 50}},
        {-2.6, -0.4, 5, 5, {-3, 0, 2, 5}},
    };
    for (const Case& c : cases) {
        const RECT r = PaintRectangle(c.x, c.y, c.w, c.h, client);
        EXPECT_EQ((std::array{r.left, r.top, r.right, r.bottom}),
                  (std::array{c.want.left, c.want.top, c.want.right, c.want.bottom}))
            << c.x << ", " << c.y;
    }
}

TEST(InputRecordsTest, CommandParamsCarryTheCodeAboveTheMaskedId) {
    // The code goes in the high 16 bits and the id is masked to its low 16 bits, so 0x12345 keeps
    // 0x2345, and -12 becomes 0xFFF4 above it.
    EXPECT_EQ(CommandParam(1, 7), WPARAM(0x10007));
    EXPECT_EQ(CommandParam(0x300, 0x12345), WPARAM(0x3002345));
    EXPECT_EQ(CommandParam(-12, 1), WPARAM(0xFFF40001));
}

TEST(DialogKeysTest, EscapeReturnTabCloseAndClipboardKeysByFocus) {
    using F = KeyFocus;
    using K = DialogKey;
    constexpr int V = FVIRTKEY;
    struct Case {
        const char* name;
        int key, flags;
        F focus;
        K want;
    };
    // Key codes 27, 13 and 9 are Escape, Return and Tab. The same key maps differently by focus
    // and modifiers: multi-line text keeps Return and Tab, and a push button handles its own
    // Return.
    const Case cases[] = {
        {"Escape on a button", 27, V, F::Other, K::Cancel},
        {"Escape in a field", 27, V, F::OneLineText, K::Cancel},
        {"Shift+Escape in a field", 27, V | FSHIFT, F::OneLineText, K::DropFocus},
        {"Shift+Escape on a button", 27, V | FSHIFT, F::Other, K::Cancel},
        {"Escape in a multi-line view", 27, V, F::MultiLineText, K::DropFocus},
        {"Option+Escape", 27, V | FALT, F::Other, K::PassOn},
        {"Command+W", 'W', V | FCONTROL, F::Other, K::Cancel},
        {"Command+Shift+W", 'W', V | FCONTROL | FSHIFT, F::Other, K::PassOn},
        {"Return in a field", 13, V, F::OneLineText, K::DefaultButton},
        {"keypad Enter", 13, V | FEXTENDED, F::Other, K::DefaultButton},
        {"Return in a multi-line view", 13, V, F::MultiLineText, K::PassOn},
        {"Shift+Return", 13, V | FSHIFT, F::OneLineText, K::PassOn},
        {"Return on a push button: it presses itself", 13, V, F::PushButton, K::PassOn},
        {"Escape on a push button", 27, V, F::PushButton, K::Cancel},
        {"Tab on a list", 9, V, F::Other, K::NextControl},
        {"Tab in a field", 9, V, F::OneLineText, K::NextControl},
        {"Shift+Tab on a push button", 9, V | FSHIFT, F::PushButton, K::PreviousControl},
        {"Tab in a multi-line view", 9, V, F::MultiLineText, K::PassOn},
        {"Command+Tab", 9, V | FCONTROL, F::Other, K::PassOn},
        {"Command+C in a field", 'C', V | FCONTROL, F::OneLineText, K::Copy},
        {"Command+X in a field", 'X', V | FCONTROL, F::OneLineText, K::Cut},
        {"Command+V in a text view", 'V', V | FCONTROL, F::MultiLineText, K::Paste},
        {"Command+C on a button", 'C', V | FCONTROL, F::Other, K::PassOn},
        {"C alone", 'C', V, F::OneLineText, K::PassOn},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChooseDialogKey(c.key, c.flags, c.focus), c.want) << c.name;
}

} // namespace
} // namespace winlayer
