/*
 * Tests the popup menu control on a 1920 by 1200 canvas through a fixture that opens menus from a
 * small opener control, runs frames against a test clock and clicks or hovers at the centres of
 * panel cells. Each test checks what the menu reports, the completion's chosen index and the
 * opener's context event, along with the control's state, panels, placement, scrolling, fades and
 * drawing. A menu opened while another is shown or closing is refused at once, so tests that open
 * again first run the closing states out.
 */
#include "tests/support/ToolkitTest.h"
#include "toolkit/IKeyPress.h"

namespace {

using namespace vx::ui;
using vx::test::FakeDelegate;
using vx::test::RunFrame;
using vx::test::TestClock;
using vx::test::TestControl;
using vx::test::ToolkitTest;

using Panel = IPopupMenuControl::MenuPanel;

class PopupMenu : public ToolkitTest {
protected:
    // The canvas is sized before the popup control is added and fetched back; the opener sits at
    // 0,0 to 10,10, far from the default anchor, and clearing the log drops the events of setting
    // up.
    void SetUp() override {
        canvas.Resize(1920, 1200, 1.f, false);
        canvas.AddPopupMenuControl(IText(), IRECT());
        popup = canvas.GetPopupMenuControl();
        ASSERT_NE(popup, nullptr);
        opener = Add("opener", {0, 0, 10, 10});
        log.clear();
    }
    // A menu whose completion notes the chosen index.
    void Watch(IPopupMenu& menu) {
        menu.SetCompletion([this](IPopupMenu* m) { completions.push_back(m->GetChosenItemIdx()); });
    }
    void Open(IPopupMenu& menu, const IRECT& anchor = {900, 500, 960, 530},
              TestControl* by = nullptr) {
        // The default anchor lies near the canvas's centre; with no control named, the fixture's
        // opener receives the result.
        canvas.OpenPopupMenu(by ? by : opener, menu, anchor, -1, true);
    }
    // Time passes and one frame runs.
    void Frame(double ms) {
        clock.Advance(ms);
        RunFrame(canvas);
    }
    // Runs the closing states out.
    void CloseFully() {
        // 101 ms is just over one state's 100 ms, so each frame moves one state on; ten frames
        // bound the loop if the menu never collapses.
        for (int i = 0; i < 10 && popup->GetState() != IPopupMenuControl::kCollapsed; ++i)
            Frame(101);
    }
    // cell counts the cells a panel shows, not the menu's items, so in a scrolled panel the same
    // cell holds another item.
    static std::pair<float, float> Centre(const Panel* panel, int cell) {
        const IRECT& r = panel->cells[static_cast<size_t>(cell)];
        return {r.MW(), r.MH()};
    }
    void ClickCell(int panel, int cell) {
        const auto [x, y] = Centre(popup->GetPanel(panel), cell);
        canvas.OnMouseDown(At(x, y));
        canvas.OnMouseUp(At(x, y));
    }
    void Hover(int panel, int cell) {
        const auto [x, y] = Centre(popup->GetPanel(panel), cell);
        canvas.OnMouseOver(x, y, {});
    }

