// The real program under Xvfb, driven from outside as a user would, on the
// end-to-end tests' harness: its menus, its Preferences dialog and its boxes.
#include "tests/e2e/ProgramSession.h"
#include "tests/support/ImmutableFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace shell::test {
namespace {

using namespace std::chrono_literals;

class ProgramTest : public e2e::ProgramTest {
protected:
    // The main window's frame once its menu bar stands above the 600-pixel panel.
    e2e::Frame WaitForMenuBar() {
        e2e::Frame frame;
        EXPECT_TRUE(e2e::WaitUntil(
            [&] {
                frame = FrameOf(mWindow).value_or(e2e::Frame{});
                return frame.height > 600;
            },
            e2e::kStepWait))
            << "no menu bar above the panel";
        return frame;
    }

    // Clicks what opens a pop-up (a menu title, a list's button) in the window
    // and waits for the pop-up to show; nothing when none did.
    std::optional<unsigned long> OpenPopup(unsigned long window, int x, int y) {
        const std::vector<unsigned long> before = ShownWindows();
        Click(window, x, y);
        std::optional<unsigned long> popup;
        EXPECT_TRUE(e2e::WaitUntil(
            [&] {
                for (const unsigned long shown : ShownWindows())
                    if (std::find(before.begin(), before.end(), shown) == before.end())
                        popup = shown;
                return popup.has_value();
            },
            e2e::kStepWait))
            << "no pop-up opened";
        return popup;
    }

    // Clicks the entry at a screen point and waits for the pop-up to go.
    void ClickPopupEntry(unsigned long popup, int entryX, int entryY) {
        ClickOnScreen(entryX, entryY);
        EXPECT_TRUE(e2e::WaitUntil(
            [&] {
                const auto shown = ShownWindows();
                return std::find(shown.begin(), shown.end(), popup) == shown.end();
            },
            e2e::kStepWait))
            << "the pop-up did not close";
    }

    // Opens the pop-up, waits for it to draw and take input, and chooses the
    // entry at a screen point.
    void ChooseFromPopup(unsigned long window, int x, int y, int entryX, int entryY) {
        const std::optional<unsigned long> popup = OpenPopup(window, x, y);
        ASSERT_TRUE(popup);
        ASSERT_TRUE(HoverPopupEntry(*popup, entryX, entryY))
            << "the pop-up did not highlight the entry under the pointer";
        ClickPopupEntry(*popup, entryX, entryY);
    }

