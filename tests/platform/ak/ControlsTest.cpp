/*
 * Drives the toolkit's controls with real input to check when their actions fire and what state
 * they end in. The fixture opens one key window per test. Add puts a control in its content view,
 * keeps a reference to it in held, and sets its action to append the control's tag to fired, so
 * each test compares fired with the tags of the controls the user touched. ClickCentre turns a
 * view's centre into window coordinates and sends enter, move and click. Controls are added first,
 * the window is shown, and only then are they clicked, with a wait for served or settled work
 * between steps.
 */
#include "platform/ak/Box.h"
#include "platform/ak/Button.h"
#include "platform/ak/ComboBox.h"
#include "platform/ak/PopUpButton.h"
#include "platform/ak/Slider.h"
#include "platform/ak/TextField.h"
#include "platform/ak/TextView.h"
#include "platform/ak/Window.h"
#include "platform/ak/test/AkTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

using ak::Rect;

struct ControlsTest : ::testing::Test {
    void SetUp() override {
        ASSERT_NE(ak::test::App(), nullptr);
        window = ak::MakeRef<ak::Window>(Rect{{40, 40}, {480, 360}}, ak::StyleMask::Titled);
        window->MakeKeyAndOrderFront();
    }
    void TearDown() override {
        window->Close();
        ak::test::WaitUntilServed();
    }
    // Takes the Ref by value and keeps a copy in held, so the control outlives the caller's
    // temporary, and held lines up by index with the order of the Add calls.
    template <class T>
    T& Add(ak::Ref<T> control) {
        window->ContentView()->AddSubview(control.Get());
        control->SetAction([this](ak::Control& c) { fired.push_back(c.Tag()); });
        held.emplace_back(control.Get());
        return *control;
    }
    void ClickCentre(ak::View& view) {
        const Rect frame = view.Frame();
        // The frame is in the superview's coordinates; converting to no view gives window
        // coordinates. For a frame at {10,10} sized 90 by 22, the point converted is {55,21}.
        const ak::Point centre = view.Superview()->ConvertPointToView(
            {frame.MinX() + frame.size.width / 2, frame.MinY() + frame.size.height / 2}, nullptr);
        // Enter and move come before the click, so the widget sees the pointer arrive before it is
        // pressed.
        ak::test::Enter(*window, centre);
        ak::test::Move(*window, centre);
        ak::test::Click(*window, centre);
        EXPECT_TRUE(ak::test::WaitUntilServed());
    }
    ak::Ref<ak::Window> window;
    std::vector<ak::Ref<ak::Control>> held;
    std::vector<int64_t> fired;
};

