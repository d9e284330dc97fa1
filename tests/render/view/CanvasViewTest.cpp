/*
 * Drives a canvas view hosted in a real window through the CanvasWindow fixture, whose Open()
 * makes the view and records each attach step in `log`. Tests that need extra controls set
 * `moreLayout` before calling Open so the controls are added during layout. The tests then feed
 * synthetic input through the ak::test helpers and pump the event loop until a condition holds:
 * frames stored or painted, lines in `log`, or the frame timer stopped. Kept frames are read as
 * BGRA bytes, and each control's notes reach `log` prefixed with its name.
 */
#include "tests/render/view/CanvasWindow.h"

#include "platform/ak/Pasteboard.h"
#include "tests/support/TestClock.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using vx::ui::ICanvasMac;

using vx::test::CanvasWindow;

// The first three log entries pin the attach order: the view is made, then laid out with a
// context, then given scale 1.
TEST_F(CanvasWindow, AttachesInOrderThenDrawsThroughTheLayer) {
    vx::ui::ICanvasView* view = Open();
    ASSERT_NE(view, nullptr);
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log[0], "make");
    EXPECT_EQ(log[1], "layout with context");
    EXPECT_EQ(log[2], "scale 1");
    EXPECT_EQ(view->Superview(), window->ContentView());
    EXPECT_EQ(view->Frame().size, (ak::Size{200, 100}));
    // At scale 1 the layer's drawable is as wide as the 200-unit frame.
    EXPECT_EQ(view->Layer()->drawableSize.width, 200u);

    ASSERT_TRUE(ak::test::WaitUntilShown(*window));
    ASSERT_TRUE(ak::test::PumpUntil([&] { return view->FramesPainted() > 0; }));
    const std::string png = ak::test::SaveSnapshot(*window, "canvas_view_first_frame");
    EXPECT_FALSE(png.empty());
    // The kept frame is read in place through a callback; in BGRA byte 2 is red, byte 1 green and
    // byte 3 alpha.
    view->Frames().WithKept([](const vx::ui::FrameStore::Frame& f) {
        ASSERT_EQ(f.width, 200);
        // BGRA: the red panel.
        EXPECT_EQ(f.pixels[2], 200);
        EXPECT_EQ(f.pixels[1], 0);
        EXPECT_EQ(f.pixels[3], 255);
    });
}

// A square of one colour, which the test may change.
class Swatch : public vx::ui::IControl {
public:
    // The swatch stores a reference, not a copy, so changing the caller's colour and marking the
    // swatch dirty redraws it in the new colour; the referenced colour must stay alive as long as
    // the swatch can draw.
    Swatch(const vx::ui::IRECT& bounds, const vx::ui::IColor& colour)
        : IControl(bounds), colour(colour) {}
    void Draw(vx::ui::ICanvas& g) override { g.FillRect(colour, GetRECT()); }
    const vx::ui::IColor& colour;
};

