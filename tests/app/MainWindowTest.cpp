// The main window in this process: its menu bar and place on the screen,
// the commands it passes on, the key filter, and the order of shutdown.
#include "app/ShellIds.h"
#include "app/WindowCentring.h"
#include "platform/ak/TextField.h"
#include "platform/ak/test/AkTest.h"
#include "render/view/ICanvasMac.h"
#include "tests/app/ShellFixture.h"
#include "tests/support/FakeDelegate.h"
#include "winlayer/InputRecords.h"
#include "winlayer/draw/Menus.h"
#include "winlayer/window/AppController.h"
#include "winlayer/window/WindowCalls.h"
#include "winlayer/window/WindowView.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace shell::test {
namespace {

using Strings = std::vector<std::string>;

using MainWindowTest = ShellTest;

// The buffer starts zeroed, so a failed GetMenuItemInfo yields "" rather than garbage.
std::string MenuTitle(HMENU menu, int position) {
    char text[64] = {};
    MENUITEMINFO info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_TYPE;
    info.dwTypeData = text;
    info.cch = sizeof text;
    GetMenuItemInfo(menu, UINT(position), TRUE, &info);
    return text;
}

// Item IDs in menu order, so the tests check order as well as membership.
std::vector<UINT> MenuIds(HMENU menu) {
    std::vector<UINT> ids;
    for (int i = 0; i < GetMenuItemCount(menu); ++i)
        ids.push_back(GetMenuItemID(menu, i));
    return ids;
}

// The bar must hold exactly three menus, each with its commands in this order.
TEST_F(MainWindowTest, OpensCentredWithFileDeviceAndHelpAboveTheEditor) {
    StartHost();
    const HWND window = Launch();
    ASSERT_NE(window, nullptr);
    HMENU bar = GetMenu(window);
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(GetMenuItemCount(bar), 3);
    EXPECT_EQ(MenuTitle(bar, 0), "File");
    EXPECT_EQ(MenuTitle(bar, 1), "Device");
    EXPECT_EQ(MenuTitle(bar, 2), "Help");
    EXPECT_EQ(MenuIds(GetSubMenu(bar, 0)), (std::vector<UINT>{kCmdPreferences, kCmdQuit}));
    EXPECT_EQ(MenuIds(GetSubMenu(bar, 1)),
              (std::vector<UINT>{kCmdUpdateFirmware, kCmdGlobalSettings, kCmdRebuildLibrary,
                                 kCmdRestoreBank, kCmdBackUpBank}));
    EXPECT_EQ(MenuIds(GetSubMenu(bar, 2)), (std::vector<UINT>{kCmdAbout, kCmdReadManual}));

    // The 800 x 500 editor is centred on the 1920 x 1200 screen, the bar above it.
    RECT client{}, frame{};
    // The frame grows taller than the client area once the menu bar is attached, so the placement
    // is checked only after that.
    ASSERT_TRUE(ak::test::PumpUntil([&] {
        GetClientRect(window, &client);
        GetWindowRect(window, &frame);
        return frame.bottom - frame.top > client.bottom;
    }));
    EXPECT_EQ(client.right, 800);
    EXPECT_EQ(client.bottom, 500);
    // The left edge is (1920 - 800) / 2 = 560. The frame's bottom lies 350 below the client's, so
    // the client's top sits at (1200 - 500) / 2 = 350, with the bar above it.
    EXPECT_EQ(frame.left, 560);
    EXPECT_EQ(frame.bottom - client.bottom, 350);
    EXPECT_EQ(GetParent(window), nullptr);
}

TEST(WindowCentring, TheEditorIsCentredAndTheBarLiesAboveIt) {
    struct Row {
        int editor[2], screen[2], client[2], frame[2];
        Placement want;
    };
    // Bar height is frame minus client height. In the first row, 525 - 500 = 25, so x = (1920 -
    // 800) / 2 = 560 and y = (1200 - 500) / 2 - 25 = 325. In the third row, the 300 x 300 client
    // still gets a 25-point bar, so y = (1200 - 600) / 2 - 25 = 275 and the height is 600 + 25 =
    // 625.
    const Row rows[] = {
        {{800, 500}, {1920, 1200}, {800, 500}, {800, 525}, {560, 325, 800, 525}},
        // Each half is truncated on its own.
        {{801, 501}, {1921, 1201}, {801, 501}, {801, 501}, {560, 350, 801, 501}},
        // A window still at its resource size takes the editor's size.
        {{960, 600}, {1920, 1200}, {300, 300}, {300, 325}, {480, 275, 960, 625}},
        // Larger than the screen: the top goes above it, as the formula says.
        {{1920, 1200}, {1280, 800}, {1920, 1200}, {1920, 1225}, {-320, -225, 1920, 1225}},
    };
    for (const Row& r : rows) {
        const Placement got = CentredPlacement(r.editor[0], r.editor[1], r.screen[0], r.screen[1],
                                               r.client[0], r.client[1], r.frame[0], r.frame[1]);
        EXPECT_EQ(got.x, r.want.x);
        EXPECT_EQ(got.y, r.want.y);
        EXPECT_EQ(got.width, r.want.width);
        EXPECT_EQ(got.height, r.want.height);
    }
}

TEST(WindowCentring, AWindowFittedToTheWorkAreaIsCentredInIt) {
    struct Row {
        int frame[2], area[4];
        Placement want;
    };
    // First row: the window is 1920 - 1886 = 34 points narrower than the area, so x = 17. Second
    // row: the result stays below the panel's 32-point top.
    const Row rows[] = {
        {{1886, 1200}, {0, 0, 1920, 1200}, {17, 0, 1886, 1200}},
        // A panel at the screen's top: the area starts below it.
        {{1280, 853}, {0, 32, 1280, 992}, {0, 102, 1280, 853}},
    };
    for (const Row& r : rows) {
        const Placement got =
            CentredInArea(r.frame[0], r.frame[1], r.area[0], r.area[1], r.area[2], r.area[3]);
        EXPECT_EQ(got.x, r.want.x);
        EXPECT_EQ(got.y, r.want.y);
        EXPECT_EQ(got.width, r.want.width);
        EXPECT_EQ(got.height, r.want.height);
    }
}

// Answers the message box that the command raises, once it shows.
void AnswerAlertWhenShown(int triesLeft = 200) {
    // Retries on later turns of the main loop, up to 200 more times, until an alert shows, then
    // presses its first button.
    ak::Application::RunOnMainLater([triesLeft] {
        if (ak::test::IsAlertShown())
            ak::test::AlertPressButton(0);
        else if (triesLeft > 0)
            AnswerAlertWhenShown(triesLeft - 1);
    });
}

TEST_F(MainWindowTest, CommandsReachTheEditorOrFallBackToMessageBoxes) {
    struct Row {
        INT_PTR command; // as the menu sends it through message 153
        bool handled;    // the editor's answer to About and Read Manual
        Strings heard;
        const char* box; // the fallback's stderr line, or null
    };
    // The About fallback line ends with the build's OMNAR_VERSION string.
    const std::string about = "alert: OmnarControl: OmnarControl " OMNAR_VERSION;
    const Row rows[] = {
        {kCmdAbout, true, {"about"}, nullptr},
        {kCmdAbout, false, {"about"}, about.c_str()},
        {kCmdReadManual, true, {"manual"}, nullptr},
        {kCmdReadManual, false, {"manual"}, "alert: OmnarControl: See the manual"},
        {kCmdUpdateFirmware, false, {"message 1"}, nullptr},
        {kCmdGlobalSettings, false, {"message 2"}, nullptr},
        {kCmdRebuildLibrary, false, {"message 3"}, nullptr},
        {40032, false, {}, nullptr},
        {kCmdRestoreBank, false, {"message 5"}, nullptr},
        {kCmdBackUpBank, false, {"message 6"}, nullptr},
        {kCmdEditorCommand7, false, {"message 7"}, nullptr},
        {kCmdEditorCommand8, false, {"message 8"}, nullptr},
        // The Debug menu's commands have no handler.
        {40025, false, {}, nullptr},
        // Only the low 16 bits name the command; none at all is no command.
        {INT_PTR(0x70000) | kCmdUpdateFirmware, false, {"message 1"}, nullptr},
        {0x70000, false, {}, nullptr},
    };
    StartHost();
    ASSERT_NE(Launch(), nullptr);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.command);
        // Both flags take the row's value, so the answer applies to whichever of About or Read
        // Manual the row sends.
        ShellProduct::handlesAbout = ShellProduct::handlesManual = row.handled;
        Log().clear();
        // The answerer is queued before the command runs, so a modal alert it raises is dismissed
        // from the loop.
        if (row.box)
            AnswerAlertWhenShown();
        ::testing::internal::CaptureStderr();
        // Every menu command row, handled or not, must answer 0.
        EXPECT_EQ(AppMessageHandler(AppMsg_MenuCommand, row.command, 0), 0);
        const std::string printed = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(Log(), row.heard);
        if (row.box)
            EXPECT_NE(printed.find(std::string(row.box) + "\n"), std::string::npos) << printed;
        else
            EXPECT_EQ(printed.find("alert: "), std::string::npos) << printed;
    }
    // No command in the table may close the main window.
    EXPECT_NE(MainWindow(), nullptr);
}

