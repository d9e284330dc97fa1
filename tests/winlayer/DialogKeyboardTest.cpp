// The keyboard in a modal dialog, as a user without a mouse has it: an open
// drop-down list takes Escape, the arrows and Return; Tab and Shift+Tab walk
// the controls in reading order with the focus drawn; space and Return act
// on the focused control, Return elsewhere meaning OK and Escape Cancel.
#include "platform/ak/NativeView.h"
#include "platform/ak/test/AkTest.h"
#include "tests/winlayer/support/PreferencesDialogList.h"
#include "tests/winlayer/support/WindowProbe.h"
#include "winlayer/InputRecords.h"
#include "winlayer/controls/ControlCalls.h"
#include "winlayer/controls/StyleBits.h"
#include "winlayer/window/AppController.h"
#include "winlayer/window/DialogCalls.h"
#include "winlayer/window/TopLevel.h"
#include "winlayer/window/WindowView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace winlayer::test {
namespace {

using namespace ak::test::keys;
constexpr unsigned kSpace = 0x20;

constexpr int kFirst = 101;  // a list at the top
constexpr int kSecond = 102; // a list under it
constexpr int kStillOpen = 5;

// Made in an order that is not the reading order: the lists bottom first,
// then OK, right of Cancel.
void BuildDialog(HWND view, int) {
    WISP_MakeSetCurParms(view, 0, 1, 1.5f, 1.5f, 0, 0);
    WISP_MakeCombo(kSecond, 20, 60, 100, 100, CBS_DROPDOWNLIST);
    WISP_MakeCombo(kFirst, 20, 20, 100, 100, CBS_DROPDOWNLIST);
    WISP_MakeButton(1, "OK", IDOK, 110, 120, 50, 14, 0);
    WISP_MakeButton(0, "Cancel", IDCANCEL, 50, 120, 50, 14, 0);
}

struct Stroke {
    unsigned keysym;
    unsigned modifiers = 0;
};

constexpr Stroke kShiftTab{kLeftTab, ak::test::Mod::Shift};

// A shell that takes no key itself.
INT_PTR QuietShell(int, INT_PTR, INT_PTR) {
    return 0;
}

class DialogKeyboardTest : public WindowTest {
protected:
    // The application's key routing in front of the dialog, as the program has it.
    void SetUp() override {
        WindowTest::SetUp();
        controller = std::make_unique<WISPAppController>(&QuietShell);
        routing = std::make_unique<WISPApplication>(*ak::test::App(), *controller);
    }
    void TearDown() override {
        routing.reset();
        WindowTest::TearDown();
    }

    // Runs the dialog, its lists holding 64, 128, 256 with 128 chosen; the
    // user's part runs once it stands. Answers what ended it: OK, Cancel, or
    // kStillOpen when the user's part left it running.
    int Run(const std::function<void()>& user) { return Run(keys, user); }
    int Run(DialogResourceRecord& record, const std::function<void()>& user) {
        commands.clear();
        ended = false;
        probe.hook = [&](HWND window, UINT message, WPARAM wParam, LPARAM) -> LRESULT {
            if (message == WM_COMMAND) {
                commands.push_back(wParam);
                if (wParam == WPARAM(IDOK) || wParam == WPARAM(IDCANCEL)) {
                    ended = true;
                    EndDialog(window, int(wParam));
                }
                return 1;
            }
            if (message != WM_INITDIALOG)
                return 0;
            dialog = window;
            for (int id : {kFirst, kSecond}) {
                for (const char* value : {"64", "128", "256"})
                    Send(id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(value));
                Send(id, CB_SETCURSEL, 1);
            }
            ak::Application::RunOnMainLater([&] {
                if (ak::test::WaitUntilShown(*Window()))
                    user();
                if (ak::test::IsMenuOpen())
                    ak::test::CancelOpenMenu();
                if (!ended)
                    EndDialog(dialog, kStillOpen);
            });
            return 1;
        };
        return WISP_DialogBox(&record, int(record.resourceId), nullptr, &WindowProbe::DialogProc,
                              0);
    }