// Idle ticks draw nothing; a dirty control is drawn and presented, and a
// swatch of a new colour shows in the window.
TEST_F(CanvasWindow, IdleTicksDrawNothingAndADirtyControlShows) {
    // Declared before Open so it lives as long as the swatch that refers to it.
    vx::ui::IColor colour(255, 0, 0, 200);
    vx::ui::IControl* swatch = nullptr;
    moreLayout = [&](vx::ui::ICanvas* canvas) {
        swatch = canvas->AddControl(new Swatch({100, 20, 140, 60}, colour));
    };
    vx::ui::ICanvasView* view = Open();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(ak::test::WaitUntilShown(*window));
    ASSERT_TRUE(ak::test::PumpUntil([&] { return view->Frames().FramesStored() > 0; }));
    // The counts are taken only after the panel has settled, so late first-frame work is not
    // mistaken for idle drawing.
    ASSERT_TRUE(WaitUntilStill(view));
    const int stored = view->Frames().FramesStored();
    const int painted = view->FramesPainted();
    ASSERT_TRUE(WaitForTicks(6)); // several ticks with nothing dirty
    EXPECT_EQ(view->Frames().FramesStored(), stored);
    EXPECT_EQ(view->FramesPainted(), painted);

    // Idle ticks must not even create command buffers, not just skip presenting.
    const long buffers = view->Layer()->device()->commandBuffersMade();
    ASSERT_TRUE(WaitForTicks(6));
    EXPECT_EQ(view->Layer()->device()->commandBuffersMade(), buffers);

    control->SetDirty(false);
    ASSERT_TRUE(ak::test::PumpUntil([&] { return view->Frames().FramesStored() > stored; }));
    // One dirty control's frame costs exactly two command buffers.
    EXPECT_EQ(view->Layer()->device()->commandBuffersMade(), buffers + 2);

    const int beforeSwatch = view->FramesPainted();
    colour = vx::ui::IColor(255, 0, 200, 0);
    swatch->SetDirty(false);
    const auto green = [&] {
        bool shown = false;
        view->Frames().WithKept([&](const vx::ui::FrameStore::Frame& f) {
            // The point (120, 40) lies inside the swatch {100, 20, 140, 60}; in a 200-wide frame
            // its bytes start at (40 * 200 + 120) * 4 = 32480, with +1 green and +2 red. The size
            // check guards the read while no frame is kept.
            const size_t at = (size_t(40) * size_t(f.width) + 120) * 4; // in the swatch, BGRA
            shown = f.pixels.size() > at + 2 && f.pixels[at + 1] == 200 && f.pixels[at + 2] == 0;
        });
        return shown;
    };
    EXPECT_TRUE(ak::test::PumpUntil(green));
    EXPECT_TRUE(ak::test::PumpUntil([&] { return view->FramesPainted() > beforeSwatch; }));
}

// A still panel wakes nothing: the frame timer stops once a tick finds every
// control clean; a control marked dirty starts it again and is drawn, and an
// animation keeps it ticking until the animation ends itself.
TEST_F(CanvasWindow, AStillPanelStopsItsFrameTimerUntilSomethingIsToDraw) {
    // The animation reads this clock, so it cannot finish until the test advances it.
    vx::test::TestClock clock;
    int steps = 0;
    vx::ui::IControl* animated = nullptr;
    moreLayout = [&](vx::ui::ICanvas* canvas) {
        animated = canvas->AddControl(
            new vx::ui::IPanelControl({150, 20, 190, 60}, vx::ui::IColor(255, 0, 0, 200)));
    };
    vx::ui::ICanvasView* view = Open();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(ak::test::WaitUntilShown(*window));
    ASSERT_TRUE(ak::test::PumpUntil([&] { return view->Frames().FramesStored() > 0; }));
    // The timer stops once a tick finds every control clean.
    ASSERT_TRUE(ak::test::PumpUntil([&] { return !view->TimerRunning(); }));

    const int stored = view->Frames().FramesStored();
    control->SetDirty(false);
    // Marking a control dirty restarts the timer at once, before any pumping.
    EXPECT_TRUE(view->TimerRunning());
    EXPECT_TRUE(ak::test::PumpUntil([&] { return view->Frames().FramesStored() > stored; }));
    EXPECT_TRUE(ak::test::PumpUntil([&] { return !view->TimerRunning(); }));

    animated->SetAnimation(
        [&](vx::ui::IControl* c) {
            ++steps;
            if (c->AnimationFraction() >= 1.0)
                c->SetAnimation(nullptr);
        },
        100);
    // Three or more steps while the clock stands still show the animation is stepped on every tick
    // even though its fraction does not move.
    ASSERT_TRUE(ak::test::PumpUntil([&] { return steps >= 3; }));
    EXPECT_TRUE(view->TimerRunning()); // the animation's clock stands still
    // Advancing by the animation's 100-unit duration brings its fraction to 1, the step clears the
    // animation, and the next clean tick stops the timer.
    clock.Advance(100);
    EXPECT_TRUE(ak::test::PumpUntil([&] { return !view->TimerRunning(); }));
}