    // Opens File > Preferences... with the mouse: the menu title, then its first item.
    std::optional<unsigned long> OpenPreferencesByMouse(const e2e::Frame& frame) {
        ChooseFromPopup(mWindow, 20, 12, frame.x + 40, frame.y + 40);
        return WaitForWindow("Preferences", e2e::kStepWait);
    }
};

TEST_F(ProgramTest, PreferencesOverJackAndQuit) {
    // The harness's server is up and settings.ini names its driver.
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    // The 960 x 600 panel is centred on the 1920 x 1200 screen, the bar above it.
    const e2e::Frame frame = WaitForMenuBar();
    ASSERT_TRUE(WaitUntilSteady(mWindow, e2e::kStepWait)) << "the panel kept changing";
    Shot("main-window");
    EXPECT_EQ(frame.x, 480);
    EXPECT_EQ(frame.width, 960);
    EXPECT_EQ(frame.y + frame.height, 900);

    auto prefs = OpenPreferencesByMouse(frame);
    ASSERT_TRUE(prefs) << "File > Preferences... opened no dialog";
    Shot(*prefs, "preferences-jack");
    // Buffer Size: the server's period, its one entry (the stream runs at it
    // whatever is asked). With no window manager the dialog stands at the
    // screen's origin, and each list opens below its button, 24 pixels an entry.
    const std::optional<unsigned long> buffers = OpenPopup(*prefs, 252, 62);
    ASSERT_TRUE(buffers);
    ASSERT_TRUE(WaitUntilSteady(*buffers, e2e::kStepWait)) << "the pop-up kept changing";
    Shot(*buffers, "preferences-buffer-list");
    const auto listed = FrameOf(*buffers);
    ASSERT_TRUE(listed);
    EXPECT_LT(listed->height, 2 * 24) << "more sizes than the server's period are offered";
    ClickPopupEntry(*buffers, 240, 86);
    Click(*prefs, 202, 438); // OK
    EXPECT_TRUE(e2e::WaitUntil([&] { return !IsShown("Preferences"); }, e2e::kStepWait))
        << "OK did not end it";
    const std::string buffer = "buffer=" + std::to_string(mServerPeriod) + "\n";
    EXPECT_TRUE(e2e::WaitUntil([&] { return SettingsText().find(buffer) != std::string::npos; },
                               e2e::kStepWait))
        << SettingsText();
    const std::string settings = SettingsText();
    EXPECT_NE(settings.find("outdev=system"), std::string::npos) << settings;

    // Ctrl+, opens it again; a changed MIDI input channel is cancelled.
    Keys("ctrl+comma");
    prefs = WaitForWindow("Preferences", e2e::kStepWait);
    ASSERT_TRUE(prefs) << "Ctrl+, opened no dialog";
    ChooseFromPopup(*prefs, 225, 339, 225, 363 + 24); // Input Channel "1"
    Shot(*prefs, "preferences-channel-changed");
    Click(*prefs, 286, 438); // Cancel
    EXPECT_TRUE(e2e::WaitUntil([&] { return !IsShown("Preferences"); }, e2e::kStepWait));
    EXPECT_EQ(SettingsText(), settings);

    Keys("ctrl+q");
    const auto status = WaitForExit(e2e::kExitWait);
    ASSERT_TRUE(status.has_value()) << "Ctrl+Q did not end the program";
    EXPECT_EQ(*status, 0);
    EXPECT_NE(SettingsText().find("[GUI]"), std::string::npos) << SettingsText();
    EXPECT_NE(SettingsText().find("scale="), std::string::npos) << SettingsText();
    EXPECT_NE(SettingsText().find(buffer), std::string::npos) << SettingsText();
    EXPECT_EQ(ProgramStderr().find("CRITICAL"), std::string::npos) << ProgramStderr();
}

// The start's box stands over the main window, never alone on the screen.
TEST_F(ProgramTest, ADriverOutsideTheListShowsTheErrorOverTheMainWindow) {
    std::ofstream(SettingsPath()) << "[audio]\ndriver=7\n";
    ASSERT_NO_FATAL_FAILURE(Launch());
    const std::string line = "alert: Error: Please check your soundcard settings in Preferences";
    ASSERT_TRUE(e2e::WaitUntil([&] { return ProgramStderr().find(line) != std::string::npos; },
                               e2e::kStepWait))
        << ProgramStderr();
    const auto main = WaitForWindow("OmnarControl", 0s);
    ASSERT_TRUE(main) << "the box came before the main window";
    mWindow = *main;
    // The box has no title; it is the other window shown.
    std::vector<unsigned long> boxes;
    ASSERT_TRUE(e2e::WaitUntil(
        [&] {
            boxes = ShownWindows();
            std::erase(boxes, mWindow);
            return !boxes.empty();
        },
        e2e::kStepWait))
        << "the box did not show";
    Shot(boxes.back(), "error-box");
    Keys(boxes.back(), "Return");
    EXPECT_TRUE(e2e::WaitUntil(
        [&] {
            const auto shown = ShownWindows();
            return std::find(shown.begin(), shown.end(), boxes.back()) == shown.end();
        },
        e2e::kStepWait))
        << "the box did not close";
    EXPECT_EQ(e2e::Count(ProgramStderr(), line), 1) << "said more than once";
    const e2e::Frame frame = WaitForMenuBar();
    ChooseFromPopup(mWindow, 20, 12, frame.x + 40, frame.y + 66); // File > Quit
    const auto status = WaitForExit(e2e::kExitWait);
    ASSERT_TRUE(status.has_value()) << "File > Quit did not end the program";
    EXPECT_EQ(*status, 0);
}

TEST_F(ProgramTest, WithoutADisplayItSaysSoAndEndsWithOne) {
    const std::string display = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
    unsetenv("DISPLAY");
    Launch();
    setenv("DISPLAY", display.c_str(), 1);
    ASSERT_TRUE(mProgram);
    const auto status = WaitForExit(e2e::kExitWait);
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, 1);
    const std::string printed = ProgramStderr();
    EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << printed;
}

