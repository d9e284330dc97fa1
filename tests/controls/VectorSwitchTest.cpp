/*
 * Tests the vector switch family: slide switch, toggle, switch, tab switch, radio buttons and menu
 * button. It works through the ControlsTest harness, reading back what a recording canvas logged
 * and the values and rectangles the controls report. Quiet() builds a style without label, shadow
 * or frame, so the only text calls left are the value texts under test. Texts draws one control
 * and returns just its text calls. Half gives the left or right half of a widget rectangle, the
 * slots of a two-state slide. Animations advance through the fixture's test clock, and parameters
 * come from the harness's two-valued helper and its four-entry enum, whose entries read A to D.
 */
#include "controls/IVButtonControl.h"
#include "controls/IVMenuButtonControl.h"
#include "controls/IVSwitchControls.h"
#include "controls/IVTabSwitchControl.h"
#include "tests/controls/ControlsTest.h"
#include "toolkit/IPopupMenu.h"

namespace vx::test {
namespace {

using ui::IRECT;
using ui::IVStyle;

IVStyle Quiet() {
    IVStyle s;
    s.showLabel = false;
    s.drawShadows = false;
    s.drawFrame = false;
    return s;
}

class VectorSwitchTest : public ControlsTest {
protected:
    std::vector<std::string> Texts(ui::IControl* c) {
        canvas.ClearCalls();
        c->Draw(canvas);
        return canvas.CallsStartingWith("DrawTextString");
    }
    // k is 0 for the left half and 1 for the right; for a widget 0..200 wide, k = 1 gives
    // 100..200.
    static IRECT Half(const IRECT& w, int k) {
        return {w.L + k * w.W() / 2.f, w.T, w.L + (k + 1) * w.W() / 2.f, w.B};
    }