TEST_F(CanvasWindow, ReattachingAndClosingTheWindowLeaveNothingBehind) {
    ASSERT_NE(Open(), nullptr);
    ICanvasMac* canvas = Canvas();
    // Opening again re-attaches the same canvas with a new view.
    vx::ui::ICanvasView* second = Open();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(Canvas(), canvas);
    // A single subview shows the first view was removed when the canvas was re-attached.
    EXPECT_EQ(window->ContentView()->Subviews().size(), 1u);
    ASSERT_TRUE(ak::test::WaitUntilShown(*window));
    ASSERT_TRUE(ak::test::PumpUntil([&] { return second->FramesPainted() > 0; }));

    // The window going away closes the editor.
    window->Close();
    window = nullptr;
    EXPECT_TRUE(ak::test::PumpUntil([&] { return delegate.GetGraphics() == nullptr; }));
}

TEST_F(CanvasWindow, DetachingStopsTheTimerAndTheViewOutlivesIt) {
    vx::ui::ICanvasView* view = Open();
    ASSERT_NE(view, nullptr);
    // The reference keeps the view alive after the editor closes, so its state can still be
    // checked after detaching.
    ak::Ref<vx::ui::ICanvasView> keep(view);
    delegate.CloseEditor();
    EXPECT_EQ(delegate.GetGraphics(), nullptr);
    EXPECT_FALSE(keep->TimerRunning());
    EXPECT_EQ(keep->Superview(), nullptr);
    keep->Render(); // no canvas: nothing to draw
    keep->RemoveFromWindow();
}

// What the test control heard, without its drawing.
std::vector<std::string> Heard(const std::vector<std::string>& log) {
    // Keeps the test control's lines except draws and "control over…" hover notes, and drops the
    // 8-character "control " prefix, e.g. "control down 30,30" becomes "down 30,30".
    std::vector<std::string> heard;
    for (const std::string& line : log)
        if (line.rfind("control ", 0) == 0 && line != "control draw" &&
            line.rfind("control over", 0) != 0)
            heard.push_back(line.substr(8));
    return heard;
}

TEST_F(CanvasWindow, ClicksReachControlsInPanelUnits) {
    ASSERT_NE(Open(), nullptr);
    ASSERT_TRUE(ak::test::WaitUntilShown(*window));
    ak::test::Enter(*window, {30, 30});
    log.clear();
    // The clicks are stamped 200000, 200150 and 200300, 150 apart, so the second is heard as a
    // double click and the third starts a new press. Per the expected list, the Ctrl-click that
    // follows is heard as a down marked R.
    for (uint32_t i = 0; i < 3; ++i)
        ak::test::Click(*window, {30, 30}, {1, 0, 200000 + 150 * i});
    ak::test::Click(*window, {31, 30}, {1, ak::test::Mod::Ctrl, 5000});
    // The double click ends the capture, so its release reaches no control.
    const std::vector<std::string> expected = {"down 30,30", "up 30,30", "dblclick 30,30",
                                               "down 30,30", "up 30,30", "down 31,30 R",
                                               "up 31,30"};
    ak::test::PumpUntil([&] { return Heard(log).size() >= expected.size(); });
    // Waiting until every queued event is served proves that nothing beyond the expected list
    // arrives.
    ASSERT_TRUE(ak::test::WaitUntilServed()); // and nothing more
    EXPECT_EQ(Heard(log), expected);
}