TEST_F(ControlsTest, ProgrammaticChangesFireNothingAndAClickFiresOnce) {
    struct Case {
        const char* name;
        std::function<ak::Control&(ControlsTest&)> make;
        std::function<void(ak::Control&)> change;
    };
    // Each case makes exactly one control through Add and then changes it in code in ways that
    // must not fire its action. Tags run from 1 in case order, and held[i] is the control of
    // cases[i].
    const Case cases[] = {
        {"push",
         [](ControlsTest& t) -> ak::Control& {
             return t.Add(ak::MakeRef<ak::Button>(Rect{{10, 10}, {90, 22}}, ak::ButtonKind::Push));
         },
         [](ak::Control& c) {
             static_cast<ak::Button&>(c).SetTitle("Apply");
             c.SetEnabled(false);
             c.SetEnabled(true);
         }},
        {"check",
         [](ControlsTest& t) -> ak::Control& {
             return t.Add(ak::MakeRef<ak::Button>(Rect{{10, 40}, {90, 18}}, ak::ButtonKind::Check));
         },
         [](ak::Control& c) {
             auto& b = static_cast<ak::Button&>(c);
             b.SetAllowsMixedState(true);
             // Goes on, mixed, off, on, off, so the mixed state is entered and left from code.
             for (int state : {1, -1, 0, 1, 0})
                 b.SetState(state);
         }},
        {"slider",
         [](ControlsTest& t) -> ak::Control& {
             return t.Add(ak::MakeRef<ak::Slider>(Rect{{10, 70}, {200, 21}}));
         },
         [](ak::Control& c) {
             auto& s = static_cast<ak::Slider&>(c);
             s.SetRange(0, 10);
             s.SetValue(7);
             // Shrinks the range below the value 7 just set, still from code.
             s.SetRange(0, 5);
         }},
        {"text field",
         [](ControlsTest& t) -> ak::Control& {
             return t.Add(ak::MakeRef<ak::TextField>(Rect{{10, 100}, {150, 22}},
                                                     ak::TextFieldKind::Editable));
         },
         [](ak::Control& c) {
             auto& f = static_cast<ak::TextField&>(c);
             f.SetText("12");
             f.SetSelection(0, 1);
             f.SetText("");
         }},
        {"popup",
         [](ControlsTest& t) -> ak::Control& {
             auto& p = t.Add(ak::MakeRef<ak::PopUpButton>(Rect{{10, 130}, {120, 22}}));
             p.AddItem("Low", 10);
             p.AddItem("High", 20);
             return p;
         },
         [](ak::Control& c) {
             auto& p = static_cast<ak::PopUpButton&>(c);
             p.SelectIndex(1);
             // -1 selects nothing, then the first item is selected again.
             p.SelectIndex(-1);
             p.SelectIndex(0);
         }},
    };
    int64_t tag = 1;
    for (const auto& test : cases) {
        ak::Control& control = test.make(*this);
        control.SetTag(tag++);
    }
    ASSERT_TRUE(ak::test::WaitUntilShown(*window));
    for (size_t i = 0; i < std::size(cases); ++i)
        cases[i].change(*held[i]);
    // Waits until the window has settled, so any late notice from the native widgets has arrived
    // before fired is checked.
    ASSERT_TRUE(ak::test::WaitUntilSettled(*window));
    EXPECT_TRUE(fired.empty()) << "programmatic changes fired " << fired.size();

    // The user's turn: each control exactly once.
    for (size_t i = 0; i < 3; ++i) {
        fired.clear();
        ClickCentre(*held[i]);
        EXPECT_EQ(fired, std::vector<int64_t>{int64_t(i + 1)}) << cases[i].name;
    }
    fired.clear();
    auto& field = static_cast<ak::TextField&>(*held[3]);
    ASSERT_TRUE(ak::test::FocusNativeWidget(field));
    // Only digits are accepted, so the '7' enters the field emptied earlier and fires once, while
    // the 'x' changes nothing and fires nothing.
    field.SetAcceptedCharacters(U"0123456789");
    ak::test::Key(*window, 0, '7', true);
    ak::test::Key(*window, 0, 'x', true);
    ASSERT_TRUE(ak::test::WaitUntilServed());
    EXPECT_EQ(field.Text(), "7");
    EXPECT_EQ(fired, std::vector<int64_t>{4}) << "a refused character changes nothing";
}

TEST_F(ControlsTest, CheckCyclesThroughMixedAndRadiosOfAGroupStayExclusive) {
    auto& check = Add(ak::MakeRef<ak::Button>(Rect{{10, 10}, {90, 18}}, ak::ButtonKind::Check));
    check.SetAllowsMixedState(true);
    // Starting on, each click moves the check to the next state: off, mixed (-1), on, off.
    check.SetState(1);
    std::vector<ak::Button*> radios;
    for (int i = 0; i < 4; ++i) {
        auto& radio = Add(
            ak::MakeRef<ak::Button>(Rect{{10, 40 + 24.0 * i}, {90, 18}}, ak::ButtonKind::Radio));
        // Radios 0 to 2 form group 1 and radio 3 forms group 2, with tags 10 to 13.
        radio.SetRadioGroup(i < 3 ? 1 : 2);
        radio.SetTag(10 + i);
        radios.push_back(&radio);
    }
    ASSERT_TRUE(ak::test::WaitUntilShown(*window));
    for (int expected : {0, -1, 1, 0}) {
        ClickCentre(check);
        EXPECT_EQ(check.State(), expected);
    }
    // All off is a state a group may be in.
    for (auto* radio : radios)
        EXPECT_EQ(radio->State(), 0);
    radios[3]->SetState(1);
    fired.clear();
    // Radio 2, then radio 0, then radio 0 again: group 1 switches over, and a click on the radio
    // already on still fires, giving 12, 10, 10. Radio 3, set on in code, is left alone because it
    // is in group 2.
    ClickCentre(*radios[2]);
    ClickCentre(*radios[0]);
    ClickCentre(*radios[0]);
    EXPECT_EQ(fired, (std::vector<int64_t>{12, 10, 10}));
    EXPECT_EQ(radios[0]->State(), 1);
    EXPECT_EQ(radios[1]->State(), 0);
    EXPECT_EQ(radios[2]->State(), 0);
    EXPECT_EQ(radios[3]->State(), 1) << "another group";
    // Turning the selected radio off in code leaves group 1 all off rather than turning another
    // radio on.
    radios[0]->SetState(0);
    for (auto* radio : radios)
        EXPECT_EQ(radio->State(), radio == radios[3] ? 1 : 0);
}