    LRESULT Send(int id, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
        return SendMessage(GetDlgItem(dialog, id), message, wParam, lParam);
    }
    ak::Window* Window() { return FindWindow(dialog); }
    ak::NativeView* Control(int id) {
        return dynamic_cast<ak::NativeView*>(FindObject(GetDlgItem(dialog, id)));
    }
    // A keystroke to the dialog, served with what it caused at once.
    void Type(Stroke stroke) {
        const unsigned keycode =
            ak::test::KeycodeOf(stroke.keysym == kLeftTab ? kTab : stroke.keysym);
        ak::test::Key(*Window(), keycode, stroke.keysym, true, stroke.modifiers);
        ak::test::Key(*Window(), keycode, stroke.keysym, false, stroke.modifiers);
        EXPECT_TRUE(ak::test::WaitUntilServed());
    }
    bool OpenList(int id) {
        ak::View* list = Control(id);
        const ak::Rect frame = list->ConvertRectToView(list->Bounds(), nullptr);
        const ak::Point centre{frame.MinX() + frame.size.width / 2,
                               frame.MinY() + frame.size.height / 2};
        ak::test::Enter(*Window(), centre);
        ak::test::Click(*Window(), centre);
        return ak::test::PumpUntil(ak::test::IsMenuOpen);
    }
    bool Reported(int id, int code) const {
        return std::count(commands.begin(), commands.end(), WPARAM(id | (code << 16))) > 0;
    }

