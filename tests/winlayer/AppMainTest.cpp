// The application's whole life through WISP_ApplicationMain, with a
// recording shell: a window at launch, a modal dialog from a posted command
// answered with Return, and the main window's close request. One run per
// process: a terminated application stays terminated.
#include "platform/ak/Button.h"
#include "platform/ak/test/AkTest.h"
#include "winlayer/InputRecords.h"
#include "winlayer/window/WindowCalls.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

// Command id that the shell posts to the main window at launch. MainProc answers it by opening the
// preferences dialog.
constexpr int kPreferences = 40006;
// Each message number the shell hears and each line MainProc adds, in the order they happen. The
// second test compares the whole list.
std::vector<std::string> g_heard;
HWND g_main = nullptr;
int g_queries = 0;

// Hands the work to RunOnMainLater so that it runs from the main loop rather than inside the
// handler that asks for it.
void Later(std::function<void()> work) {
    ak::Application::RunOnMainLater(std::move(work));
}

// Builds the preferences dialog: one push button tagged IDOK and made the window's default button,
// so Return in that window answers IDOK.
void AddOkButton(HWND view, int) {
    auto button = ak::MakeRef<ak::Button>(ak::Rect{{10, 10}, {80, 24}}, ak::ButtonKind::Push);
    button->SetTag(IDOK);
    winlayer::FindView(view)->AddSubview(button.Get());
    winlayer::FindView(view)->GetWindow()->SetDefaultButton(button.Get());
}

DialogResourceRecord g_prefs{40002, "Preferences", 12, &AddOkButton, 334, 200, nullptr};
// The last field links the main record to g_prefs. MainProc hands WISP_DialogBox this record
// together with id 40002, which is g_prefs's first field.
DialogResourceRecord g_mainRecord{40001, "OmnarControl", 28, nullptr, 300, 300, &g_prefs};

INT_PTR PreferencesProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) {
        // The keys must wait until the window is shown and the modal loop runs. Return goes to the
        // default button from AddOkButton, which sends WM_COMMAND with IDOK back here.
        Later([dialog] {
            ak::Window* window = winlayer::FindWindow(dialog);
            ak::test::WaitUntilShown(*window);
            const unsigned keycode = ak::test::KeycodeOf(ak::test::keys::kReturn);
            ak::test::Key(*window, keycode, ak::test::keys::kReturn, true);
            ak::test::Key(*window, keycode, ak::test::keys::kReturn, false);
        });
        return 1;
    }
    if (message == WM_COMMAND && (wParam == IDOK || wParam == IDCANCEL))
        EndDialog(dialog, INT_PTR(wParam));
    return 0;
}

INT_PTR MainProc(HWND window, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_COMMAND:
        if (wParam == kPreferences) {
            const int answer = WISP_DialogBox(&g_mainRecord, 40002, window, &PreferencesProc, 0);
            g_heard.push_back("preferences " + std::to_string(answer));
            // The window manager's close request (no window manager runs here).
            Later([window] { ak::test::CloseBox(*winlayer::FindWindow(window)); });
        }
        return 0;
    case WM_CLOSE:
        // DestroyWindow leads to WM_DESTROY below, which posts the quit that starts termination.
        DestroyWindow(window);
        return 1;
    case WM_DESTROY:
        g_heard.push_back("main destroyed");
        g_main = nullptr;
        WISP_PostQuitMessage(window);
        return 0;
    default:
        return 0;
    }
}

INT_PTR Shell(int message, INT_PTR, INT_PTR) {
    // These two are left out of the record, so the list holds only the messages the second test
    // expects, in a fixed order.
    if (message == AppMsg_KeyEvent || message == AppMsg_Activate)
        return 0;
    g_heard.push_back(std::to_string(message));
    switch (message) {
    case AppMsg_Launched:
        g_main = WISP_CreateDialog(&g_mainRecord, 40001, nullptr, &MainProc, 0);
        ShowWindow(g_main, SW_SHOW);
        // Posted rather than sent, so MainProc opens the modal dialog from the event loop after
        // launch has returned.
        PostMessage(g_main, WM_COMMAND, kPreferences, 0);
        return 0;
    case AppMsg_QueryTerminate:
        // The first request is put off; the shell asks again itself.
        if (++g_queries == 1) {
            // Posting quit again makes the application ask a second time, and the second answer of
            // 0 lets termination go on.
            Later([] { WISP_PostQuitMessage(nullptr); });
            return 1;
        }
        return 0;
    default:
        return 0;
    }
}

// Ends a hung run with a message rather than waiting for the test's timeout.
class Watchdog {
public:
    // Polls every 100 ms, so seconds * 10 rounds cover the limit. Once the destructor sets done_,
    // the join waits at most one sleep.
    explicit Watchdog(int seconds)
        : thread_([this, seconds] {
              for (int i = 0; i < seconds * 10 && !done_; ++i)
                  std::this_thread::sleep_for(std::chrono::milliseconds(100));
              if (!done_) {
                  std::fprintf(stderr, "the application did not terminate\n");
                  // _Exit ends the process without running destructors or atexit handlers, so a
                  // stuck main loop cannot hold it open.
                  std::_Exit(2);
              }
          }) {}
    ~Watchdog() {
        done_ = true;
        thread_.join();
    }

private:
    // Declared before thread_, so it is initialized before the thread's first read. It is atomic
    // because the watchdog thread and the test thread share it.
    std::atomic<bool> done_{false};
    std::thread thread_;
};

TEST(AppMainTest, WithoutADisplayItAnswersOneBeforeLoading) {
    if (std::getenv("DISPLAY"))
        GTEST_SKIP() << "run without a display by its own test entry";
    g_heard.clear();
    // With no display, the application answers 1 before the shell hears any message.
    EXPECT_EQ(WISP_ApplicationMain(0, nullptr, &Shell), 1);
    EXPECT_TRUE(g_heard.empty());
}

TEST(AppMainTest, RunsTheShellFromLoadingToTermination) {
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "needs a display";
    Watchdog watchdog(30);
    g_heard.clear();
    // The run returns 0 only after termination. The shell's numbers, MainProc's two lines and the
    // shell's later numbers must interleave in exactly this order.
    EXPECT_EQ(WISP_ApplicationMain(0, nullptr, &Shell), 0);
    EXPECT_EQ(g_heard, (std::vector<std::string>{"1", "2", "preferences 1", "main destroyed", "4",
                                                 "4", "3"}));
    EXPECT_EQ(g_main, nullptr);
}

} // namespace