TEST_F(ControlsTest, PopUpChoicesFireEveryTimeAndEmptyIndexShowsNoTitle) {
    auto& popup = Add(ak::MakeRef<ak::PopUpButton>(Rect{{10, 10}, {120, 22}}));
    for (const char* title : {"A & B", "C_D", "E"})
        popup.AddItem(title, 100);
    ASSERT_TRUE(ak::test::WaitUntilShown(*window));
    EXPECT_EQ(popup.SelectedIndex(), -1);
    // Index 1 twice, then 2: the repeated choice must fire too, for three in all.
    for (int choice : {1, 1, 2}) {
        ClickCentre(popup);
        ASSERT_TRUE(ak::test::PumpUntil(ak::test::IsMenuOpen));
        ASSERT_TRUE(ak::test::ChooseInOpenMenu(choice));
        ASSERT_TRUE(ak::test::WaitUntilNoMenu());
        ASSERT_TRUE(ak::test::WaitUntilServed());
        EXPECT_EQ(popup.SelectedIndex(), choice);
    }
    EXPECT_EQ(fired.size(), 3u) << "the same choice again fires too";
    // Titles holding & and _ must come back exactly as given.
    EXPECT_EQ(popup.TitleAt(0), "A & B");
    EXPECT_EQ(popup.TitleAt(1), "C_D");
    ClickCentre(popup);
    ASSERT_TRUE(ak::test::PumpUntil(ak::test::IsMenuOpen));
    // Dismissing the menu without a choice must leave fired unchanged.
    ak::test::CancelOpenMenu();
    ASSERT_TRUE(ak::test::WaitUntilNoMenu());
    ASSERT_TRUE(ak::test::WaitUntilServed());
    EXPECT_EQ(fired.size(), 3u) << "closing without a choice";
}

TEST_F(ControlsTest, ADialogClosedFromItsOwnButtonAndProgressFromBadRanges) {
    // The button ends its dialog: window, views and button go inside the action.
    auto dialog = ak::MakeRef<ak::Window>(Rect{{80, 80}, {200, 100}}, ak::StyleMask::Titled);
    auto ok = ak::MakeRef<ak::Button>(Rect{{100, 60}, {80, 24}}, ak::ButtonKind::Push);
    ok->SetTitle("OK");
    dialog->ContentView()->AddSubview(ok.Get());
    dialog->SetDefaultButton(ok.Get());
    int pressed = 0;
    ak::Window* raw = dialog.Get();
    // raw is captured instead of the Ref, so the action holds no reference to the dialog it
    // closes.
    ok->SetAction([&pressed, raw](ak::Control& button) {
        ++pressed;
        button.RemoveFromSuperview();
        raw->Close();
    });
    // The test keeps no reference to the button from here on.
    ok.Reset();
    dialog->MakeKeyAndOrderFront();
    ASSERT_TRUE(ak::test::WaitUntilShown(*dialog));
    ak::test::Key(*dialog, 36, ak::test::keys::kReturn, true); // Return presses the default button
    ak::test::Key(*dialog, 36, ak::test::keys::kReturn, false);
    EXPECT_TRUE(ak::test::PumpUntil([&] { return dialog->IsClosed(); }));
    // Exactly one press, though both a key down and a key up were sent.
    EXPECT_EQ(pressed, 1);
    EXPECT_TRUE(dialog->IsClosed());
    dialog.Reset();
    ASSERT_TRUE(ak::test::WaitUntilServed());

    auto progress = ak::MakeRef<ak::ProgressIndicator>(Rect{{10, 10}, {200, 12}});
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double min, max, value, fraction;
    } cases[] = {{0, 100, 25, 0.25}, {0, 100, 150, 1}, {10, 10, 10, 0},
                 {20, 10, 15, 0},    {0, 100, nan, 0}, {0, nan, 5, 0}};
    for (const auto& c : cases) {
        progress->SetRange(c.min, c.max);
        progress->SetValue(c.value);
        EXPECT_EQ(progress->Fraction(), c.fraction) << c.min << ".." << c.max << " " << c.value;
    }
}

} // namespace