    TestClock clock;
    IPopupMenuControl* popup = nullptr;
    TestControl* opener = nullptr;
    std::vector<int> completions;
};

std::unique_ptr<IPopupMenu> MenuOf(std::initializer_list<const char*> items) {
    auto menu = std::make_unique<IPopupMenu>();
    for (const char* item : items)
        menu->AddItem(item);
    return menu;
}

TEST_F(PopupMenu, ClicksThatChooseNothingReportMinusOne) {
    IPopupMenu menu;
    Watch(menu);
    menu.AddItem("Title", IPopupMenu::kTitle);
    menu.AddSeparator();
    menu.AddItem("Off", IPopupMenu::kDisabled);
    menu.AddSubmenu("Sub", MenuOf({"x"}));
    menu.AddItem("Good");
    struct Case {
        const char* what;
        int cell; // -1: far outside the panel
        int chosen;
    };
    // The root's cells are, in order, title 0, separator 1, disabled 2, the submenu's owner 3 and
    // Good 4; only the last can be chosen.
    for (const Case& c :
         {Case{"outside", -1, -1}, Case{"title", 0, -1}, Case{"separator", 1, -1},
          Case{"disabled", 2, -1}, Case{"submenu owner", 3, -1}, Case{"enabled item", 4, 4}}) {
        SCOPED_TRACE(c.what);
        completions.clear();
        log.clear();
        Open(menu);
        // One 101 ms frame ends the fade in, so each case clicks a fully shown menu.
        Frame(101);
        ASSERT_EQ(popup->GetState(), IPopupMenuControl::kExpanded);
        if (c.cell < 0) {
            // At 5,5 on the opener, far from the panel near the centre.
            canvas.OnMouseDown(At(5, 5));
            canvas.OnMouseUp(At(5, 5));
        } else {
            ClickCell(0, c.cell);
        }
        EXPECT_EQ(completions, std::vector<int>{c.chosen});
        // The opener hears the same index as the completion, -1 included.
        EXPECT_EQ(Events("context"),
                  std::vector<std::string>{"opener context " + std::to_string(c.chosen)});
        EXPECT_FALSE(popup->IsExpanded());
        EXPECT_TRUE(popup->IsHidden());
        // A menu opened while this one closes would be refused, so the states are run out first.
        CloseFully();
    }
}

TEST_F(PopupMenu, NothingOfTheMenuIsDrawnAfterAClick) {
    IPopupMenu menu;
    menu.AddItem("One");
    menu.AddSeparator();
    menu.AddItem("Two");
    Open(menu);
    // Calls made by Open itself are dropped, so the text counted is the frame's: the menu shows
    // before the click.
    canvas.ClearCalls();
    Frame(101);
    ASSERT_FALSE(canvas.CallsStartingWith("DrawTextString").empty());

    ClickCell(0, 0);
    // After the click each closing state lasts one 101 ms frame, and none of those frames fills or
    // writes anything.
    for (int state : {IPopupMenuControl::kChosen, IPopupMenuControl::kClosing,
                      IPopupMenuControl::kCleaningUp}) {
        EXPECT_EQ(popup->GetState(), state);
        canvas.ClearCalls();
        Frame(101);
        EXPECT_TRUE(canvas.CallsStartingWith("Fill").empty());
        EXPECT_TRUE(canvas.CallsStartingWith("DrawTextString").empty());
    }
    EXPECT_EQ(popup->GetState(), IPopupMenuControl::kCollapsed);
}

TEST_F(PopupMenu, RootPanelPlacementAroundAnchorsInEachQuadrant) {
    struct Anchor {
        const char* where;
        IRECT r;
    };
    const Anchor anchors[] = {
        {"top left", {300, 200, 360, 230}},
        {"top right", {1500, 200, 1560, 230}},
        {"bottom left", {300, 1120, 360, 1150}},
        {"bottom right", {1500, 1120, 1560, 1150}},
    };
    struct Case {
        bool preferBelow;
        bool submenus;
        int directions[4]; // per anchor, in the order above
    };
    // Callout directions: 0 puts the panel above the anchor, 1 to its right, 2 below, 3 to its
    // left, as the switch below checks. With preferBelow the bottom anchors at y 1150 leave no
    // room beneath 1190, so the panel goes beside them facing the centre: right of the left
    // anchor, left of the right one.
    const Case cases[] = {
        {true, false, {2, 2, 1, 3}},  // below when it fits, else beside facing the centre
        {false, false, {1, 3, 1, 3}}, // beside, facing the centre
        {true, true, {2, 2, 0, 0}},   // with submenus: below or above, where there is more room
        {false, true, {2, 2, 0, 0}},
    };
    // The panel must keep 10 px from each edge: x from 10 to 1910, y from 10 to 1190.
    const IRECT area = IRECT(0, 0, 1920, 1200).GetPadded(-10.f);
    for (const Case& c : cases) {
        IPopupMenu menu;
        for (const char* item : {"Room", "Hall", "Arena", "Spring", "Plate"})
            menu.AddItem(item);
        if (c.submenus)
            menu.AddSubmenu("More", MenuOf({"a", "b"}));
        popup->SetPreferBelow(c.preferBelow);
        popup->SetShowCallout(true);
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(std::string(anchors[i].where) + (c.preferBelow ? " preferBelow" : "") +
                         (c.submenus ? " submenus" : ""));
            const IRECT& a = anchors[i].r;
            Open(menu, a);
            const IRECT r = popup->GetPanel(0)->rect;
            const int dir = popup->GetCalloutDirection();
            EXPECT_EQ(dir, c.directions[i]);
            EXPECT_TRUE(r.L >= area.L && r.R <= area.R && r.T >= area.T && r.B <= area.B);
            // The panel is on that side, the callout between it and the anchor.
            const IRECT& callout = popup->GetCalloutRect();
            switch (dir) {
            case 0:
                EXPECT_EQ(callout.B, a.T);
                EXPECT_LE(r.B, callout.T);
                break;
            case 1:
                EXPECT_EQ(callout.L, a.R);
                EXPECT_GE(r.L, callout.R);
                break;
            case 2:
                EXPECT_EQ(callout.T, a.B);
                EXPECT_GE(r.T, callout.B);
                break;
            default:
                EXPECT_EQ(callout.R, a.L);
                EXPECT_LE(r.R, callout.L);
                break;
            }
            if (c.submenus) {
                // Submenus open right when the anchor's centre is at or left of the canvas's
                // middle, x 960.
                EXPECT_EQ(popup->GetSubmenusOpenRight(), a.MW() <= 960.f);
            }
            // A press outside the panel closes it; the states are run out before the next anchor.
            canvas.OnMouseDown(At(5, 5));
            CloseFully();
        }
    }
}