TEST_F(CanvasWindow, DragsCarryDeltasAndWheelAndKeysArrive) {
    ASSERT_NE(Open(), nullptr);
    ASSERT_TRUE(ak::test::WaitUntilShown(*window));
    // Without this the control does not take the key events.
    control->handlesKeys = true;
    ak::test::Enter(*window, {30, 30});
    ak::test::Move(*window, {30, 30});
    log.clear();
    ak::test::Press(*window, {30, 30});
    // Dragging from 30,30 to 34,37 is heard with the delta 4,7.
    ak::test::Move(*window, {34, 37}, 1);
    ak::test::Release(*window, {34, 37});
    ak::test::Scroll(*window, {34, 37}, 0);
    const unsigned a = ak::test::KeycodeOf('a');
    ASSERT_NE(a, 0u);
    ak::test::Key(*window, a, 'a', true);
    ak::test::Key(*window, a, 'a', false);
    ak::test::PumpUntil([&] { return Heard(log).size() >= 6; });
    const std::vector<std::string> heard = Heard(log);
    ASSERT_GE(heard.size(), 6u);
    EXPECT_EQ(heard[0], "down 30,30");
    EXPECT_EQ(heard[1], "drag 34,37 4,7");
    EXPECT_EQ(heard[2], "up 34,37");
    // Only the prefix is checked, because the wheel amount is not pinned.
    EXPECT_EQ(heard[3].rfind("wheel 34,37", 0), 0u) << heard[3];
    EXPECT_EQ(heard[4], "keydown a");
    EXPECT_EQ(heard[5], "keyup a");
}

// Hears every mouse-out of the panel, over it or not.
struct OutListener : vx::test::TestControl {
    using TestControl::TestControl;
    // The base handler still runs after the note.
    void OnMouseOut() override {
        Note("out");
        IControl::OnMouseOut();
    }
};

TEST_F(CanvasWindow, ReleasingOutsideAfterADragDeliversUpThenOut) {
    moreLayout = [this](vx::ui::ICanvas* canvas) {
        canvas->AddControl(new OutListener(log, "listener", {150, 80, 160, 90}));
    };
    ASSERT_NE(Open(), nullptr);
    ASSERT_TRUE(ak::test::WaitUntilShown(*window));
    ak::test::Enter(*window, {30, 30});
    ak::test::Move(*window, {30, 30});
    ASSERT_TRUE(ak::test::WaitUntilServed());
    log.clear();
    ak::test::Press(*window, {30, 30});
    // The window is 200 units wide, so 250 lies outside it; the delta 220,10 is 250 − 30 and 40 −
    // 30.
    ak::test::Move(*window, {250, 40}, 1); // past the window's right edge
    ASSERT_TRUE(ak::test::WaitUntilServed());
    ak::test::Release(*window, {250, 40});
    // The listener's mouse-out comes after the control's release, so waiting for it as the last
    // line also waits for the release.
    ak::test::PumpUntil([&] { return !log.empty() && log.back() == "listener out"; });
    ASSERT_TRUE(ak::test::WaitUntilServed());
    std::vector<std::string> heard;
    for (const std::string& line : log)
        if (line != "control draw" && line != "listener draw")
            heard.push_back(line);
    EXPECT_EQ(heard, (std::vector<std::string>{"control down 30,30", "control drag 250,40 220,10",
                                               "control up 250,40", "listener out"}));
}

// Logs a multiple drop as one call.
struct DropTarget : vx::test::TestControl {
    using TestControl::TestControl;
    // All paths go into one log line, so each call to this handler shows as exactly one line.
    void OnDropMultiple(const std::vector<const char*>& paths) override {
        std::string line = "multi";
        for (const char* path : paths)
            line += std::string(" ") + path;
        Note(line);
    }
};

