#include "platform/ak/PointerWarps.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

using ak::Point;

enum class Step { Warp, Motion, Button };

struct Row {
    Step step;
    Point at;
    std::optional<Point> delivered; // Motion and Button rows
};

void Play(const std::vector<Row>& rows) {
    ak::PointerWarps warps;
    for (size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        if (row.step == Step::Warp) {
            warps.Warped(row.at);
            continue;
        }
        const std::optional<Point> got = warps.Reported(row.at, row.step == Step::Motion);
        EXPECT_EQ(got.has_value(), row.delivered.has_value()) << "row " << i;
        if (got && row.delivered)
            EXPECT_TRUE(*got == *row.delivered)
                << "row " << i << ": delivered at " << got->x << "," << got->y;
    }
    EXPECT_FALSE(warps.InFlight()) << "a warp's motion was not recognised";
}

// A hidden pointer held at 100,100 while the hand drags up 10 at a time,
// faster than the window system takes the warps back: each motion counts
// from where the program last put the pointer, and no warp's motion counts.
// A second warp to where one in flight goes moves the pointer no further
// once that one landed: nothing waits for a motion of its own, which would
// never come (and would keep the window's motions unmerged for good).
TEST(PointerWarps, MotionsBeforeAWarpLandedCountFromItsTarget) {
    Play({
        {Step::Button, {100, 100}, Point{100, 100}},
        {Step::Motion, {100, 90}, Point{100, 90}},
        {Step::Warp, {100, 100}, {}},
        {Step::Motion, {100, 80}, Point{100, 90}}, // made before the warp landed
        {Step::Warp, {100, 100}, {}},
        {Step::Motion, {100, 100}, std::nullopt},  // the first lands, the second with it
        {Step::Motion, {100, 95}, Point{100, 95}}, // made after both
        {Step::Warp, {100, 100}, {}},
        {Step::Motion, {100, 100}, std::nullopt}, // the third
        {Step::Button, {100, 100}, Point{100, 100}},
    });
}

// With no warp in flight the pointer is where the window system says, even
// after a warp whose landing undid a motion the program had already taken.
TEST(PointerWarps, OnceEveryWarpLandedThePointerIsWhereTheWindowSystemSays) {
    Play({
        {Step::Motion, {10, 10}, Point{10, 10}},
        {Step::Warp, {50, 50}, {}},
        {Step::Motion, {12, 10}, Point{52, 50}},
        {Step::Motion, {50, 50}, std::nullopt},
        {Step::Motion, {51, 50}, Point{51, 50}},
        {Step::Button, {51, 52}, Point{51, 52}},
    });
}

} // namespace