TEST_F(PopupMenu, ATallMenuScrollsByOnePerHoverWithinBounds) {
    IPopupMenu menu;
    Watch(menu);
    for (int i = 0; i < 100; ++i)
        menu.AddItem(std::to_string(i).c_str());
    Open(menu);
    const Panel* panel = popup->GetPanel(0);
    // A hundred items cannot fit the canvas's height, so the panel scrolls and shows fewer cells.
    ASSERT_TRUE(panel->scrolls);
    const int visible = panel->NCells();
    ASSERT_LT(visible, 100);
    EXPECT_LE(panel->rect.B, 1200.f);

    // Each hover on the last shown cell scrolls one item on, each on the first one back; the
    // offset stops at 0 and at 100 - visible.
    Hover(0, visible - 1);
    Hover(0, visible - 1);
    EXPECT_EQ(panel->scrollOffset, 2);
    Hover(0, 0);
    Hover(0, 0);
    Hover(0, 0);
    EXPECT_EQ(panel->scrollOffset, 0);
    for (int i = 0; i < 200; ++i)
        Hover(0, visible - 1);
    EXPECT_EQ(panel->scrollOffset, 100 - visible);
    // One back from the end the offset is 100 - visible - 1, and cell 5 then shows item offset +
    // 5: with 30 cells shown, offset 69 and item 74.
    Hover(0, 0);
    ClickCell(0, 5); // the item shown there, not the cell's position
    EXPECT_EQ(completions, std::vector<int>{100 - visible - 1 + 5});
}