namespace {

TEST_F(ControlsTest, ComboBoxHearsTheUserAndTabsHearEveryChangeButInsertions) {
    auto& combo = Add(ak::MakeRef<ak::ComboBox>(Rect{{10, 10}, {160, 24}}));
    int selections = 0;
    std::vector<std::string> typed;
    combo.onSelectionChanged = [&](ak::ComboBox&) { ++selections; };
    combo.onTextChanged = [&](ak::ComboBox& c) { typed.push_back(c.Text()); };
    for (const char* title : {"Low", "Mid", "High"})
        combo.AddItem(title);
    // Selects High and then sets text that is not in the list, which leaves nothing selected.
    // Neither code change may call onSelectionChanged or onTextChanged, as checked once the window
    // is shown.
    combo.SelectIndex(2);
    combo.SetText("Custom");
    EXPECT_EQ(combo.SelectedIndex(), -1) << "text of its own deselects";
    auto& tabs = Add(ak::MakeRef<ak::TabView>(Rect{{10, 50}, {300, 120}}));
    std::vector<int> switched;
    tabs.onSelectionChanged = [&](ak::TabView&, int index) { switched.push_back(index); };
    for (const char* label : {"Amp", "EQ", "Comp"})
        tabs.InsertTab(tabs.Count(), label);
    // Inserting at 0 and removing it again leaves Amp, EQ, Comp, so index 1 is EQ.
    tabs.InsertTab(0, "First");
    tabs.RemoveTab(0);
    EXPECT_TRUE(switched.empty()) << "insertions and removals are silent";
    // Selecting a tab in code does report the index, unlike insertions and removals.
    tabs.SelectIndex(2);
    EXPECT_EQ(switched, std::vector<int>{2});
    EXPECT_EQ(tabs.LabelAt(1), "EQ");

    ASSERT_TRUE(ak::test::WaitUntilShown(*window));
    EXPECT_EQ(selections, 0);
    EXPECT_TRUE(typed.empty());
    // Empties the field in code before typing, so the single keystroke yields exactly "5" in the
    // one text report.
    combo.SetText("");
    ASSERT_TRUE(ak::test::FocusNativeWidget(combo));
    ak::test::Key(*window, ak::test::KeycodeOf('5'), '5', true);
    ASSERT_TRUE(ak::test::WaitUntilServed());
    EXPECT_EQ(typed, std::vector<std::string>{"5"});
    EXPECT_TRUE(fired.empty()) << "typing is no choice";
}

} // namespace

namespace {

TEST_F(ControlsTest, TextViewSelectsInCharactersAndReplacesTheSelection) {
    auto& text = Add(ak::MakeRef<ak::TextView>(Rect{{10, 10}, {200, 60}}));
    text.SetWraps(true);
    // The invalid byte is replaced by U+FFFD, three bytes in UTF-8, as the next check shows.
    text.SetText("Gain → 3 dB\nbad \xFF");
    EXPECT_EQ(text.Text(), "Gain → 3 dB\nbad \xEF\xBF\xBD");
    text.SetSelection(5, 1); // the arrow: one character, three bytes
    EXPECT_EQ(text.Selection(), (std::pair<int, int>{5, 1}));
    // Selection counts characters, so replacing character 5, a three-byte arrow, with "=" gives
    // the eleven bytes checked.
    text.ReplaceSelection("=");
    EXPECT_EQ(text.Text().substr(0, 11), "Gain = 3 dB");
    // A start past the end is clamped to the end, which leaves a length of 0.
    text.SetSelection(100, 5);
    EXPECT_EQ(text.Selection().second, 0) << "clamped to the end";
    text.ScrollToEnd();
    text.ScrollToStart();
    EXPECT_TRUE(fired.empty());

    // Fonts reach the widget: twice the size, about twice the width.
    auto& label =
        Add(ak::MakeRef<ak::TextField>(Rect{{10, 80}, {10, 10}}, ak::TextFieldKind::Label));
    label.SetText("Preset name");
    double widths[2];
    // The label is sized to fit at 10 and then at 20 points, and the ratio of the two widths must
    // be within 0.3 of 2.
    for (int i = 0; i < 2; ++i) {
        label.SetFont(ak::Font::Named("DejaVu Sans", 10.0 * (i + 1)));
        ASSERT_TRUE(ak::test::WaitUntilSettled(*window)); // GTK restyles in its next frame
        label.SizeToFit();
        widths[i] = label.Frame().size.width;
    }
    EXPECT_NEAR(widths[1] / widths[0], 2, 0.3);
}

} // namespace