TEST_F(CanvasWindow, AThreeFileDropArrivesOnceAndADropOfNoFileIsRefused) {
    moreLayout = [this](vx::ui::ICanvas* canvas) {
        canvas->AddControl(new DropTarget(log, "target", {100, 20, 180, 80}));
    };
    vx::ui::ICanvasView* view = Open();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(ak::test::WaitUntilShown(*window));
    log.clear();
    // Of the four URIs only the three file ones reach the target, decoded (%20 becomes a space)
    // and in one multiple-drop call; the http one is left out.
    const std::string files = "file:///tmp/a%20b.wav\r\nhttp://example.com/x.wav\r\n"
                              "file:///tmp/c.wav\r\nfile:///tmp/d.wav\r\n";
    EXPECT_TRUE(ak::test::DragFiles(*view, files, {{120, 30}, {140, 50}}, true));
    // A single file dropped over the test control arrives as an ordinary drop.
    EXPECT_TRUE(ak::test::DragFiles(*view, "file:///tmp/e.wav\r\n", {{30, 30}}, true));
    // A drop holding no file URI is refused.
    EXPECT_FALSE(ak::test::DragFiles(*view, "http://example.com/x.wav\r\n", {{140, 50}}, true));
    // A drop with no data at all is refused as well.
    EXPECT_FALSE(view->PerformDrop({{}, {30, 30}, {}}));
    std::vector<std::string> drops;
    // Only drop lines are kept, from whichever control heard them.
    for (const std::string& line : log)
        if (line.find(" multi") != std::string::npos || line.find(" drop") != std::string::npos)
            drops.push_back(line);
    EXPECT_EQ(drops, (std::vector<std::string>{"target multi /tmp/a b.wav /tmp/c.wav /tmp/d.wav",
                                               "control drop /tmp/e.wav"}));
}

TEST_F(CanvasWindow, MessageBoxesAnswerByTheirButtonsAndTheClipboardRoundTrips) {
    ASSERT_NE(Open(), nullptr);
    struct Case {
        vx::ui::EMsgBoxButtons type;
        int press;
        vx::ui::EMsgBoxResult result;
    };
    const Case cases[] = {
        {vx::ui::EMsgBoxButtons::YesNo, 1, vx::ui::EMsgBoxResult::No},
        {vx::ui::EMsgBoxButtons::OKCancel, 1, vx::ui::EMsgBoxResult::Cancel},
        {vx::ui::EMsgBoxButtons::YesNoCancel, 0, vx::ui::EMsgBoxResult::Yes},
    };
    for (const Case& c : cases) {
        // RunMessageBox blocks until the alert is answered, so the button press is queued
        // beforehand; it waits for the alert to show and then presses. Index 1 answers No in YesNo
        // and Cancel in OKCancel, and index 0 answers Yes in YesNoCancel.
        ak::Application::RunOnMainLater([press = c.press] {
            ASSERT_TRUE(ak::test::PumpUntil([] { return ak::test::IsAlertShown(); }));
            ak::test::AlertPressButton(press);
        });
        vx::ui::EMsgBoxResult completed = vx::ui::EMsgBoxResult::None;
        EXPECT_EQ(Canvas()->RunMessageBox("text", "caption", c.type,
                                          [&](vx::ui::EMsgBoxResult r) { completed = r; }),
                  c.result);
        // The completion callback must receive the same answer that is returned.
        EXPECT_EQ(completed, c.result);
    }

    // Non-ASCII text and an emoji must come back byte for byte.
    ASSERT_TRUE(Canvas()->WriteClipboardText("Grüße 🎸"));
    VxString text;
    EXPECT_TRUE(Canvas()->ReadClipboardText(text));
    EXPECT_STREQ(text.Get(), "Grüße 🎸");

    // A clipboard the window system refuses us is reported, not claimed.
    ak::Pasteboard::Clear();
    ASSERT_TRUE(ak::test::WaitUntilShown(*window));
    ak::test::RunDuringLateStampedEvent(*window, [&] {
        EXPECT_FALSE(Canvas()->WriteClipboardText("refused"));
        EXPECT_FALSE(Canvas()->WriteClipboardFilePath("/tmp/refused.wav"));
    });
    // Since the pasteboard was cleared and both writes were refused, nothing is there to read.
    EXPECT_FALSE(Canvas()->ReadClipboardText(text));
}

} // namespace