TEST_F(PopupMenu, ASubmenuChainOpensAndCloses) {
    IPopupMenu menu;
    menu.AddItem("A");
    auto more = MenuOf({"B"});
    more->AddSubmenu("Deeper", MenuOf({"C"}));
    // Root holds A, More and D; More holds B and Deeper; Deeper holds C.
    IPopupMenu* moreMenu = menu.AddSubmenu("More", std::move(more)).submenu.get();
    IPopupMenu* deeperMenu = moreMenu->GetItem(1)->submenu.get();
    menu.AddItem("D");
    std::vector<int> deeperChoices;
    // Only the deepest menu has a completion: a choice there completes it with its own index.
    deeperMenu->SetCompletion(
        [&](IPopupMenu* m) { deeperChoices.push_back(m->GetChosenItemIdx()); });
    Open(menu);
    Frame(101);

    auto drawn = [&] {
        std::vector<int> out;
        for (int i = 0; i < popup->NPanels(); ++i)
            if (popup->GetPanel(i)->shouldDraw)
                out.push_back(i);
        return out;
    };
    // Hovering More opens panel 1 for its submenu and the root remembers cell 1; with the anchor's
    // centre at x 930 the panel lies to the right.
    Hover(0, 1);
    ASSERT_EQ(popup->NPanels(), 2);
    EXPECT_EQ(popup->GetPanel(1)->menu, moreMenu);
    EXPECT_EQ(popup->GetPanel(0)->rememberedCell, 1);
    EXPECT_GE(popup->GetPanel(1)->rect.L, popup->GetPanel(0)->cells[1].R); // opens right
    Hover(1, 1);
    ASSERT_EQ(popup->NPanels(), 3);
    EXPECT_EQ(drawn(), (std::vector<int>{0, 1, 2}));
    // Panel 1, where the pointer last was, stays active while panel 2 is shown.
    EXPECT_EQ(popup->GetActivePanel(), popup->GetPanel(1));

    // Leaving the submenu owner hides the panels above the root without removing them, and the
    // root forgets its remembered cell.
    Hover(0, 0); // back to a plain item of the root
    EXPECT_EQ(drawn(), std::vector<int>{0});
    EXPECT_EQ(popup->GetPanel(0)->rememberedCell, -1);
    // Panel 1 is shown again in its old slot; panel 2 stays hidden until Deeper is hovered once
    // more.
    Hover(0, 1); // the submenu's panel is reused
    EXPECT_EQ(popup->NPanels(), 3);
    EXPECT_EQ(drawn(), (std::vector<int>{0, 1}));

    Hover(1, 1);
    Hover(2, 0);
    ClickCell(2, 0);
    EXPECT_EQ(deeperChoices, std::vector<int>{0});
    // The opener hears the deepest menu's index, 0, not a root index.
    EXPECT_EQ(Events("context"), std::vector<std::string>{"opener context 0"});
}

TEST_F(PopupMenu, FadesAndClosingStatesFollowTheClock) {
    IPopupMenu menu;
    menu.AddItem("One");
    menu.AddSeparator();
    menu.AddSubmenu("More", MenuOf({"a", "b"}));
    canvas.ClearCalls();
    Open(menu);
    EXPECT_EQ(canvas.CallsStartingWith("UpdateTooltips").size(), 1u);
    const Panel* root = popup->GetPanel(0);
    auto separatorDrawn = [&] {
        return !canvas.CallsStartingWith("FillRect 255,200,200,200").empty();
    };

    EXPECT_EQ(popup->GetState(), IPopupMenuControl::kExpanding);
    canvas.ClearCalls();
    // Halfway through the 100 ms fade in the weight is half its full 0.95, and the separator is
    // not drawn until the menu is fully shown.
    Frame(50);
    EXPECT_NEAR(root->blend.weight, 0.5f * 0.95f, 1e-4f);
    EXPECT_FALSE(separatorDrawn());
    canvas.ClearCalls();
    Frame(51);
    EXPECT_EQ(popup->GetState(), IPopupMenuControl::kExpanded);
    EXPECT_FLOAT_EQ(root->blend.weight, 0.95f);
    EXPECT_TRUE(separatorDrawn());

    Hover(0, 2);
    const Panel* sub = popup->GetPanel(1);
    EXPECT_EQ(popup->GetState(), IPopupMenuControl::kSubmenuAppearing);
    // The submenu's weight stays 0 for 179 ms and is full at once 181 ms after the hover.
    for (const auto& [ms, weight] : {std::pair{100.0, 0.f}, {79.0, 0.f}, {2.0, 0.95f}}) {
        Frame(ms);
        EXPECT_FLOAT_EQ(sub->blend.weight, weight);
    }
    Frame(20);
    EXPECT_EQ(popup->GetState(), IPopupMenuControl::kExpanded);

    ClickCell(0, 0);
    canvas.ClearCalls();
    // Each closing state lasts 100 ms: 99 ms is not enough, 2 ms more is.
    for (int next : {IPopupMenuControl::kClosing, IPopupMenuControl::kCleaningUp,
                     IPopupMenuControl::kCollapsed}) {
        Frame(99);
        EXPECT_NE(popup->GetState(), next);
        Frame(2);
        EXPECT_EQ(popup->GetState(), next);
    }
    EXPECT_EQ(canvas.CallsStartingWith("UpdateTooltips").size(), 1u); // refreshed after closing
    EXPECT_EQ(popup->NPanels(), 0);
}

