/*
 * Tests the vector label and button controls in two ways. They draw the controls onto a recording
 * canvas and read back the calls it logged, and they feed mouse events and clock advances through
 * the ControlsTest harness. DrawnBy clears the canvas log before a single Draw, so each case sees
 * only that control's calls. The fixture's test clock lets the click splash be stepped frame by
 * frame. Cases cover what a label draws in each state, where a button's label and widget areas
 * answer clicks, the label's inset from the frame for each shape, release timing, empty value
 * text, and a panel drawn over another control.
 */
#include "controls/ITextControl.h"
#include "controls/IVButtonControl.h"
#include "controls/IVLabelControl.h"
#include "tests/controls/ControlsTest.h"
#include "toolkit/IPanelControl.h"

#include <algorithm>

namespace vx::test {
namespace {

using ui::IRECT;
using ui::IVStyle;

class VectorLabelButtonTest : public ControlsTest {
protected:
    std::vector<std::string> DrawnBy(ui::IControl* control) {
        canvas.ClearCalls();
        control->Draw(canvas);
        return canvas.calls;
    }

    // Advanced by hand, so an animation moves only when a test steps it and runs a frame.
    TestClock clock;
};

TEST_F(VectorLabelButtonTest, LabelDrawsBackgroundShadowTextAndFrame) {
    auto* label = Attach(new ui::IVLabelControl({0, 0, 100, 30}, "Level"));
    struct Case {
        const char* text;
        bool disabled;
        size_t texts;
    };
    // Enabled text draws twice (shadow, then text), disabled text once with no shadow, and empty
    // text not at all; every case still starts with a transparent fill and draws exactly one
    // dark-grey frame.
    const Case cases[] = {{"Level", false, 2}, {"Level", true, 1}, {"", false, 0}};
    for (const Case& c : cases) {
        label->SetString(c.text);
        label->SetDisabled(c.disabled);
        const auto calls = DrawnBy(label);
        ASSERT_GE(calls.size(), 2u);
        // rfind(prefix, 0) == 0 is a starts-with check, here on the first call drawn.
        EXPECT_EQ(calls.front().rfind("FillRect " + RecordingCanvas::Str(ui::kColorTransparent), 0),
                  0u);
        EXPECT_EQ(
            canvas.CallsStartingWith("DrawRect " + RecordingCanvas::Str(ui::kColorDarkGray)).size(),
            1u);
        EXPECT_EQ(canvas.CallsStartingWith("DrawTextString").size(), c.texts)
            << c.text << (c.disabled ? " disabled" : "");
    }
    label->SetString("Level");
    label->SetDisabled(false);
    // Redraws enabled with text, so the first text call is the shadow; its rectangle is the
    // 0,0,100,30 bounds shifted by 3 on each axis.
    DrawnBy(label);
    EXPECT_EQ(
        canvas.CallsStartingWith("DrawTextString")[0].rfind("DrawTextString Level 3,3,103,33", 0),
        0u)
        << "the shadow, moved by the shadow offset";
}

TEST_F(VectorLabelButtonTest, ButtonIgnoresClicksOnItsLabel) {
    int actions = 0;
    IVStyle style;
    style.labelPosition = 0;
    auto* button = Attach(new ui::IVButtonControl(
        {0, 0, 100, 60},
        [&](ui::IControl* c) {
            ++actions;
            ui::IControl::splashClickAction(c);
        },
        "IMPORT", style, false, false));
    // Label and widget are separate areas of the button; a press and release at the label's centre
    // must run no action, while the same at the widget's centre runs it once.
    const IRECT label = button->GetLabelBounds();
    ASSERT_FALSE(label.Empty());
    MouseDown(label.MW(), label.MH());
    MouseUp(label.MW(), label.MH());
    EXPECT_EQ(actions, 0);
    const IRECT widget = button->GetWidgetBounds();
    MouseDown(widget.MW(), widget.MH());
    MouseUp(widget.MW(), widget.MH());
    EXPECT_EQ(actions, 1);
}

// A label in the button takes the button's height and, across, the inside of
// the frame's stroke clear of its corners at its letters' height (three
// quarters of 20 about the middle, 12.5 to 27.5). The 100 x 40 button with a
// 2-unit frame and no shadow draws its frame on 2..98 x 2..38, so its stroke
// leaves 3..97 x 3..37.
TEST_F(VectorLabelButtonTest, ALabelInTheButtonStaysInsideTheFrame) {
    struct Case {
        const char* name;
        ui::EVShape shape;
        float roundness;
        float left, right;
    };
    const Case cases[] = {
        {"square corners: the stroke's inner edges", ui::EVShape::Rectangle, 0.f, 3.f, 97.f},
        // Corners of 18, 17 inside the stroke, centred 17 below the top: the
        // line's top edge, 7.5 into the arc, is 17 - sqrt(17^2 - 7.5^2) in.
        {"rounded ends", ui::EVShape::Rectangle, 1.f, 4.744f, 95.256f},
        // The ellipse on 1..99 x 1..39, 48 x 18 inside the stroke about (50, 20):
        // 48 * sqrt(1 - (7.5 / 18)^2) either side of the middle.
        {"an ellipse", ui::EVShape::Ellipse, 1.f, 6.364f, 93.636f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IVStyle style;
        style.drawShadows = false;
        style.frameThickness = 2.f;
        style.roundness = c.roundness;
        style.labelText.size = 20.f;
        auto* button = Attach(new ui::IVButtonControl({0, 0, 100, 40}, nullptr, "IMPORT", style,
                                                      true, false, c.shape));
        const IRECT label = button->GetLabelBounds();
        // Within 0.01 of the worked values, because the curved cases come from square roots.
        EXPECT_NEAR(label.L, c.left, 0.01f);
        EXPECT_NEAR(label.R, c.right, 0.01f);
        // Vertically the label is not inset: it spans the widget's full height.
        EXPECT_EQ(label.T, button->GetWidgetBounds().T);
        EXPECT_EQ(label.B, button->GetWidgetBounds().B);
    }
}

TEST_F(VectorLabelButtonTest, ClickReleasesAfterTheSplashAndRunsTheEndFunctionOnce) {
    auto* button = Attach(new ui::IVButtonControl({0, 0, 80, 40}));
    int ends = 0;
    button->SetAnimationEndActionFunction([&](ui::IControl*) { ++ends; });
    MouseDown(40, 20);
    MouseUp(40, 20);
    // The press and release leave the button on; it turns off only once the splash has run its
    // course.
    EXPECT_EQ(button->GetValue(), 1.0);
    clock.Advance(50);
    RunFrame(canvas);
    // After 50 the splash is still running, so the value and the end count have not changed.
    EXPECT_EQ(button->GetValue(), 1.0);
    EXPECT_EQ(ends, 0);
    clock.Advance(51);
    RunFrame(canvas);
    // A second frame after the release checks that the end function does not run again.
    RunFrame(canvas);
    EXPECT_EQ(button->GetValue(), 0.0);
    EXPECT_EQ(ends, 1);
}

TEST_F(VectorLabelButtonTest, EmptyValueTextIsNotDrawn) {
    // The last argument turns value text on; because the label is empty, the single text call that
    // appears after SetValueStr is the value's.
    auto* button = Attach(new ui::IVButtonControl({0, 0, 80, 40}, ui::IControl::splashClickAction,
                                                  "", ui::kDefaultStyle, true, true));
    DrawnBy(button);
    EXPECT_TRUE(canvas.CallsStartingWith("DrawTextString").empty());
    button->SetValueStr("7");
    DrawnBy(button);
    EXPECT_EQ(canvas.CallsStartingWith("DrawTextString").size(), 1u);
}

TEST_F(VectorLabelButtonTest, TranslucentPanelDrawsOverAndLetsClicksThrough) {
    Attach(new ui::IEditableTextControl({20, 20, 80, 80}, "under"));
    const ui::IColor tint{128, 0, 0, 40};
    // A translucent panel covering the text control, drawn after it.
    Attach(new ui::IPanelControl({0, 0, 200, 200}, tint));
    // The extra true argument gives this panel a frame, checked below by its light-grey colour and
    // rectangle.
    Attach(new ui::IPanelControl({300, 0, 400, 100}, tint, true));
    canvas.ClearCalls();
    RunFrame(canvas);
    const auto& calls = canvas.calls;
    const auto text = std::find_if(calls.begin(), calls.end(), [](const std::string& c) {
        return c.rfind("DrawTextString under", 0) == 0;
    });
    const auto fill = std::find(calls.begin(), calls.end(),
                                "PathFillCurrent " + RecordingCanvas::Str(tint) + " 0 0 b(0,1)");
    ASSERT_NE(text, calls.end());
    ASSERT_NE(fill, calls.end());
    // Call order is draw order, so the text must come before the panel's fill for the panel to
    // cover it.
    EXPECT_LT(text, fill) << "the panel fills over the control drawn before it";
    const auto frames = canvas.CallsStartingWith("DrawRect");
    ASSERT_EQ(frames.size(), 1u) << "only the framed panel";
    EXPECT_EQ(frames[0],
              "DrawRect " + RecordingCanvas::Str(ui::kColorLightGray) + " 300,0,400,100 b(0,1) 1");
    // The point lies inside both the text control and the first panel; the native text entry
    // opening shows that the panel let the click through.
    MouseDown(50, 50);
    EXPECT_EQ(canvas.CallsStartingWith("ShowNativeTextEntry").size(), 1u)
        << "the click fell through";
}

} // namespace
} // namespace vx::test
