#include "platform/ak/PointerWarps.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

using ak::Point;
using Report = ak::PointerWarps::Report;

enum class Step { Warp, Motion, Press, Release };

struct Row {
    Step step;
    Point at;
    std::optional<Point> delivered; // all but Warp rows
    bool inFlight = true;           // Warp rows: a warp is in flight after it
    bool sent = true;               // Warp rows: it goes to the window system
};

// None is left in flight at the end.
void Play(const std::vector<Row>& rows, bool warpsLand = true) {
    ak::PointerWarps warps(warpsLand);
    for (size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        if (row.step == Step::Warp) {
            EXPECT_EQ(warps.Warped(row.at), row.sent) << "row " << i;
            EXPECT_EQ(warps.InFlight(), row.inFlight) << "row " << i;
            continue;
        }
        const Report report = row.step == Step::Motion  ? Report::Motion
                              : row.step == Step::Press ? Report::Press
                                                        : Report::Release;
        const std::optional<Point> got = warps.Reported(row.at, report);
        EXPECT_EQ(got.has_value(), row.delivered.has_value()) << "row " << i;
        if (got && row.delivered) {
            EXPECT_TRUE(*got == *row.delivered)
                << "row " << i << ": delivered at " << got->x << "," << got->y;
        }
    }
    EXPECT_FALSE(warps.InFlight()) << "a warp is left in flight";
}

// A hidden pointer held at 100,100 while the hand drags up 10 at a time,
// faster than the window system takes the warps back: each motion counts
// from where the program last put the pointer, and no warp's motion counts.
// A second warp to where one in flight goes would move the pointer no
// further once that one landed, yet the X server would send a motion for it
// that GDK, merging again, folds the hand's next motion into: it is not sent.
TEST(PointerWarps, MotionsBeforeAWarpLandedCountFromItsTarget) {
    Play({
        {Step::Press, {100, 100}, Point{100, 100}},
        {Step::Motion, {100, 90}, Point{100, 90}},
        {Step::Warp, {100, 100}, {}},
        {Step::Motion, {100, 80}, Point{100, 90}}, // made before the warp landed
        {Step::Warp, {100, 100}, {}, true, false},
        {Step::Motion, {100, 100}, std::nullopt},  // the first lands, the second with it
        {Step::Motion, {100, 95}, Point{100, 95}}, // made after both
        {Step::Warp, {100, 100}, {}},
        {Step::Motion, {100, 100}, std::nullopt}, // the third
        {Step::Release, {100, 100}, Point{100, 100}},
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
        {Step::Press, {51, 52}, Point{51, 52}},
    });
}

// The button let go before the drag's warp landed: the release counts from
// the warp's target as the drag's motions did, and ends the warp's flight
// (where its motion never comes, GDK's merging of the window's motions would
// stay off for good). The pointer is then where the window system says, on
// the target once the warp lands late: a motion there is no longer taken for
// the warp's own. A second button let go first ends no drag.
TEST(PointerWarps, TheDragsEndLeavesNoWarpInFlight) {
    Play({
        {Step::Press, {100, 100}, Point{100, 100}},
        {Step::Press, {100, 100}, Point{100, 100}},
        {Step::Motion, {100, 90}, Point{100, 90}},
        {Step::Warp, {100, 100}, {}},
        {Step::Release, {100, 80}, Point{100, 90}},
        {Step::Motion, {100, 70}, Point{100, 80}},
        {Step::Release, {100, 60}, Point{100, 70}},
        {Step::Motion, {100, 65}, Point{100, 65}},
        {Step::Motion, {100, 100}, Point{100, 100}},
    });
}

// Where the window system moves no pointer for a client (Wayland), a warp
// moves nothing and nothing waits for its motion: every report is where the
// pointer stands, a motion of the hand onto the target included.
TEST(PointerWarps, WhereWarpsNeverLandThePointerIsWhereTheWindowSystemSays) {
    Play(
        {
            {Step::Press, {100, 100}, Point{100, 100}},
            {Step::Motion, {100, 90}, Point{100, 90}},
            {Step::Warp, {100, 100}, {}, false},
            {Step::Motion, {100, 80}, Point{100, 80}},
            {Step::Warp, {100, 100}, {}, false},
            {Step::Motion, {100, 100}, Point{100, 100}},
            {Step::Release, {100, 100}, Point{100, 100}},
        },
        false);
}

} // namespace