    DialogResourceRecord keys{40002, "Keys", 12, &BuildDialog, 300, 220, nullptr};
    DialogResourceRecord preferences{40002, "Preferences", 12,     &BuildPreferences,
                                     334,   463,           nullptr};
    std::unique_ptr<WISPAppController> controller;
    std::unique_ptr<WISPApplication> routing;
    HWND dialog = nullptr;
    std::vector<WPARAM> commands;
    bool ended = false;
};

// The list open over the modal dialog has the keyboard: the keys reach it,
// not the dialog (Escape closes the list, not the dialog; Return chooses, not
// OK), and the arrows start from the value shown.
TEST_F(DialogKeyboardTest, AnOpenListTakesEscapeTheArrowsAndReturn) {
    struct Case {
        const char* name;
        std::vector<unsigned> keys;
        int selection;
    };
    const Case cases[] = {
        {"Escape", {kEscape}, 1},
        {"Down, Return", {kDown, kReturn}, 2},
        {"Up, Return", {kUp, kReturn}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool closed = false;
        int selection = -1;
        const int result = Run([&] {
            ASSERT_TRUE(OpenList(kFirst));
            for (unsigned key : c.keys)
                ASSERT_TRUE(ak::test::OpenMenuKey(key));
            closed = ak::test::PumpUntil([] { return !ak::test::IsMenuOpen(); });
            if (closed) {
                EXPECT_TRUE(ak::test::WaitUntilNoMenu());
            }
            selection = int(Send(kFirst, CB_GETCURSEL));
        });
        EXPECT_TRUE(closed) << "the list stayed open";
        EXPECT_EQ(result, kStillOpen) << "the dialog took the list's keys";
        EXPECT_EQ(selection, c.selection);
        EXPECT_EQ(Reported(kFirst, CBN_SELCHANGE), c.selection != 1);
    }
}

// Tab and Shift+Tab go round the controls top to bottom, left to right,
// whatever order they were made in, and the focus is drawn where it went.
TEST_F(DialogKeyboardTest, TabAndShiftTabWalkTheControlsInReadingOrder) {
    struct Step {
        Stroke stroke;
        int focus;
    };
    const Step steps[] = {
        {{kTab}, kSecond}, {{kTab}, IDCANCEL}, {{kTab}, IDOK},
        {{kTab}, kFirst},  {kShiftTab, IDOK},  {kShiftTab, IDCANCEL},
    };
    const int result = Run([&] {
        SetFocus(GetDlgItem(dialog, kFirst));
        for (const Step& step : steps) {
            SCOPED_TRACE(step.focus);
            Type(step.stroke);
            EXPECT_EQ(GetFocus(), GetDlgItem(dialog, step.focus));
            EXPECT_TRUE(ak::test::FocusShownOn(*Control(step.focus))) << "the focus is not drawn";
        }
    });
    EXPECT_EQ(result, kStillOpen);
}

// Preferences, as the program has it: Tab from Driver Type goes row by row
// through the audio settings, the MIDI settings and the buttons, and round.
TEST_F(DialogKeyboardTest, TabGoesRoundPreferencesInReadingOrder) {
    const std::vector<int> order{40012, 40010, 40011, 40013, 40014, 40015, 40017,    40016, 40022,
                                 40018, 40020, 40019, 40021, 40024, IDOK,  IDCANCEL, 40009};
    std::vector<int> visited;
    Run(preferences, [&] {
        SetFocus(GetDlgItem(dialog, 40009));
        for (std::size_t i = 0; i < order.size(); ++i) {
            Type({kTab});
            for (int id : order)
                if (GetFocus() == GetDlgItem(dialog, id))
                    visited.push_back(id);
        }
    });
    EXPECT_EQ(visited, order);
}

// The first control in reading order has the keyboard as the dialog opens,
// and shows it: the program's Preferences (Driver Type) and a dialog made in
// another order.
TEST_F(DialogKeyboardTest, TheFirstControlHasTheFocusAsTheDialogOpens) {
    struct Case {
        DialogResourceRecord* record;
        int first;
    };
    for (const Case& c : {Case{&preferences, 40009}, Case{&keys, kFirst}}) {
        SCOPED_TRACE(c.record->title);
        HWND focus = nullptr;
        bool shown = false;
        Run(*c.record, [&] {
            focus = GetFocus();
            shown = ak::test::FocusShownOn(*Control(c.first));
        });
        EXPECT_EQ(focus, GetDlgItem(dialog, c.first));
        EXPECT_TRUE(shown) << "the focus is not drawn";
    }
}

// Alt+Down, on either Down key, opens the focused drop-down list, as on the
// desktop; the value stays until the user chooses.
TEST_F(DialogKeyboardTest, AltDownOpensTheFocusedList) {
    for (unsigned down : {kDown, kKeypadDown}) {
        SCOPED_TRACE(down);
        bool opened = false;
        int selection = -1;
        const int result = Run([&] {
            SetFocus(GetDlgItem(dialog, kSecond));
            Type({down, ak::test::Mod::Alt});
            opened = ak::test::PumpUntil(ak::test::IsMenuOpen);
            selection = int(Send(kSecond, CB_GETCURSEL));
        });
        EXPECT_TRUE(opened) << "no list opened";
        EXPECT_EQ(result, kStillOpen);
        EXPECT_EQ(selection, 1);
    }
}

// Up and Down on a focused, closed list step its value, as the desktop's
// lists do, each step reported and none past an end; the list stays closed
// and keeps the focus, drawn.
TEST_F(DialogKeyboardTest, UpAndDownStepTheValueOfAClosedList) {
    struct Case {
        const char* name;
        std::vector<unsigned> keys;
        int selection;
        long reports; // selection changes told to the dialog
    };
    const Case cases[] = {
        {"Down", {kDown}, 2, 1},
        {"Up", {kUp}, 0, 1},
        {"keypad Down", {kKeypadDown}, 2, 1},
        {"Down past the end", {kDown, kDown}, 2, 1},
        {"Up past the start, then Down", {kUp, kUp, kDown}, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int selection = -1;
        bool focusKept = false;
        bool focusShown = false;
        bool opened = true;
        const int result = Run([&] {
            SetFocus(GetDlgItem(dialog, kSecond));
            for (unsigned key : c.keys)
                Type({key});
            selection = int(Send(kSecond, CB_GETCURSEL));
            focusKept = GetFocus() == GetDlgItem(dialog, kSecond);
            focusShown = ak::test::FocusShownOn(*Control(kSecond));
            opened = ak::test::IsMenuOpen();
        });
        EXPECT_EQ(result, kStillOpen);
        EXPECT_EQ(selection, c.selection);
        EXPECT_EQ(
            std::count(commands.begin(), commands.end(), WPARAM(kSecond | (CBN_SELCHANGE << 16))),
            c.reports);
        EXPECT_TRUE(focusKept) << "the focus left the list";
        EXPECT_TRUE(focusShown) << "the focus is not drawn";
        EXPECT_FALSE(opened) << "the list opened";
    }
}

// Space acts on the focused control; Return presses a focused push button and
// otherwise means OK; Escape means Cancel.
TEST_F(DialogKeyboardTest, SpaceAndReturnActOnTheFocusedControl) {
    struct Case {
        const char* name;
        int focus;
        unsigned key;
        int result;
        bool listOpens;
    };
    const Case cases[] = {
        {"space on a list", kSecond, kSpace, kStillOpen, true},
        {"space on Cancel", IDCANCEL, kSpace, IDCANCEL, false},
        {"Return on Cancel", IDCANCEL, kReturn, IDCANCEL, false},
        {"Return on a list", kFirst, kReturn, IDOK, false},
        {"Escape on a list", kFirst, kEscape, IDCANCEL, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool opened = false;
        const int result = Run([&] {
            SetFocus(GetDlgItem(dialog, c.focus));
            Type({c.key});
            opened = c.listOpens && ak::test::PumpUntil(ak::test::IsMenuOpen);
        });
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(opened, c.listOpens);
    }
}

} // namespace
} // namespace winlayer::test