// A panel view that counts the key-downs handed to it.
class KeyCounter : public ak::View {
public:
    using ak::View::View;
    void KeyDown(const ak::Event&) override { ++keyDowns; }
    int keyDowns = 0;
};

TEST_F(MainWindowTest, KeyFilterHandsPlainReturnAndEscapeToThePanelOnly) {
    StartHost();
    const HWND window = Launch();
    ASSERT_NE(window, nullptr);
    ak::View* content = winlayer::FindView(window);
    auto panel = ak::MakeRef<KeyCounter>(ak::Rect{{0, 0}, {400, 300}});
    auto field =
        ak::MakeRef<ak::TextField>(ak::Rect{{0, 310}, {200, 24}}, ak::TextFieldKind::Editable);
    content->AddSubview(panel.Get());
    content->AddSubview(field.Get());
    const HWND panelHandle = winlayer::HandleOf(panel.Get());
    const HWND fieldHandle = winlayer::HandleOf(field.Get());

    // Modifier bits are ORed into the flags next to bit 1; the row names tell which each one is.
    constexpr int kShift = 4, kCommand = 8;
    struct Row {
        const char* what;
        HWND target;
        UINT message;
        WPARAM key;
        LPARAM flags;
        INT_PTR answer;
    };
    // An answer of 1 means the key was handed to the panel. Modifiers, key-ups, a text field
    // target, no focus and plain letters answer 0.
    const Row rows[] = {
        {"Return", panelHandle, WM_KEYDOWN, 13, 1, 1},
        {"Escape", panelHandle, WM_KEYDOWN, 27, 1, 1},
        {"Return without the virtual-key flag", panelHandle, WM_KEYDOWN, 13, 0, 1},
        {"Shift+Return", panelHandle, WM_KEYDOWN, 13, 1 | kShift, 0},
        {"Ctrl+Escape", panelHandle, WM_KEYDOWN, 27, 1 | kCommand, 0},
        {"Return released", panelHandle, WM_KEYUP, 13, 1, 0},
        {"Return in a text field", fieldHandle, WM_KEYDOWN, 13, 1, 0},
        {"Escape in a text field", fieldHandle, WM_KEYDOWN, 27, 1, 0},
        {"A", panelHandle, WM_KEYDOWN, 'A', 1, 0},
        {"Return with no focus", nullptr, WM_KEYDOWN, 13, 1, 0},
        {"keypad Enter", panelHandle, WM_KEYDOWN, 13, 1 | 0x1000000, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ak::Event event;
        event.type = row.message == WM_KEYDOWN ? ak::EventType::KeyDown : ak::EventType::KeyUp;
        MSG msg{};
        msg.hwnd = row.target;
        msg.message = row.message;
        msg.wParam = row.key;
        msg.lParam = row.flags;
        const int before = panel->keyDowns;
        // The message and the event travel as pointers cast to the handler's INT_PTR parameters.
        EXPECT_EQ(AppMessageHandler(AppMsg_KeyEvent, reinterpret_cast<INT_PTR>(&msg),
                                    reinterpret_cast<INT_PTR>(&event)),
                  row.answer);
        // The panel must count exactly one key-down when the filter answers 1 for it, and none
        // otherwise, so the answer and the delivery agree.
        EXPECT_EQ(panel->keyDowns - before, row.target == panelHandle ? int(row.answer) : 0);
    }
}

// A name field of the panel: a click opens its entry on the name; what the
// entry hands back is recorded.
class NameField : public vx::ui::IControl {
public:
    NameField(const vx::ui::IRECT& bounds, std::vector<std::string>& finished)
        : IControl(bounds), finished(finished) {}
    void Draw(vx::ui::ICanvas&) override {}
    void OnMouseDown(float, float, const vx::ui::IMouseMod&) override {
        // Opens the entry over the control's rectangle, starting with the text "Name".
        GetUI()->BeginTextEntry(this, vx::ui::IText(), GetRECT(), "Name", -1);
    }
    // Only the entry's finish reaches this, so a cancelled edit records nothing.
    void OnTextEntryFinished(const char* text, int) override { finished.emplace_back(text); }
    std::vector<std::string>& finished;
};

// The panel's text entry in the main window, keys typed as the keyboard types
// them: through the application's key routing and the shell's key filter to
// the panel's view and its key translation. Keypad Enter ends the edit as
// Return does, and the panel keeps the keyboard for what follows.
TEST_F(MainWindowTest, ThePanelsTextEntryTakesReturnKeypadEnterAndEscape) {
    using namespace ak::test::keys;
    struct Row {
        const char* what;
        std::vector<unsigned> keys; // after the click on the name and End
        Strings finished;
    };
    const Row rows[] = {
        {"Return", {'a', kReturn}, {"Namea"}},
        {"keypad Enter", {'a', kKeypadEnter}, {"Namea"}},
        {"Escape", {'a', kEscape}, {}},
    };
    StartHost();
    const HWND window = Launch();
    ASSERT_NE(window, nullptr);
    // The routing object lives for the whole test and sends the application's key events through
    // AppMessageHandler, so typed keys pass the shell's key filter.
    WISPAppController controller(&AppMessageHandler);
    WISPApplication routing(*app, controller);
    ak::Window* shown = winlayer::FindWindow(window);

    Strings finished, panelKeys;
    vx::test::FakeDelegate delegate;
    delegate.SetMakeGraphicsFunc(
        [&delegate] { return std::make_unique<vx::ui::ICanvasMac>(delegate, 400, 100, 60, 1.f); });
    delegate.layout = [&](vx::ui::ICanvas* canvas) {
        // The text entry control is added before the name field, so BeginTextEntry has an entry to
        // open.
        canvas->AddTextEntryControl();
        canvas->AddControl(new NameField({20, 20, 220, 40}, finished));
        // The handler records only key-downs and answers true for every key.
        canvas->SetKeyHandlerFunc([&](const vx::IKeyPress& key, bool up) {
            if (!up)
                panelKeys.emplace_back(key.utf8);
            return true;
        });
    };
    delegate.OpenEditor(winlayer::FindView(window));
    auto* canvas = static_cast<vx::ui::ICanvasMac*>(delegate.GetGraphics());
    ASSERT_NE(canvas, nullptr);
    vx::ui::ICanvasView* view = canvas->View();
    ASSERT_TRUE(ak::test::WaitUntilSettled(*shown));
    // (100, 30) lies inside the name field's {20, 20, 220, 40}. A null target converts it to
    // window coordinates.
    const ak::Point name = view->ConvertPointToView({100, 30}, nullptr);

    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        finished.clear();
        panelKeys.clear();
        // The pointer enters the view before it clicks, as a real mouse would.
        ak::test::Enter(*shown, name);
        ak::test::Click(*shown, name);
        // Waits until the click has opened the entry before any key is typed.
        ASSERT_TRUE(ak::test::PumpUntil([&] { return canvas->GetControlInTextEntry(); }));
        shown->MakeFirstResponder(view);
        // End moves the caret past "Name", so 'a' appends and Return or keypad Enter finishes with
        // "Namea". Escape finishes nothing.
        std::vector<unsigned> keys{kEnd};
        keys.insert(keys.end(), row.keys.begin(), row.keys.end());
        for (unsigned keysym : keys) {
            const unsigned keycode = ak::test::KeycodeOf(keysym);
            ak::test::Key(*shown, keycode, keysym, true);
            ak::test::Key(*shown, keycode, keysym, false);
            // Each key is fully served before the next, so the keys arrive in order.
            ASSERT_TRUE(ak::test::WaitUntilServed());
        }
        EXPECT_EQ(finished, row.finished);
        EXPECT_EQ(canvas->GetControlInTextEntry(), nullptr) << "the entry stayed open";
        EXPECT_EQ(shown->FirstResponder(), view) << "the panel lost the keyboard";
        // The next key reaches the panel.
        const unsigned z = ak::test::KeycodeOf('z');
        ak::test::Key(*shown, z, 'z', true);
        ak::test::Key(*shown, z, 'z', false);
        ASSERT_TRUE(ak::test::WaitUntilServed());
        // The last key the panel heard must be 'z'. An empty list compares as "" and fails.
        EXPECT_EQ(panelKeys.empty() ? "" : panelKeys.back(), "z");
        // A row that left the entry open is cancelled here, so the next row starts from a closed
        // entry.
        if (canvas->GetControlInTextEntry())
            canvas->GetTextEntryControl()->CancelEdit();
    }
    // The editor closes before the fixture tears the host down.
    delegate.CloseEditor();
}

