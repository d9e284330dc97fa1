/*
 * Checks how window menus behave with top-level windows, dialogs and the window system. Setting a
 * bar grows the frame while the client area keeps its size and screen place, and removing it
 * shrinks the frame back. The bar's chords and mnemonic reach its items from open menus, modal
 * dialogs, open lists and boxes. An open bar menu keeps the press or Escape that closes it, and
 * popup menus answer their window while timers fire. Each test drives real input through the
 * ak::test helpers and reads the text lines the WindowProbe procedure logged, emptying the log
 * with probe.Take between steps.
 */
#include "winlayer/ApiNames.h"
#include "winlayer/InputRecords.h"
#include "winlayer/TimerList.h"
#include "winlayer/WinBasics.h"
#include "winlayer/controls/ControlCalls.h"
#include "winlayer/controls/StyleBits.h"
#include "winlayer/draw/Gdi.h"
#include "winlayer/draw/GdiText.h"
#include "winlayer/draw/Menus.h"
#include "winlayer/window/TopLevel.h"
#include "winlayer/window/WindowView.h"

#include "platform/ak/Menu.h"
#include "platform/ak/test/AkTest.h"
#include "tests/winlayer/support/AppMenuList.h"
#include "tests/winlayer/support/WindowProbe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>

namespace winlayer::test {
namespace {

using Log = std::vector<std::string>;

// Writes the handle as the decimal WPARAM the probe prints in its log lines, so a line naming a
// menu can be matched exactly.
std::string H(const void* handle) {
    return std::to_string(reinterpret_cast<WPARAM>(handle));
}

// Matches whole lines only, so "top 273 1" does not match "top 273 10".
bool Has(const Log& log, const std::string& line) {
    return std::find(log.begin(), log.end(), line) != log.end();
}

// Adds window builders over WindowTest; every window they make comes from the one resource record
// below.
class WindowMenuTest : public WindowTest {
protected:
    // A shown, key top-level window whose content view logs as "top".
    HWND MakeShownTop() {
        // Set before creation, so the probe already has this answer when the new window receives
        // WM_INITDIALOG.
        probe.answers[WM_INITDIALOG] = 0;
        const HWND top = CreateModelessWindow(&resource, nullptr, &WindowProbe::DialogProc, 0, 0);
        probe.names[top] = "top";
        ShowWindow(top, SW_SHOW);
        EXPECT_TRUE(ak::test::WaitUntilShown(Window(top)));
        // Empties the log of the creation and showing lines, so each test sees only what its own
        // steps caused.
        probe.Take();
        return top;
    }
    // Reaches the toolkit window through the content view and dereferences it unchecked, so the
    // handle must name a live view.
    static ak::Window& Window(HWND top) { return *FindView(top)->GetWindow(); }
    // A shown top window holding the program's menu bar, settled; null when it could not be.
    HWND MakeShownTopWithBar(HMENU& menu) {
        // Callers ASSERT on the result, because a null window would make every later step
        // meaningless.
        const HWND top = MakeShownTop();
        menu = CreatePopupMenu();
        WISP_GenerateMenuFromList(menu, kAppMenuList, kAppMenuListSize);
        // Waiting until the window has settled lets the caller send keys at once; a failed SetMenu
        // or wait yields null even though the window exists.
        if (SetMenu(top, menu) != TRUE || !ak::test::WaitUntilSettled(Window(top)))
            return nullptr;
        return top;
    }
    // The client area's top-left corner in screen coordinates; comparing it before and after a
    // change shows whether the content moved on screen.
    static POINT ClientOrigin(HWND top) {
        POINT origin{0, 0};
        ClientToScreen(top, &origin);
        return origin;
    }
    // Shared by every builder and by DialogsHoldAMenuButShowNoBar, so all these windows start at
    // the same 400 by 300 size.
    DialogResourceRecord resource{1, "Menus", 28, nullptr, 400, 300, nullptr};
};

// Takes the client size, client origin and frame before the bar arrives, then requires the client
// size and origin to stay put while the frame grows and keeps its MaxY edge, which means the bar's
// height is added on the other side.
TEST_F(WindowMenuTest, SetMenuShowsTheBarAboveAStillClientArea) {
    const HWND top = MakeShownTop();
    HMENU menu = CreatePopupMenu();
    WISP_GenerateMenuFromList(menu, kAppMenuList, kAppMenuListSize);
    RECT clientBefore{};
    GetClientRect(top, &clientBefore);
    const POINT originBefore = ClientOrigin(top);
    const ak::Rect frameBefore = Window(top).Frame();
    EXPECT_EQ(SetMenu(top, menu), TRUE);
    // The window is key: it is asked to bring the menu up to date.
    EXPECT_TRUE(Has(probe.Take(), "top 279 " + H(menu)));
    EXPECT_EQ(GetMenu(top), menu);
    EXPECT_EQ(WISP_GetCurrentMenu(), menu);
    // The bar the toolkit window shows must be the toolkit menu behind the same handle that
    // GetMenu and WISP_GetCurrentMenu return.
    EXPECT_EQ(Window(top).MenuBar(), AkMenu(menu));
    RECT clientAfter{};
    GetClientRect(top, &clientAfter);
    const POINT originAfter = ClientOrigin(top);
    EXPECT_EQ(clientAfter.right, clientBefore.right);
    EXPECT_EQ(clientAfter.bottom, clientBefore.bottom);
    EXPECT_EQ(originAfter.x, originBefore.x);
    EXPECT_EQ(originAfter.y, originBefore.y);
    const ak::Rect frameAfter = Window(top).Frame();
    EXPECT_GT(frameAfter.size.height, frameBefore.size.height);
    EXPECT_EQ(frameAfter.MaxY(), frameBefore.MaxY());

    // The bar's accelerators reach its items: Ctrl+, and Ctrl+Q.
    ASSERT_TRUE(ak::test::WaitUntilSettled(Window(top)));
    // Down and up are both sent, as a real key press would be; the command reaches the probe
    // through the event loop, so the check pumps until the line shows up.
    ak::test::Key(Window(top), ak::test::KeycodeOf(0x2c), 0x2c, true, ak::test::Mod::Ctrl);
    ak::test::Key(Window(top), ak::test::KeycodeOf(0x2c), 0x2c, false, ak::test::Mod::Ctrl);
    // 273 with 40006 is the same line that TheBarsChordsReachItFromEveryState builds from
    // WM_COMMAND for its preferences command.
    EXPECT_TRUE(ak::test::PumpUntil([&] { return Has(probe.log, "top 273 40006"); }));
    // An upper-case key equivalent means Shift: Ctrl+E is bound as typed.
    ak::test::Key(Window(top), ak::test::KeycodeOf(0x65), 0x65, true, ak::test::Mod::Ctrl);
    ak::test::Key(Window(top), ak::test::KeycodeOf(0x65), 0x65, false, ak::test::Mod::Ctrl);
    EXPECT_TRUE(ak::test::PumpUntil([&] { return Has(probe.log, "top 273 40025"); }));

    // The title's marker is a mnemonic: Alt+F opens File.
    ak::test::Key(Window(top), ak::test::KeycodeOf(0x66), 0x66, true, ak::test::Mod::Alt);
    ak::test::Key(Window(top), ak::test::KeycodeOf(0x66), 0x66, false, ak::test::Mod::Alt);
    EXPECT_TRUE(ak::test::PumpUntil([] { return ak::test::IsMenuOpen(); }));
    // The File menu is cancelled and its closing awaited before the bar is removed below.
    ak::test::CancelOpenMenu();
    EXPECT_TRUE(ak::test::WaitUntilNoMenu());

    // Taking the bar away shrinks the frame from the top again.
    EXPECT_EQ(SetMenu(top, nullptr), TRUE);
    // Taking the bar away must bring the frame back to exactly its first height, with the client
    // origin still unmoved.
    EXPECT_EQ(Window(top).Frame().size.height, frameBefore.size.height);
    EXPECT_EQ(ClientOrigin(top).y, originBefore.y);
    DestroyWindow(top);
    DestroyMenu(menu);
}

// While a menu of the bar is open it holds the input: a press over the
// content view or Escape closes the menu, and neither reaches the view.
TEST_F(WindowMenuTest, AnOpenBarMenuTakesTheClickOrEscapeThatClosesIt) {
    // MakeShownTopWithBar writes the menu through its reference argument, so the menu can be
    // destroyed even though the window made it.
    HMENU menu = nullptr;
    const HWND top = MakeShownTopWithBar(menu);
    ASSERT_TRUE(top);
    ak::Window& window = Window(top);
    // A point 200 across and 100 short of the frame's full height, which puts it over the content
    // view and not on the bar.
    const ak::Point inContent{200, window.Frame().size.height - 100};
    const auto key = [&](unsigned keysym, bool down, unsigned modifiers = 0) {
        ak::test::Key(window, ak::test::KeycodeOf(keysym), keysym, down, modifiers);
    };
    struct Closer {
        const char* name;
        std::function<void()> close;
    };
    const Closer closers[] = {
        {"a click over the content view", [&] { ak::test::Click(window, inContent); }},
        {"Escape",
         [&] {
             key(ak::test::keys::kEscape, true);
             key(ak::test::keys::kEscape, false);
         }},
    };
    // Each round opens File with Alt, empties the log, closes the menu the given way, then
    // requires that neither the button press, the button release nor the key-down line with 27 as
    // its argument reached the view.
    for (const Closer& closer : closers) {
        SCOPED_TRACE(closer.name);
        key(0x66, true, ak::test::Mod::Alt);
        key(0x66, false, ak::test::Mod::Alt);
        ASSERT_TRUE(ak::test::PumpUntil([] { return ak::test::IsMenuOpen(); }));
        probe.Take();
        closer.close();
        EXPECT_TRUE(ak::test::WaitUntilNoMenu());
        const Log log = probe.Take();
        EXPECT_FALSE(Has(log, "top " + std::to_string(WM_LBUTTONDOWN) + " 0"));
        EXPECT_FALSE(Has(log, "top " + std::to_string(WM_LBUTTONUP) + " 0"));
        EXPECT_FALSE(Has(log, "top " + std::to_string(WM_KEYDOWN) + " 27"));
        // Cancels again and waits, so a menu a failed closer left open cannot carry over into the
        // next round or into DestroyWindow.
        ak::test::CancelOpenMenu();
        ASSERT_TRUE(ak::test::WaitUntilNoMenu());
    }
    DestroyWindow(top);
    DestroyMenu(menu);
}

// The bar's key equivalents reach it from every state the keyboard can be
// in: a menu of the bar or a list open (it closes first), a modal dialog, a
// box of no window. What the command then does is the program's choice.
TEST_F(WindowMenuTest, TheBarsChordsReachItFromEveryState) {
    // The chord that the first test showed reaching command 40006, which the string below names
    // preferences.
    constexpr unsigned kComma = 0x2c;
    const std::string preferences = "top " + std::to_string(WM_COMMAND) + " 40006";
    HMENU menu = nullptr;
    const HWND top = MakeShownTopWithBar(menu);
    ASSERT_TRUE(top);
    ak::Window& window = Window(top);
    // Pumps the event loop until the command line is logged, because the command arrives through
    // queued events and not at once.
    const auto reached = [&] {
        return ak::test::PumpUntil([&] { return Has(probe.log, preferences); });
    };
    // Runs the step inside a modal dialog holding one drop-down list.
    const auto inModalDialog = [&](const std::function<void(HWND dialog)>& step) {
        // The creator lambda has no captures, so the unary plus turns it into the plain function
        // pointer the record stores; it places one drop-down list with id 101.
        DialogResourceRecord record{40002,
                                    "Modal",
                                    12,
                                    +[](HWND view, int) {
                                        WISP_MakeSetCurParms(view, 0, 1, 1.5f, 1.5f, 0, 0);
                                        WISP_MakeCombo(101, 20, 20, 100, 100, CBS_DROPDOWNLIST);
                                    },
                                    200,
                                    120,
                                    nullptr};
        // WISP_DialogBox runs its own modal loop and returns only at EndDialog, so the hook fills
        // the list on WM_INITDIALOG and queues the step to run inside that loop.
        probe.hook = [&](HWND dialog, UINT message, WPARAM, LPARAM) -> LRESULT {
            if (message != WM_INITDIALOG)
                return 0;
            SendMessage(GetDlgItem(dialog, 101), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("64"));
            // Whether or not the wait succeeds, the queued work closes any menu or list the step
            // left open and then ends the dialog, so WISP_DialogBox always returns.
            ak::Application::RunOnMainLater([&, dialog] {
                if (ak::test::WaitUntilShown(*FindWindow(dialog)))
                    step(dialog);
                ak::test::CancelOpenMenu();
                EndDialog(dialog, 1);
            });
            return 1;
        };
        WISP_DialogBox(&record, 40002, top, &WindowProbe::DialogProc, 0);
        // Cleared after the dialog returns, because the hook captures this call's locals by
        // reference.
        probe.hook = nullptr;
    };
    const auto chord = [&](ak::Window& to) {
        ak::test::Key(to, ak::test::KeycodeOf(kComma), kComma, true, ak::test::Mod::Ctrl);
        ak::test::Key(to, ak::test::KeycodeOf(kComma), kComma, false, ak::test::Mod::Ctrl);
    };
    // The window system reports keys to the open menu's window, or to the
    // window of the bar whose menu is open.
    const auto chordToOpenMenu = [&](ak::Window* barWindow) {
        // A null window sends the chord to the open menu's own window through OpenMenuKey;
        // otherwise it goes to the bar's window. Both ways the command must arrive and the menu
        // must close.
        ASSERT_TRUE(ak::test::PumpUntil(ak::test::IsMenuOpen));
        if (barWindow)
            chord(*barWindow);
        else
            ASSERT_TRUE(ak::test::OpenMenuKey(kComma, ak::test::Mod::Ctrl));
        EXPECT_TRUE(reached());
        EXPECT_TRUE(ak::test::WaitUntilNoMenu()) << "the menu stayed open";
    };
    const auto openFile = [&] {
        ak::test::Key(window, ak::test::KeycodeOf(0x66), 0x66, true, ak::test::Mod::Alt);
        ak::test::Key(window, ak::test::KeycodeOf(0x66), 0x66, false, ak::test::Mod::Alt);
    };
    struct State {
        const char* name;
        std::function<void()> chordFrom;
    };
    const State states[] = {
        {"a menu of the bar open",
         [&] {
             openFile();
             chordToOpenMenu(nullptr);
         }},
        {"a menu of the bar open, the key at the bar",
         [&] {
             openFile();
             chordToOpenMenu(&window);
         }},
        {"a modal dialog",
         [&] {
             inModalDialog([&](HWND dialog) {
                 chord(*FindWindow(dialog));
                 EXPECT_TRUE(reached());
             });
         }},
        {"a list open in a modal dialog",
         [&] {
             inModalDialog([&](HWND dialog) {
                 ak::View* list = FindView(GetDlgItem(dialog, 101));
                 // The list's bounds converted with a null target view, the space this test passes
                 // to the window-level Enter and Click helpers.
                 const ak::Rect frame = list->ConvertRectToView(list->Bounds(), nullptr);
                 // 10 points in from the list's left edge and halfway down; the pointer enters at
                 // that point before the press that opens the list.
                 const ak::Point centre{frame.MinX() + 10, frame.MinY() + frame.size.height / 2};
                 ak::test::Enter(*FindWindow(dialog), centre);
                 ak::test::Click(*FindWindow(dialog), centre);
                 chordToOpenMenu(nullptr);
             });
         }},
        {"a box of no window",
         [&] {
             // MessageBox with no owner blocks until a button is pressed, so the chord is sent
             // from work queued before the call. The && chain stops at the first failed step, but
             // the button is still pressed so MessageBox returns.
             bool keyed = false;
             ak::Application::RunOnMainLater([&] {
                 keyed = ak::test::PumpUntil(ak::test::IsAlertShown) &&
                         ak::test::AlertKey(kComma, ak::test::Mod::Ctrl) && reached();
                 ak::test::AlertPressButton(0);
             });
             MessageBox(nullptr, "text", "Box", 0);
             EXPECT_TRUE(keyed);
         }},
    };
    // Every state starts with an empty log, and the command must appear in what that state logged,
    // in addition to any check made inside the state.
    for (const State& state : states) {
        SCOPED_TRACE(state.name);
        probe.Take();
        state.chordFrom();
        EXPECT_TRUE(Has(probe.Take(), preferences));
    }
    DestroyWindow(top);
    DestroyMenu(menu);
}

// A dialog stores the menu for GetMenu but its toolkit window shows no bar and its frame keeps its
// height.
TEST_F(WindowMenuTest, DialogsHoldAMenuButShowNoBar) {
    probe.answers[WM_INITDIALOG] = 0;
    const HWND dialog = CreateDialogBox(&resource, nullptr, &WindowProbe::DialogProc, 0);
    ASSERT_NE(dialog, nullptr);
    HMENU menu = CreatePopupMenu();
    WISP_GenerateMenuFromList(menu, kAppMenuList, kAppMenuListSize);
    const ak::Rect frame = Window(dialog).Frame();
    EXPECT_EQ(SetMenu(dialog, menu), TRUE);
    EXPECT_EQ(GetMenu(dialog), menu);
    EXPECT_EQ(Window(dialog).MenuBar(), nullptr);
    EXPECT_EQ(Window(dialog).Frame().size.height, frame.size.height);
    DestroyWindow(dialog);
    DestroyMenu(menu);
}

// The window is first moved so its frame starts at the top of the visible area; adding the bar
// must leave the frame's MinY there and push the client area down instead.
TEST_F(WindowMenuTest, AWindowAtTheTopOfTheScreenKeepsItsFrameOnIt) {
    const HWND top = MakeShownTop();
    RECT visible{};
    WISP_GetViewPort(&visible, nullptr, TRUE);
    ak::Rect frame = Window(top).Frame();
    frame.origin.y = visible.top;
    Window(top).SetFrame(frame);
    const POINT originBefore = ClientOrigin(top);
    HMENU menu = CreatePopupMenu();
    WISP_GenerateMenuFromList(menu, kAppMenuList, kAppMenuListSize);
    SetMenu(top, menu);
    EXPECT_EQ(Window(top).Frame().MinY(), visible.top);
    // The client area moved down by the bar instead.
    EXPECT_GT(ClientOrigin(top).y, originBefore.y);
    // With a null window SetMenu reports failure.
    EXPECT_EQ(SetMenu(nullptr, menu), FALSE);
    DestroyWindow(top);
    DestroyMenu(menu);
}

// A 10 ms timer with id 9 keeps firing while each TrackPopupMenu call blocks; the hook counts the
// ticks, and the count shows the timer kept running during tracking.
TEST_F(WindowMenuTest, PopupMenusAnswerTheirWindowWhileTimersTick) {
    const HWND top = MakeShownTop();
    HMENU popup = CreatePopupMenu();
    WISP_Menu_AddMenuItem(popup, "One", 1, 0);
    WISP_Menu_AddMenuItem(popup, "Two", 2, 0);
    int ticks = 0;
    // WM_TIMER is added to probe.quiet, and the hook counts each tick itself.
    probe.quiet.push_back(WM_TIMER);
    probe.hook = [&](HWND, UINT message, WPARAM, LPARAM) -> LRESULT {
        ticks += message == WM_TIMER;
        return 0;
    };
    ASSERT_NE(SetTimer(top, 9, 10, nullptr), 0u);
    // Chooses (or cancels) once the menu is open and a few ticks went by;
    // gives up after three seconds.
    std::function<void()> answer;
    // Index 1 picks the second item, 0 the first, and a negative index cancels. answer is a
    // std::function declared outside so it can queue itself again; it captures index and the
    // deadline by value. Once three seconds have passed it stops queuing and leaves the menu as it
    // is.
    auto answerWith = [&](int index) {
        // The last popup's window has gone.
        EXPECT_TRUE(ak::test::WaitUntilNoMenu());
        // The previous popup's window must be gone and the queue served first, otherwise the
        // open-menu test could see the old menu; ticks restarts at 0 for this round.
        EXPECT_TRUE(ak::test::WaitUntilServed());
        ticks = 0;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        answer = [&, index, until] {
            if (std::chrono::steady_clock::now() > until)
                return;
            if (!ak::test::IsMenuOpen() || ticks < 3) {
                ak::Application::RunOnMainLater(answer);
                return;
            }
            if (index < 0)
                ak::test::CancelOpenMenu();
            else
                ak::test::ChooseInOpenMenu(index);
        };
        ak::Application::RunOnMainLater(answer);
    };
    const ak::Rect frame = Window(top).Frame();
    // A point 50 and 60 points in from the frame's minimum corner, used for every popup.
    const int x = int(frame.MinX()) + 50, y = int(frame.MinY()) + 60;

    answerWith(1);
    // With TPM_RETURNCMD, choosing index 1 returns the second item's id 2 without logging a
    // command line, while the 279 line still carries the popup's handle.
    EXPECT_EQ(TrackPopupMenu(popup, TPM_RETURNCMD, x, y, 0, top), 2);
    Log log = probe.Take();
    EXPECT_TRUE(Has(log, "top 279 " + H(popup)));
    EXPECT_FALSE(Has(log, "top 273 2"));
    EXPECT_GE(ticks, 3);

    answerWith(0);
    // With no flags, choosing the first item returns 1 and the command line for id 1 is logged.
    EXPECT_EQ(TrackPopupMenu(popup, 0, x, y, 0, top), 1);
    EXPECT_TRUE(Has(probe.Take(), "top 273 1"));

    answerWith(-1);
    // Cancelling returns 0 and logs no command.
    EXPECT_EQ(TrackPopupMenu(popup, 0, x, y, 0, top), 0);
    EXPECT_FALSE(Has(probe.Take(), "top 273 1"));

    answerWith(1);
    // TPM_NONOTIFY drops the 279 line, but the chosen id 2 is still logged as a command and the
    // call returns 1.
    EXPECT_EQ(TrackPopupMenu(popup, TPM_NONOTIFY, x, y, 0, top), 1);
    log = probe.Take();
    EXPECT_FALSE(Has(log, "top 279 " + H(popup)));
    EXPECT_TRUE(Has(log, "top 273 2"));

    // A null menu returns 0 at once; no answer is queued, because nothing would open.
    EXPECT_EQ(TrackPopupMenu(nullptr, 0, x, y, 0, top), 0);
    KillTimer(top, 9);
    DestroyWindow(top);
    DestroyMenu(popup);
}

TEST_F(WindowMenuTest, GetDCDrawsOnAShownView) {
    probe.answers[WM_INITDIALOG] = 0;
    const HWND hidden = CreateModelessWindow(&resource, nullptr, &WindowProbe::DialogProc, 0, 0);
    // The hidden window was made without MakeShownTop, and GetDC gives no context for it.
    EXPECT_EQ(GetDC(hidden), nullptr);
    const HWND top = MakeShownTop();
    HDC hdc = GetDC(top);
    ASSERT_NE(hdc, nullptr);
    // The context must carry a graphics context before drawing on it is attempted.
    EXPECT_NE(WISP_GetCtxGC(hdc), nullptr);
    HBRUSH red = CreateSolidBrush(0xFF0000);
    const RECT rect{0, 0, 20, 20};
    WISP_FillRect(hdc, &rect, red);
    // The first release of the DC returns 1 and a second release of the same DC returns 0.
    EXPECT_EQ(ReleaseDC(top, hdc), 1);
    EXPECT_EQ(ReleaseDC(top, hdc), 0);
    DeleteObject(red);
    DestroyWindow(top);
    DestroyWindow(hidden);
}

TEST_F(WindowMenuTest, DrawingAndMenuCallsJoinTheNameTable) {
    // The window core registered them when the queue started.
    EXPECT_EQ(LookupAPIFunctionByName("CreatePen"), reinterpret_cast<void*>(&CreatePen));
    EXPECT_EQ(LookupAPIFunctionByName("WISP_DrawText"), reinterpret_cast<void*>(&WISP_DrawText));
    EXPECT_EQ(LookupAPIFunctionByName("GetDC"), reinterpret_cast<void*>(&GetDC));
    EXPECT_EQ(LookupAPIFunctionByName("TrackPopupMenu"), reinterpret_cast<void*>(&TrackPopupMenu));
    EXPECT_EQ(LookupAPIFunctionByName("MulDiv"), reinterpret_cast<void*>(&MulDiv));
    // Lookup is case-sensitive: the lower-case name is not found.
    EXPECT_EQ(LookupAPIFunctionByName("getdc"), nullptr);
    // A name already present keeps its address.
    const ApiFunction again[] = {{"GetDC", nullptr}, {"MulDiv", nullptr}};
    // The names are added again with null addresses; the checks below show the stored addresses
    // are not replaced.
    AddApiFunctions(again);
    EXPECT_EQ(LookupAPIFunctionByName("GetDC"), reinterpret_cast<void*>(&GetDC));
    EXPECT_EQ(LookupAPIFunctionByName("MulDiv"), reinterpret_cast<void*>(&MulDiv));
}

} // namespace
} // namespace winlayer::test