    TestClock clock;
};

TEST_F(VectorSwitchTest, SlideSwitchSlotsFollowTheStateAndOutsideChangesJump) {
    const int p = AddTwoValued();
    auto* slide = Attach(new ui::IVSlideSwitchControl({0, 0, 200, 40}, p, "", Quiet(), true));
    const IRECT w = slide->GetWidgetBounds();
    // At value 0 the handle sits in the left half and the end slot in the right.
    EXPECT_EQ(slide->GetHandleRect(), Half(w, 0));
    EXPECT_EQ(slide->GetEndRect(), Half(w, 1));
    EXPECT_EQ(slide->GetValueBounds(), Half(w, 0)) << "the value rides on the handle";

    // An editor-side change moves the handle straight to the right half with no animation, and the
    // end slot swaps to the left.
    slide->SetValueFromEditorSide(1.0);
    EXPECT_FALSE(slide->GetAnimationFunction()) << "an outside change starts no slide";
    EXPECT_EQ(slide->GetHandleRect(), Half(w, 1));
    EXPECT_EQ(slide->GetEndRect(), Half(w, 0));
}

TEST_F(VectorSwitchTest, ClickSlidesForAHundredMillisecondsWithoutValueText) {
    const int p = AddTwoValued();
    auto* slide = Attach(new ui::IVSlideSwitchControl({0, 0, 200, 40}, p, "", Quiet(), true));
    const IRECT w = slide->GetWidgetBounds();
    MouseDown(w.MW(), w.MH());
    MouseUp(w.MW(), w.MH());
    EXPECT_EQ(slide->GetValue(), 1.0);
    ASSERT_TRUE(slide->GetAnimationFunction());
    EXPECT_EQ(slide->GetStartRect(), Half(w, 0));
    EXPECT_EQ(slide->GetEndRect(), Half(w, 1));

    clock.Advance(50);
    canvas.ClearCalls();
    ASSERT_TRUE(RunFrame(canvas));
    EXPECT_TRUE(canvas.CallsStartingWith("DrawTextString").empty()) << "no value while sliding";
    // Halfway through, the handle's left edge is halfway from the left half's start to the right
    // half's start: a quarter of the width, 50 for 200.
    EXPECT_NEAR(slide->GetHandleRect().L, w.L + w.W() / 4.f, 0.5);

    // 50 plus 60 passes the slide's length, so one frame ends it, and the value text is drawn
    // again.
    clock.Advance(60);
    RunFrame(canvas);
    EXPECT_FALSE(slide->GetAnimationFunction());
    EXPECT_EQ(slide->GetHandleRect(), Half(w, 1));
    const auto texts = Texts(slide);
    ASSERT_EQ(texts.size(), 1u);
    // A starts-with check: the text "On" is drawn in the handle's final rectangle, the right half.
    EXPECT_EQ(texts[0].rfind("DrawTextString On " + RecordingCanvas::Str(Half(w, 1)), 0), 0u);
}

TEST_F(VectorSwitchTest, FourStateSlideWrapsFromTheLastSlotAndRunsItsActionAfterwards) {
    int ends = 0;
    auto* slide = Attach(new ui::IVSlideSwitchControl(
        {0, 0, 400, 40}, [&](ui::IControl*) { ++ends; }, "", Quiet(), false,
        ui::EDirection::Horizontal, 4, 1));
    EXPECT_EQ(slide->GetValue(), 1.0) << "initial state 1 is the last state";
    const IRECT w = slide->GetWidgetBounds();
    // Each of the four slots is a quarter of the width; for 400 that is 100, so the last slot
    // spans 300..400.
    const float q = w.W() / 4.f;
    EXPECT_EQ(slide->GetHandleRect(), (IRECT{w.L + 3 * q, w.T, w.L + 4 * q, w.B}));
    // The value wraps to 0 on the press itself, while the action waits until the slide has ended.
    MouseDown(w.MW(), w.MH());
    EXPECT_EQ(slide->GetValue(), 0.0);
    EXPECT_EQ(slide->GetStartRect(), (IRECT{w.L + 3 * q, w.T, w.L + 4 * q, w.B}));
    EXPECT_EQ(slide->GetEndRect(), (IRECT{w.L, w.T, w.L + q, w.B}));
    EXPECT_EQ(ends, 0);
    clock.Advance(101);
    RunFrame(canvas);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(slide->GetHandleRect(), (IRECT{w.L, w.T, w.L + q, w.B}));
}

TEST_F(VectorSwitchTest, SlideSwitchWithoutStatesHasOneSlot) {
    auto* slide = Attach(new ui::IVSlideSwitchControl({0, 0, 100, 40}, nullptr, "", Quiet(), false,
                                                      ui::EDirection::Vertical, 0, 0));
    // With zero states there is one slot, so the handle and the end slot both fill the whole
    // widget.
    EXPECT_EQ(slide->GetHandleRect(), slide->GetWidgetBounds());
    EXPECT_EQ(slide->GetEndRect(), slide->GetWidgetBounds());
}

TEST_F(VectorSwitchTest, ToggleShowsItsOwnTexts) {
    struct Case {
        const char* off;
        const char* on;
        bool state;
        std::vector<std::string> texts;
    };
    // Without an on-text an on toggle draws no text and an off toggle draws its off-text; with
    // both texts, the on state draws its on-text.
    const Case cases[] = {
        {"OFF", nullptr, true, {}},
        {"OFF", nullptr, false, {"OFF"}},
        {"no", "yes", true, {"yes"}},
    };
    for (const Case& c : cases) {
        auto* toggle = Attach(
            new ui::IVToggleControl({0, 0, 80, 40}, nullptr, "", Quiet(), c.off, c.on, c.state));
        std::vector<std::string> words;
        for (const std::string& call : Texts(toggle))
            words.push_back(call.substr(call.find(' ') + 1, call.find(' ', 15) - 15));
        EXPECT_EQ(words, c.texts) << c.off << (c.state ? " on" : " off");
    }
}

TEST_F(VectorSwitchTest, SwitchValueTextFollowsItsParameterOnly) {
    const int p = AddFourEnum();
    auto* linked = Attach(new ui::IVSwitchControl({0, 0, 80, 40}, p, "", Quiet(), true));
    // A switch with no parameter, so its value text stays whatever SetValueStr put there.
    auto* free = Attach(new ui::IVSwitchControl({0, 50, 80, 90}, nullptr, "", Quiet(), 3, true));
    EXPECT_STREQ(linked->GetLabelStr(), "Mode") << "the label comes from the parameter";
    free->SetValueStr("mine");
    Param(p).Set(2);
    // 2/3 is state 2 of four as a normalised value (states at 0, 1/3, 2/3 and 1), matching the
    // parameter set just above.
    linked->SetValueFromEditorSide(2.0 / 3.0);
    free->SetDirty(false);
    EXPECT_STREQ(linked->GetValueStr(), "C");
    EXPECT_STREQ(free->GetValueStr(), "mine");
    // The point is inside the linked switch at 0..80 x 0..40; each press steps one state, and the
    // second steps from the last, D, back to A.
    MouseDown(40, 20);
    EXPECT_STREQ(linked->GetValueStr(), "D") << "a click steps and the text follows";
    MouseDown(40, 20);
    EXPECT_STREQ(linked->GetValueStr(), "A") << "the last state wraps to the first";
}

// Records what the tab switch asks its button drawer for.
class SpyTabs : public ui::IVTabSwitchControl {
public:
    using IVTabSwitchControl::IVTabSwitchControl;
    // The arguments of one DrawButton call apart from the canvas and rectangle; the defaulted ==
    // lets whole draws be compared as sequences.
    struct Button {
        bool pressed, over;
        ESegment position;
        bool disabled;
        bool operator==(const Button&) const = default;
    };
    std::vector<Button> drawn;
    void DrawButton(ui::ICanvas& g, const IRECT& r, bool pressed, bool over, ESegment position,
                    bool disabled) override {
        // Records first, then draws as the base does, so the control's own drawing is unchanged.
        drawn.push_back({pressed, over, position, disabled});
        IVTabSwitchControl::DrawButton(g, r, pressed, over, position, disabled);
    }
    std::vector<Button> ButtonsDrawn(ui::ICanvas& g) {
        // Cleared first, so the result holds one draw's buttons in order.
        drawn.clear();
        IVTabSwitchControl::Draw(g);
        return drawn;
    }
};

TEST_F(VectorSwitchTest, TabSwitchDrawsChosenDisabledAndHoveredOptions) {
    using B = SpyTabs::Button;
    int actions = 0;
    auto* tabs = Attach(new SpyTabs(
        {0, 0, 300, 40}, [&](ui::IControl*) { ++actions; }, {"one", "two", "three"}, "", Quiet()));
    // 0.5 across three options is the middle one, index 1, which is drawn pressed.
    tabs->SetValue(0.5);
    EXPECT_EQ(tabs->ButtonsDrawn(canvas), (std::vector<B>{{false, false, SpyTabs::kFirst, false},
                                                          {true, false, SpyTabs::kMiddle, false},
                                                          {false, false, SpyTabs::kLast, false}}));
    tabs->DisableState(2, true);
    // x 50 lies in the first third (0..100) of the 300-wide control, so the first button is drawn
    // hovered.
    tabs->OnMouseOver(50, 20, {});
    EXPECT_EQ(tabs->ButtonsDrawn(canvas), (std::vector<B>{{false, true, SpyTabs::kFirst, false},
                                                          {true, false, SpyTabs::kMiddle, false},
                                                          {false, false, SpyTabs::kLast, true}}));
    tabs->OnMouseOut();
    for (const B& b : tabs->ButtonsDrawn(canvas))
        EXPECT_FALSE(b.over) << "no highlight once the mouse has left";

    // x 250 lies in the last third; the value becomes 1.0, the action runs once and the selected
    // label is the third text.
    MouseDown(250, 20);
    EXPECT_EQ(tabs->GetValue(), 1.0);
    EXPECT_EQ(actions, 1);
    EXPECT_STREQ(tabs->GetSelectedLabelStr(), "three");
}

TEST_F(VectorSwitchTest, TabSwitchEdgeCases) {
    const int p = AddFourEnum();
    // With no texts given, the tab labels come from the parameter's four entries.
    auto* fromParam = Attach(new ui::IVTabSwitchControl({0, 0, 400, 40}, p, {}));
    ASSERT_EQ(fromParam->NTabLabels(), 4);
    EXPECT_STREQ(fromParam->GetSelectedLabelStr(), "A");

    auto* single = Attach(new ui::IVTabSwitchControl({0, 50, 100, 90}, nullptr, {"only"}));
    MouseDown(50, 70);
    EXPECT_EQ(single->GetValue(), 0.0) << "one option: value 0, not 0/0";

    auto* short_ = Attach(new ui::IVTabSwitchControl({0, 100, 400, 140}, p, {"a", "b"}));
    // Value 1 selects entry 3 of the parameter, past the two texts given, so the selected label is
    // empty.
    short_->SetValue(1.0);
    EXPECT_STREQ(short_->GetSelectedLabelStr(), "") << "past the texts given";
}

TEST_F(VectorSwitchTest, RadioButtonsCanAnswerOnTheirButtonsOnly) {
    auto* radio =
        Attach(new ui::IVRadioButtonControl({0, 0, 200, 90}, nullptr, {"a", "b", "c"}, "", Quiet(),
                                            ui::EVShape::Ellipse, ui::EDirection::Vertical, 10.f));
    // In the vertical layout each option is a row; x 150 falls in its text, while row.L + 29 lies
    // near the row's left edge.
    const IRECT row = radio->GetButtonRect(1);
    EXPECT_EQ(radio->GetButtonForPoint(150, row.MH()), 1);
    radio->SetOnlyButtonsRespondToMouse(true);
    EXPECT_EQ(radio->GetButtonForPoint(150, row.MH()), -1) << "the text no longer answers";
    EXPECT_EQ(radio->GetButtonForPoint(row.L + 29, row.MH()), 1) << "the button area does";
}

TEST_F(VectorSwitchTest, MenuButtonChildShowsTheParameterAndTakesChoices) {
    const int p = AddFourEnum();
    Param(p).Set(1);
    auto* menu = static_cast<ui::IVMenuButtonControl*>(
        canvas.AddControl(new ui::IVMenuButtonControl({0, 0, 120, 40}, p, "MODE"), -1, "fx"));
    ui::IVButtonControl* child = menu->GetMenuButton();
    ASSERT_TRUE(child);
    EXPECT_STREQ(child->GetValueStr(), "B");
    EXPECT_STREQ(child->GetLabelStr(), "MODE");
    EXPECT_STREQ(child->GetGroup(), "fx");

    // A null menu counts as no choice and leaves both the child's text and the parameter as they
    // were.
    menu->OnMenuChoice(nullptr, 0);
    EXPECT_STREQ(child->GetValueStr(), "B") << "no choice";
    ui::IPopupMenu choices;
    for (const char* t : {"A", "B", "C", "D"})
        choices.AddItem(t);
    // Index 7 is outside the four items, so neither the text nor the parameter changes.
    choices.SetChosenItemIdx(7);
    menu->OnMenuChoice(&choices, 0);
    EXPECT_STREQ(child->GetValueStr(), "B") << "a choice outside the menu";
    EXPECT_EQ(Param(p).CurrentValue(), 1.0);
    choices.SetChosenItemIdx(2);
    menu->OnMenuChoice(&choices, 0);
    EXPECT_STREQ(child->GetValueStr(), "C");
    EXPECT_EQ(Param(p).CurrentValue(), 2.0);

    // Hiding the group reaches the child, so the child sits on the canvas under the menu's group.
    canvas.ForEachControlInGroup("fx", [](ui::IControl* c) { c->Hide(true); });
    EXPECT_TRUE(child->IsHidden());
}

TEST_F(VectorSwitchTest, MenuButtonOpensTheMenuAfterTheSplashAndShowsTheChoice) {
    const int p = AddFourEnum();
    auto* menu = Attach(new ui::IVMenuButtonControl({0, 0, 120, 40}, p, ""));
    const IRECT w = menu->GetMenuButton()->GetWidgetBounds();
    // The recording canvas will answer the native popup with index 3, the fourth entry, D.
    canvas.nativeMenuChoice = 3;
    MouseDown(w.MW(), w.MH());
    MouseUp(w.MW(), w.MH());
    EXPECT_TRUE(canvas.CallsStartingWith("ShowNativePopupMenu").empty()) << "not before the splash";
    clock.Advance(101);
    RunFrame(canvas);
    const auto opened = canvas.CallsStartingWith("ShowNativePopupMenu");
    ASSERT_EQ(opened.size(), 1u);
    // The logged call carries the item count, 4, and the child's widget rectangle, where the menu
    // opens.
    EXPECT_EQ(opened[0], "ShowNativePopupMenu 4 " + RecordingCanvas::Str(w));
    EXPECT_STREQ(menu->GetMenuButton()->GetValueStr(), "D");
    EXPECT_EQ(Param(p).CurrentValue(), 3.0);
}

TEST_F(VectorSwitchTest, MenuButtonAndChildOutliveEachOther) {
    const int p = AddFourEnum();
    auto* menu = Attach(new ui::IVMenuButtonControl({0, 0, 120, 40}, p, ""));
    // Removing the child clears the menu's pointer to it, so later value and style changes on the
    // menu have no child to reach.
    canvas.RemoveControl(menu->GetMenuButton());
    EXPECT_FALSE(menu->GetMenuButton());
    menu->SetValueFromEditorSide(1.0); // no child to refresh
    menu->SetStyle(Quiet());

    auto* second = Attach(new ui::IVMenuButtonControl({0, 0, 120, 40}, p, ""));
    const IRECT w = second->GetMenuButton()->GetWidgetBounds();
    MouseDown(w.MW(), w.MH());
    MouseUp(w.MW(), w.MH());
    // The menu goes while its child's splash is running; when the splash ends, no menu is opened.
    canvas.RemoveControl(second); // during the child's splash
    canvas.ClearCalls();
    clock.Advance(101);
    RunFrame(canvas);
    EXPECT_TRUE(canvas.CallsStartingWith("ShowNativePopupMenu").empty());
}

// Keeps the colour of every text drawn.
class ColourCanvas : public RecordingCanvas {
public:
    using RecordingCanvas::RecordingCanvas;
    // Each text drawn, paired with its foreground colour, in draw order.
    std::vector<std::pair<std::string, std::string>> texts;
    void DrawTextString(const ui::IText& text, const char* str, const IRECT& bounds,
                        const ui::IBlendSetting* blend) override {
        texts.emplace_back(str, Str(text.FGColor));
        RecordingCanvas::DrawTextString(text, str, bounds, blend);
    }
};

TEST(RadioButtonText, ChosenOptionInThePressedColourOthersInTheExtraColour) {
    FakeDelegate fake;
    ColourCanvas g(fake);
    IVStyle style = Quiet();
    auto* radio = static_cast<ui::IVRadioButtonControl*>(g.AddControl(
        new ui::IVRadioButtonControl({0, 0, 200, 90}, nullptr, {"a", "b", "c"}, "", style)));
    // 0.5 selects "b", the middle of three options.
    radio->SetValue(0.5);
    radio->Draw(g);
    const std::string pressed = RecordingCanvas::Str(style.colors[ui::kPR]);
    const std::string other = RecordingCanvas::Str(style.colors[ui::kX1]);
    // The chosen option's text uses the style's kPR colour and the others kX1.
    EXPECT_EQ(g.texts, (std::vector<std::pair<std::string, std::string>>{
                           {"a", other}, {"b", pressed}, {"c", other}}));
}

TEST_F(VectorSwitchTest, MenuButtonWithoutChildOrParameterStaysQuiet) {
    // Never added to a canvas, so it stays without a child button; -1 links it to no parameter.
    ui::IVMenuButtonControl detached({0, 0, 100, 40}, -1, "X");
    detached.SetStyle(Quiet()); // no child yet: only its own style changes
    EXPECT_FALSE(detached.GetStyle().showLabel);
    // Once attached it gets a child, but with no parameter the child shows no value text, even
    // after a menu choice.
    auto* unlinked = Attach(new ui::IVMenuButtonControl({0, 0, 100, 40}, -1, "X"));
    ASSERT_TRUE(unlinked->GetMenuButton());
    EXPECT_STREQ(unlinked->GetMenuButton()->GetValueStr(), "");
    ui::IPopupMenu choices;
    choices.AddItem("A");
    choices.SetChosenItemIdx(0);
    unlinked->OnMenuChoice(&choices, 0);
    EXPECT_STREQ(unlinked->GetMenuButton()->GetValueStr(), "");
}

} // namespace
} // namespace vx::test