TEST_F(PopupMenu, RefusedAndEmptyMenusAnswerAtOnce) {
    IPopupMenu empty;
    Watch(empty);
    // An empty menu completes with -1 during Open itself, and nothing is shown or held.
    Open(empty);
    EXPECT_EQ(completions, std::vector<int>{-1});
    EXPECT_EQ(Events("context"), std::vector<std::string>{"opener context -1"});
    EXPECT_EQ(popup->GetState(), IPopupMenuControl::kCollapsed);
    EXPECT_EQ(canvas.GetControlInPopupMenu(), nullptr);

    auto first = MenuOf({"a"});
    Open(*first);
    // After the click the first menu is closing, in kChosen, so the next Open is refused.
    ClickCell(0, 0); // closing from here on
    TestControl* second = Add("second", {20, 20, 30, 30});
    IPopupMenu refused;
    refused.AddItem("b");
    completions.clear();
    Watch(refused);
    log.clear();
    Open(refused, {900, 500, 960, 530}, second);
    // The refused menu completes at once with -1, heard by its own opener, second; the closing
    // menu's state is untouched.
    EXPECT_EQ(completions, std::vector<int>{-1});
    EXPECT_EQ(Events("context"), std::vector<std::string>{"second context -1"});
    EXPECT_EQ(canvas.GetControlInPopupMenu(), nullptr);
    EXPECT_EQ(popup->GetState(), IPopupMenuControl::kChosen);
}

TEST_F(PopupMenu, AMenuRefusedWhileAnotherIsShownLeavesThatOnesOpener) {
    auto shown = MenuOf({"a", "b"});
    Open(*shown);
    TestControl* second = Add("second", {20, 20, 30, 30});
    IPopupMenu refused;
    refused.AddItem("c");
    // Refused while another is shown: only second hears -1, and the shown menu keeps its opener,
    // which later receives the click's index 1.
    Open(refused, {900, 500, 960, 530}, second);
    EXPECT_EQ(Events("context"), std::vector<std::string>{"second context -1"});
    EXPECT_EQ(canvas.GetControlInPopupMenu(), opener);
    log.clear();
    ClickCell(0, 1);
    EXPECT_EQ(Events("context"), std::vector<std::string>{"opener context 1"});
}

TEST_F(PopupMenu, AClickWhileTheMenuFadesInMakesTheResult) {
    // A control under the whole canvas would show any click the popup lets through.
    Add("beneath", {0, 0, 1920, 1200});
    IPopupMenu menu;
    Watch(menu);
    menu.AddItem("a");
    menu.AddSubmenu("More", MenuOf({"x", "y"}));
    Open(menu);
    ASSERT_EQ(popup->GetState(), IPopupMenuControl::kExpanding);
    Hover(0, 1);
    ASSERT_EQ(popup->GetState(), IPopupMenuControl::kSubmenuAppearing);
    log.clear();
    // A click during both the fade in and the submenu's appearing still chooses item 0, and
    // nothing reaches the control beneath.
    ClickCell(0, 0);
    EXPECT_EQ(completions, std::vector<int>{0});
    EXPECT_TRUE(Events("down").empty());
}

