#include "platform/ak/test/AkTest.h"
#include "tests/support/TempUserHomes.h"
#include "tests/winlayer/support/AppMenuList.h"
#include "tests/winlayer/support/WindowProbe.h"
#include "winlayer/dialogs/CommonDialogs.h"
#include "winlayer/draw/Menus.h"
#include "winlayer/window/TopLevel.h"
#include "winlayer/window/WindowView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

namespace winlayer::test {
namespace {

// The file chooser keeps the user's recent files and bookmarks.
const auto* const kHomes = ::testing::AddGlobalTestEnvironment(new omnar::test::TempUserHomes);

using QuitTest = WindowTest;

// The window manager's close request (the close box, a taskbar's close, the
// session's end) reaches the window's procedure while a menu of its bar is
// open, a box or a file chooser runs, or a modal dialog stands: the open menu
// closes; nothing is dropped.
TEST_F(QuitTest, ACloseRequestReachesTheWindowOverAMenuABoxAChooserAndADialog) {
    DialogResourceRecord resource{1, "Probe", 28, nullptr, 400, 300, nullptr};
    probe.answers[WM_INITDIALOG] = 0;
    const HWND top = CreateModelessWindow(&resource, nullptr, &WindowProbe::DialogProc, 0, 0);
    probe.names[top] = "top";
    HMENU menu = CreatePopupMenu();
    WISP_GenerateMenuFromList(menu, kAppMenuList, kAppMenuListSize);
    ASSERT_EQ(SetMenu(top, menu), TRUE);
    ShowWindow(top, SW_SHOW);
    ak::Window& window = *FindWindow(top);
    ASSERT_TRUE(ak::test::WaitUntilShown(window));
    ASSERT_TRUE(ak::test::WaitUntilSettled(window));
    const std::string closeLine = "top " + std::to_string(WM_CLOSE) + " 0";
    const auto heard = [&] {
        return ak::test::PumpUntil(
            [&] { return std::count(probe.log.begin(), probe.log.end(), closeLine) > 0; });
    };
    // Asks for the close once the state stands, notes whether the window
    // heard it while the state held, then ends the state.
    bool heardInside = false;
    const auto closeWhen = [&](std::function<bool()> stands, std::function<void()> end) {
        ak::Application::RunOnMainLater([&, stands, end] {
            if (ak::test::PumpUntil(stands)) {
                probe.Take();
                ak::test::CloseBox(window);
                heardInside = heard();
            }
            end();
        });
    };
    DialogResourceRecord modal{40002, "Modal", 12, nullptr, 200, 120, nullptr};

    struct State {
        const char* name;
        std::function<void()> enter; // returns once the state has ended
    };
    const State states[] = {
        {"a menu of the bar open",
         [&] {
             const unsigned f = ak::test::KeycodeOf(0x66);
             ak::test::Key(window, f, 0x66, true, ak::test::Mod::Alt);
             ak::test::Key(window, f, 0x66, false, ak::test::Mod::Alt);
             ASSERT_TRUE(ak::test::PumpUntil(ak::test::IsMenuOpen));
             probe.Take();
             ak::test::CloseBox(window);
             heardInside = heard();
             EXPECT_TRUE(ak::test::WaitUntilNoMenu()) << "the menu stayed open";
         }},
        {"a box",
         [&] {
             closeWhen(ak::test::IsAlertShown, [] { ak::test::AlertPressButton(0); });
             MessageBox(top, "text", "Box", 0);
         }},
        {"a file chooser",
         [&] {
             closeWhen(ak::test::IsFilePanelShown, [] { ak::test::FilePanelCancel(); });
             char folder[4096] = {};
             BrowseForDirectory("Folder", "/tmp", folder, int(sizeof folder));
         }},
        {"a modal dialog",
         [&] {
             HWND dialog = nullptr;
             probe.hook = [&](HWND window, UINT message, WPARAM, LPARAM) -> LRESULT {
                 if (message == WM_INITDIALOG && window != top)
                     dialog = window;
                 return 0;
             };
             closeWhen([&] { return dialog && IsWindowVisible(dialog); },
                       [&] {
                           if (dialog)
                               EndDialog(dialog, IDCANCEL);
                       });
             WISP_DialogBox(&modal, 40002, top, &WindowProbe::DialogProc, 0);
             probe.hook = nullptr;
         }},
    };
    for (const State& state : states) {
        SCOPED_TRACE(state.name);
        heardInside = false;
        probe.Take();
        state.enter();
        EXPECT_TRUE(heardInside) << "the close request was dropped";
    }
    DestroyWindow(top);
    DestroyMenu(menu);
}

// After the quit request windows no longer become key or tell of activation.
TEST_F(QuitTest, QuittingEndsTheLoopsAndKeyChanges) {
    DialogResourceRecord resource{1, "Probe", 28, nullptr, 200, 200, nullptr};
    const HWND top = CreateModelessWindow(&resource, nullptr, &WindowProbe::DialogProc, 0, 0);
    probe.Take();
    probe.quiet.clear();
    EXPECT_FALSE(IsQuitting());
    WISP_PostQuitMessage(top);
    EXPECT_TRUE(IsQuitting());
    EXPECT_TRUE(ak::Application::Shared()->IsTerminating());
    ShowWindow(top, SW_SHOW);
    EXPECT_FALSE(FindWindow(top)->IsKeyWindow());
    for (const std::string& line : probe.Take())
        EXPECT_EQ(line.rfind("? 6 ", 0), std::string::npos) << line; // no WM_ACTIVATE
    DestroyWindow(top);
}

} // namespace
} // namespace winlayer::test