TEST_F(MainWindowTest, ShutdownClosesTheEditorThenTheHostThenQuitsOnce) {
    struct Way {
        const char* name;
        std::function<void(HWND)> close;
    };
    const Way ways[] = {
        {"Quit", [](HWND) { AppMessageHandler(AppMsg_MenuCommand, kCmdQuit, 0); }},
        {"close box", [](HWND window) { ak::test::CloseBox(*winlayer::FindWindow(window)); }},
        {"destroy message", [](HWND) { AppMessageHandler(AppMsg_Destroy, 0, 0); }},
    };
    // The settings give MIDI an output device, so shutdown has an output to send on and then
    // close.
    WriteSettings("[midi]\noutdev=virtual output\n");
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        // Every way starts its own host and window, since the last way left none.
        StartHost();
        const HWND window = Launch();
        ASSERT_NE(window, nullptr);
        Log().clear();
        mMidi->calls.clear();
        way.close(window);
        // Waits until the main window is gone, then until all queued work is served, before
        // checking the log.
        ASSERT_TRUE(ak::test::PumpUntil([] { return MainWindow() == nullptr; }));
        ASSERT_TRUE(ak::test::WaitUntilServed());
        AppMessageHandler(AppMsg_Destroy, 0, 0); // the application's own end finds no window
        // The editor closes and tells the device first, the product is deleted next, and "quit"
        // appears exactly once.
        EXPECT_EQ(Log(), (Strings{"editor closed, told the device", "product deleted", "quit"}));
        const auto& calls = mMidi->calls;
        const auto sent = std::find(calls.begin(), calls.end(), "out send");
        const auto closed = std::find(calls.begin(), calls.end(), "out close");
        // A message goes out before the MIDI output closes.
        EXPECT_TRUE(sent != calls.end() && closed != calls.end() && sent < closed);
        // No host and no live window remain after any of the three ways.
        EXPECT_EQ(host::StandaloneHost::Current(), nullptr);
        EXPECT_FALSE(IsWindow(window));
    }
}

} // namespace
} // namespace shell::test