// A settings.ini that reads but cannot be written (immutable, which binds
// root too) is used as it stands: the audio opens on its driver, the main
// window comes first and one box over it says why changes cannot be saved;
// Preferences confirmed afterwards bring no second box.
TEST_F(ProgramTest, ASettingsFileThatCannotBeWrittenIsUsedAndSaidOnceOverTheWindow) {
    const std::string before = SettingsText();
    const omnar::test::ImmutableFile locked(SettingsPath());
    if (!locked.Held())
        GTEST_SKIP() << "no immutable files here (root on a file system that keeps the flag)";
    ASSERT_NO_FATAL_FAILURE(Launch());
    const auto main = WaitForWindow("OmnarControl", e2e::kStepWait);
    ASSERT_TRUE(main) << "no main window first: " << ProgramStderr();
    mWindow = *main;
    const std::string line =
        "alert: Error: " + SettingsPath() + " cannot be written (Operation not permitted)";
    ASSERT_TRUE(e2e::WaitUntil([&] { return ProgramStderr().find(line) != std::string::npos; },
                               e2e::kStepWait))
        << ProgramStderr();
    std::vector<unsigned long> boxes;
    ASSERT_TRUE(e2e::WaitUntil(
        [&] {
            boxes = ShownWindows();
            boxes.erase(std::remove(boxes.begin(), boxes.end(), mWindow), boxes.end());
            return !boxes.empty();
        },
        e2e::kStepWait))
        << "the box did not show";
    EXPECT_TRUE(IsShown("OmnarControl")) << "the main window stands under the box";
    Shot(boxes.back(), "settings-box");
    Keys(boxes.back(), "Return");
    ASSERT_TRUE(e2e::WaitUntil(
        [&] {
            const auto shown = ShownWindows();
            return std::find(shown.begin(), shown.end(), boxes.back()) == shown.end();
        },
        e2e::kStepWait))
        << "Return did not answer the box";

    const e2e::Frame frame = WaitForMenuBar();
    auto prefs = OpenPreferencesByMouse(frame);
    ASSERT_TRUE(prefs) << "File > Preferences... opened no dialog";
    Click(*prefs, 202, 438); // OK
    EXPECT_TRUE(e2e::WaitUntil([&] { return !IsShown("Preferences"); }, e2e::kStepWait));
    // Opening it again proves the OK's save is over: a box would hold the menu.
    Keys("ctrl+comma");
    prefs = WaitForWindow("Preferences", e2e::kStepWait);
    ASSERT_TRUE(prefs) << "Ctrl+, opened no dialog: " << ProgramStderr();
    EXPECT_EQ(e2e::Count(ProgramStderr(), "alert: "), 1) << ProgramStderr();
    Click(*prefs, 286, 438); // Cancel
    EXPECT_TRUE(e2e::WaitUntil([&] { return !IsShown("Preferences"); }, e2e::kStepWait));
    Keys("ctrl+q");
    EXPECT_EQ(WaitForExit(e2e::kExitWait), 0);
    EXPECT_EQ(SettingsText(), before);
}

} // namespace
} // namespace shell::test
