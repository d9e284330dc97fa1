/*
 * Drives the pointer and keyboard through xdotool for end-to-end tests, and maps panel units to
 * screen pixels. Each public function builds one xdotool argument list, always moving the pointer
 * before pressing a button. It hands the list to Run, which puts "xdotool" in front, runs it
 * within kToolWait and turns a nonzero status into a gtest failure that names the command and its
 * output. PlaceOf finds the panel from the window frame, and PanelPlace::At then scales and
 * offsets panel coordinates.
 */
#include "tests/e2e/PanelInput.h"

#include <cmath>

namespace e2e {

namespace {

// PlaceOf takes this height, scaled, up from the window's bottom edge: a window at y 100 that is
// 700 high, at scale 0.5, puts the panel's top at 100 + 700 - 600 = 200.
constexpr double kPanelHeight = 1200;

::testing::AssertionResult Run(std::vector<std::string> argv) {
    argv.insert(argv.begin(), "xdotool");
    ToolRun run = RunTool(argv, kToolWait);
    if (run.status == 0)
        return ::testing::AssertionSuccess();
    if (!run.status)
        run.out += "(stopped after 10 s)";
    std::string command;
    for (const auto& arg : argv)
        command += arg + " ";
    return ::testing::AssertionFailure() << command << "failed: " << run.out;
}

// No --sync: a control that hides the pointer may hold it where a drag began,
// and the server takes the motion before the button anyway.
std::vector<std::string> MoveTo(ScreenPoint at) {
    return {"mousemove", std::to_string(at.first), std::to_string(at.second)};
}

void Append(std::vector<std::string>& argv, const std::vector<std::string>& more) {
    argv.insert(argv.end(), more.begin(), more.end());
}

} // namespace

ScreenPoint PanelPlace::At(double x, double y) const {
    // For example, with left 0, top 200 and scale 0.5, the panel point (960, 600) lands at screen
    // (480, 500).
    return {left + int(std::lround(x * scale)), top + int(std::lround(y * scale))};
}

PanelPlace PlaceOf(const Frame& window, double scale) {
    return {window.x, window.y + window.height - int(std::lround(scale * kPanelHeight)), scale};
}

::testing::AssertionResult ClickAt(ScreenPoint at) {
    auto argv = MoveTo(at);
    Append(argv, {"click", "1"});
    return Run(argv);
}

::testing::AssertionResult DragVertically(ScreenPoint from, int dy, int steps,
                                          const std::function<bool(int step)>& taken) {
    auto argv = MoveTo(from);
    Append(argv, {"mousedown", "1"});
    if (!taken) {
        // At a hand's pace: the toolkit folds motion events that queue up into one.
        for (int i = 1; i <= steps; ++i) {
            Append(argv, {"sleep", "0.1"});
            // Each position is measured from the start with integer division, so the last one
            // lands exactly on dy: for dy -10 in 3 steps the offsets are -3, -6 and -10.
            Append(argv, MoveTo({from.first, from.second + dy * i / steps}));
        }
        Append(argv, {"mouseup", "1"});
        return Run(argv);
    }
    ::testing::AssertionResult result = Run(argv);
    for (int i = 1; result && i <= steps; ++i) {
        // The step is the difference of two truncated offsets, so the steps always add up to dy:
        // for dy 10 in 3 steps they are 3, 3 and 4.
        const int step = dy * i / steps - dy * (i - 1) / steps;
        // The "--" keeps a negative step from being read as an option.
        result = Run({"mousemove_relative", "--", "0", std::to_string(step)});
        if (result && !WaitUntil([&] { return taken(i); }, kStepWait))
            result = ::testing::AssertionFailure() << "step " << i << " of the drag was not taken";
    }
    // Let go whatever failed: a button left down would drag on.
    ::testing::AssertionResult released = Run({"mouseup", "1"});
    // The first failure from the steps wins, and the release's result counts only when every step
    // passed.
    return result ? released : result;
}

::testing::AssertionResult Wheel(ScreenPoint at, int clicks) {
    auto argv = MoveTo(at);
    // X buttons 4 and 5 are wheel up and wheel down, repeated abs(clicks) times, 50 ms apart.
    Append(argv, {"click", "--repeat", std::to_string(std::abs(clicks)), "--delay", "50",
                  clicks > 0 ? "4" : "5"});
    return Run(argv);
}

::testing::AssertionResult PressKeys(const std::vector<std::string>& keys) {
    std::vector<std::string> argv = {"key", "--delay", "50"};
    Append(argv, keys);
    return Run(argv);
}

} // namespace e2e