// Escape closes a value menu, fading in or shown, as a click outside would but
// without being a click: the value stays, the canvas's own key handler never
// sees it, and the next click reaches the panel.
TEST_F(PopupMenu, EscapeClosesAValueMenuAndChangesNothing) {
    Add("beneath", {0, 0, 1920, 1200});
    TestControl* room = Add("room", {100, 100, 200, 130}, -1, "", FakeDelegate::kRoom);
    room->SetTextEntryDisabled(false);
    int handled = 0;
    // The handler counts each key it is given, so handled stays 0 only if the popup keeps the
    // Escape to itself.
    canvas.SetKeyHandlerFunc([&](const vx::IKeyPress&, bool) { return ++handled > 0; });
    const double before = delegate.GetParam(FakeDelegate::kRoom)->CurrentValue();
    vx::IKeyPress escape;
    escape.VK = 27;
    for (const bool fadedIn : {false, true}) {
        SCOPED_TRACE(fadedIn ? "shown" : "fading in");
        // Opens the room control's value menu; the second pass also waits a frame, so that menu is
        // fully shown.
        room->OpenValueEntry(0);
        if (fadedIn)
            Frame(101);
        ASSERT_TRUE(popup->IsExpanded());
        log.clear();
        EXPECT_TRUE(canvas.OnKeyDown(5, 5, escape));
        EXPECT_FALSE(popup->IsExpanded());
        EXPECT_EQ(handled, 0);
        EXPECT_DOUBLE_EQ(delegate.GetParam(FakeDelegate::kRoom)->CurrentValue(), before);
        // The next click must reach beneath once: the closed menu neither swallows it nor chooses
        // with it.
        canvas.OnMouseDown(At(5, 5));
        canvas.OnMouseUp(At(5, 5));
        const auto downs = Events("down");
        ASSERT_EQ(downs.size(), 1u);
        EXPECT_EQ(downs[0].rfind("beneath down", 0), 0u) << downs[0];
        CloseFully();
    }
}

TEST_F(PopupMenu, ValueAndContextMenusReachTheControlThatOpenedThem) {
    TestControl* room = Add("room", {100, 100, 200, 130}, -1, "", FakeDelegate::kRoom);
    room->SetTextEntryDisabled(false);
    room->OpenValueEntry(0);
    const Panel* panel = popup->GetPanel(0);
    // The value menu lists five values, with the current one, item 1, checked.
    ASSERT_EQ(panel->NCells(), 5);
    EXPECT_TRUE(panel->menu->GetItem(1)->flags & IPopupMenu::kChecked); // "Hall", the default
    // Choosing cell 2 sets the parameter's plain value to 2.0, while the control itself reads the
    // normalized 0.5.
    ClickCell(0, 2);
    EXPECT_DOUBLE_EQ(delegate.GetParam(FakeDelegate::kRoom)->CurrentValue(), 2.0);
    EXPECT_EQ(room->GetValue(), 0.5);
    CloseFully();

    TestControl* knob = Add("knob", {300, 100, 350, 150}, -1, "", FakeDelegate::kGain);
    knob->contextItems = {"One", "Two"};
    log.clear();
    // The press on the knob, with At's third argument set, opens its context menu of two items;
    // choosing Two gives index 1.
    canvas.OnMouseDown(At(320, 120, true));
    ASSERT_TRUE(popup->IsExpanded());
    ClickCell(0, 1);
    EXPECT_EQ(Events("context"), std::vector<std::string>{"knob context 1"});
}

} // namespace
