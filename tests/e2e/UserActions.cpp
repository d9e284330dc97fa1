#include "tests/e2e/UserActions.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace e2e {

namespace {

const std::string kAlertPrefix = "alert: ";

// Keys to whatever holds the keyboard now (an open menu grabs it).
void KeysToFocus(const std::string& keys) {
    const auto run = RunTool({"xdotool", "key", "--clearmodifiers", keys}, kToolWait);
    EXPECT_EQ(run.status, 0) << "xdotool key " << keys << ": " << run.out;
}

} // namespace

std::optional<unsigned long> UserTest::OpenBarMenu(const std::string& menu) {
    const auto earlier = ShownWindows();
    Keys("alt+" + menu);
    auto popup = WaitForNewWindow(earlier, 5s);
    if (!popup) {
        // A busy program may have taken the chord before its bar was ready.
        Keys("alt+" + menu);
        popup = WaitForNewWindow(earlier, kStepWait);
    }
    EXPECT_TRUE(popup) << "alt+" << menu << " opened no menu";
    // Drawn, so it holds the keyboard: it takes the grab before it maps.
    if (popup && !WaitUntilSteady(*popup, kStepWait)) {
        ADD_FAILURE() << "the menu did not settle";
        return std::nullopt;
    }
    return popup;
}

void UserTest::MenuCommand(const std::string& menu, const std::string& item) {
    const auto popup = OpenBarMenu(menu);
    ASSERT_TRUE(popup);
    KeysToFocus(item);
    EXPECT_TRUE(WaitUntil(
        [&] {
            const auto shown = ShownWindows();
            return std::find(shown.begin(), shown.end(), *popup) == shown.end();
        },
        kStepWait))
        << "the menu stayed open after " << item;
}

void UserTest::KeysToHolder(const std::string& keys) {
    KeysToFocus(keys);
}

void UserTest::PressUpdateFirmware() {
    const auto before = Grab(kWholePanel);
    ASSERT_TRUE(before) << "the panel could not be read";
    ASSERT_NO_FATAL_FAILURE(MenuCommand("d", "u"));
    // The page's background covers the whole panel: most of it changes,
    // which no box's remains and no repaint of the panel itself could do.
    std::optional<PanelPixels> last;
    ASSERT_TRUE(WaitUntil(
        [&] {
            auto now = Grab(kWholePanel);
            const bool drawn = now && now->DifferenceFrom(*before) > 0.5 && last &&
                               now->DifferenceFrom(*last) == 0.0;
            last = std::move(now);
            return drawn;
        },
        kStepWait))
        << "the firmware page did not show";
    ClickPanel(kUpdateFirmware);
}

void UserTest::ClickPanel(int x, int y) {
    const auto frame = FrameOf(mWindow);
    ASSERT_TRUE(frame) << "no main window";
    // The panel fills the window's width and ends at its bottom; the menu bar is above it.
    const double scale = frame->width / kPanelWidth;
    const double top = frame->height - scale * kPanelHeight;
    Click(mWindow, int(std::lround(x * scale)), int(std::lround(top + y * scale)));
}

::testing::AssertionResult UserTest::ChooseSlot7UserResponse() {
    // The pedal's preset may hold either response, and the editor may still
    // apply it, MODE included, after a click. Each click's ParamChange says
    // where MODE went: one that went to the factory response is clicked
    // again, and one that went to the user response was made on a panel
    // showing IMPORT disabled, so that panel is IMPORT's disabled look. It
    // stays only once the panel has settled with IMPORT enabled.
    const auto importLook = [&] {
        SettledPanel();
        return Grab(kSlot7ImportButton);
    };
    if (!WaitForPresetShown(0, kStepWait))
        return ::testing::AssertionFailure() << "the panel never showed the pedal's preset";
    bool everEnabled = false;
    for (int click = 0; click < 4; ++click) {
        const auto before = importLook();
        if (!before)
            return ::testing::AssertionFailure() << "no picture of slot 7's IMPORT";
        const auto switchBefore = Grab(kSlot7ModeSwitch);
        const std::size_t mark = Trace().size();
        ClickPanel(kSlot7Mode);
        bool toUser = false;
        if (!WaitUntil(
                [&] {
                    const std::string sent = TraceSince(mark);
                    toUser = Count(sent, "ParamChange id 2C value 1\n") > 0;
                    return toUser || Count(sent, "ParamChange id 2C value 0\n") > 0;
                },
                kStepWait)) {
            // Whether the switch moved tells a click the program took but
            // did not send from one that never reached the switch.
            const auto switchNow = Grab(kSlot7ModeSwitch);
            const bool moved =
                switchBefore && switchNow && switchNow->DifferenceFrom(*switchBefore) > 0.05;
            Shot("mode-sent-nothing");
            return ::testing::AssertionFailure()
                   << "slot 7's MODE sent nothing after click " << click + 1 << "; its switch "
                   << (moved ? "changed on the panel" : "looks as before the click");
        }
        if (!toUser)
            continue;
        const auto enabled = [&] {
            const auto now = Grab(kSlot7ImportButton);
            return now && now->DifferenceFrom(*before) > 0.05;
        };
        everEnabled = WaitUntil(enabled, kStepWait) || everEnabled;
        if (SettledPanel() && enabled())
            return ::testing::AssertionSuccess();
    }
    if (!everEnabled)
        return ::testing::AssertionFailure() << "slot 7's IMPORT stayed disabled";
    return ::testing::AssertionFailure() << "slot 7's MODE did not stay at the user response";
}

std::string UserTest::TraceSince(std::size_t mark) const {
    const std::string trace = Trace();
    return mark < trace.size() ? trace.substr(mark) : "";
}

bool UserTest::WaitForTrace(std::size_t mark, const std::string& text,
                            std::chrono::milliseconds timeout, int count) const {
    return WaitUntil([&] { return Count(TraceSince(mark), text) >= count; }, timeout);
}

std::optional<unsigned long> UserTest::WaitForNewWindow(const std::vector<unsigned long>& earlier,
                                                        std::chrono::milliseconds timeout) {
    std::optional<unsigned long> found;
    WaitUntil(
        [&] {
            for (const unsigned long window : ShownWindows())
                if (std::find(earlier.begin(), earlier.end(), window) == earlier.end())
                    found = window;
            return found.has_value();
        },
        timeout);
    return found;
}

std::optional<unsigned long> UserTest::WaitForDialog(std::chrono::milliseconds timeout) {
    std::optional<unsigned long> dialog;
    WaitUntil(
        [&] {
            for (const unsigned long window : mX.ShownWindows(mProgram->Pid()))
                if (window != mWindow)
                    dialog = window;
            return dialog.has_value();
        },
        timeout);
    return dialog;
}

bool UserTest::IsGone(unsigned long window) {
    const auto shown = mX.ShownWindows(mProgram->Pid());
    return std::find(shown.begin(), shown.end(), window) == shown.end();
}

::testing::AssertionResult UserTest::ChooseFile(const std::filesystem::path& path) {
    const auto chooser = WaitForDialog(kStepWait);
    if (!chooser)
        return ::testing::AssertionFailure() << "no file chooser for " << path;
    // The whole choice is one step of the user's.
    const auto deadline = std::chrono::steady_clock::now() + kStepWait;
    const auto left = [&] {
        return std::max(0ms, std::chrono::duration_cast<std::chrono::milliseconds>(
                                 deadline - std::chrono::steady_clock::now()));
    };
    const std::vector<unsigned long> earlier = ShownWindows();
    // A typed path that crosses folders trips the chooser's completion (a GTK
    // critical, fatal in tests): files in the home folder are typed by name.
    const std::string typing =
        path.parent_path() == mHome->Home() ? path.filename().string() : path.string();
    // The chooser empties its entry once it has found its folder, which a
    // loaded machine does late: it is typed into once it has drawn, and again
    // when it stands still after a Return, neither closed nor completing.
    WaitUntilSteady(*chooser, left());
    bool closed = false;
    while (!closed && left() > 0ms) {
        // Open or save, Ctrl+L gives the entry that takes a whole path;
        // Ctrl+A replaces whatever name the chooser offered.
        const auto typed = RunTool({"xdotool", "windowfocus", "--sync", std::to_string(*chooser),
                                    "key", "ctrl+l", "ctrl+a", "type", "--delay", "25", typing},
                                   kToolWait);
        if (IsGone(*chooser))
            break;
        if (typed.status != 0)
            return ::testing::AssertionFailure() << "xdotool type " << typing << ": " << typed.out;
        closed = ReturnUntilTaken(*chooser, earlier, left());
    }
    if (!closed && !IsGone(*chooser)) {
        Shot(*chooser, "chooser-left-open");
        return ::testing::AssertionFailure()
               << "the file chooser stayed open after " << path << " within "
               << std::chrono::duration_cast<std::chrono::seconds>(kStepWait).count() << " s";
    }
    return ::testing::AssertionSuccess();
}

// The entry's completion list, when it shows, takes a Return: one more goes
// once a list seen since the last one has gone with the chooser still there,
// and only to the chooser, never to a box that follows it. False when the
// chooser stood still for a while, open with no list: the name did not take.
bool UserTest::ReturnUntilTaken(unsigned long chooser, const std::vector<unsigned long>& earlier,
                                std::chrono::milliseconds within) {
    constexpr auto kStillBeforeRetyping = 5s;
    const auto deadline = std::chrono::steady_clock::now() + within;
    const auto lists = [&] {
        std::vector<unsigned long> shown = ShownWindows();
        std::erase_if(shown, [&](unsigned long window) {
            return std::find(earlier.begin(), earlier.end(), window) != earlier.end();
        });
        return shown;
    };
    for (;;) {
        std::vector<unsigned long> seen = lists();
        if (!IsGone(chooser))
            RunTool({"xdotool", "windowfocus", "--sync", std::to_string(chooser), "key", "Return"},
                    kToolWait);
        bool closed = false;
        bool listTookIt = false;
        auto stillSince = std::chrono::steady_clock::now();
        std::optional<std::vector<unsigned long>> lastLook;
        const auto size = mX.Size(chooser);
        WaitUntil(
            [&] {
                closed = IsGone(chooser);
                if (closed)
                    return true;
                const std::vector<unsigned long> now = lists();
                listTookIt = std::any_of(seen.begin(), seen.end(), [&](unsigned long list) {
                    return std::find(now.begin(), now.end(), list) == now.end();
                });
                seen.insert(seen.end(), now.begin(), now.end());
                auto look =
                    size ? mX.Pixels(chooser, 0, 0, size->width, size->height) : std::nullopt;
                if (!now.empty() || !look || look != lastLook)
                    stillSince = std::chrono::steady_clock::now();
                lastLook = std::move(look);
                return listTookIt ||
                       std::chrono::steady_clock::now() - stillSince >= kStillBeforeRetyping;
            },
            std::max(0ms, std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())));
        if (closed || !listTookIt)
            return closed;
    }
}

std::string UserTest::AlertsSince(std::size_t mark, std::size_t end) const {
    const std::string text = ProgramStderr();
    std::istringstream lines(mark < text.size() ? text.substr(mark, end - mark) : "");
    std::string alerts;
    // Only whole lines: one still being written is read on the next look.
    for (std::string line; std::getline(lines, line) && !lines.eof();)
        if (line.rfind(kAlertPrefix, 0) == 0)
            alerts += line.substr(kAlertPrefix.size()) + "\n";
    return alerts;
}

std::optional<std::string> UserTest::WaitForAlert(std::size_t mark,
                                                  std::chrono::milliseconds timeout,
                                                  const std::string& text) {
    std::optional<std::string> found;
    WaitUntil(
        [&] {
            std::istringstream alerts(AlertsSince(mark));
            for (std::string line; std::getline(alerts, line);)
                if (line.find(text) != std::string::npos) {
                    found = line;
                    return true;
                }
            return false;
        },
        timeout);
    return found;
}

::testing::AssertionResult UserTest::AnswerBox() {
    // The box's stderr line comes just before it is mapped.
    const auto box = WaitForDialog();
    if (!box)
        return ::testing::AssertionFailure() << "no box shown";
    Keys(*box, "Return");
    if (!WaitUntil([&] { return IsGone(*box); }, kStepWait))
        return ::testing::AssertionFailure() << "the box stayed open after Return";
    return ::testing::AssertionSuccess();
}

void UserTest::ShotOfBox(const std::string& name) {
    // The alert's stderr line comes before the box is mapped, and mapping before drawing.
    const auto box = WaitForDialog();
    ASSERT_TRUE(box) << "no box to shoot as " << name;
    EXPECT_TRUE(WaitUntil([&] { return mX.ShowsContent(*box); }, kStepWait))
        << "the box for " << name << " showed no text";
    // The box itself: it is not always placed over the main window.
    Shot(*box, name);
}

void UserTest::ExpectBox(std::size_t mark, const std::string& text,
                         std::chrono::milliseconds timeout, const std::string& shot) {
    const auto alert = WaitForAlert(mark, timeout);
    ASSERT_TRUE(alert) << "no box saying " << text << " within " << timeout.count() << " ms";
    EXPECT_NE(alert->find(text), std::string::npos) << *alert;
    if (!shot.empty()) {
        ASSERT_NO_FATAL_FAILURE(ShotOfBox(shot));
    }
    ASSERT_TRUE(AnswerBox()) << "the box saying " << *alert;
}

std::optional<PanelPixels> UserTest::SettledPanel() {
    std::optional<PanelPixels> last = Grab(kWholePanel);
    std::optional<PanelPixels> settled;
    WaitUntil(
        [&] {
            auto now = Grab(kWholePanel);
            if (now && last && now->DifferenceFrom(*last) == 0.0)
                settled = now;
            last = std::move(now);
            return settled.has_value();
        },
        kStepWait);
    return settled;
}

void UserTest::ExpectAboutOpens() {
    // What a box or a lost device changes is drawn first.
    const auto before = SettledPanel();
    ASSERT_TRUE(before) << "the panel did not settle";
    MenuCommand("h", "a");
    std::optional<PanelPixels> about;
    EXPECT_TRUE(WaitUntil(
        [&] {
            about = Grab(kWholePanel);
            return about && about->DifferenceFrom(*before) > 0.3;
        },
        kStepWait))
        << "Help > About showed no about page";
    Shot("about");
    ClickPanel(960, 600);
    // Gone, whatever else the panel shows meanwhile.
    EXPECT_TRUE(WaitUntil(
        [&] {
            const auto now = Grab(kWholePanel);
            return now && about && now->DifferenceFrom(*about) > 0.3;
        },
        kStepWait))
        << "a click did not take the about page away";
}

} // namespace e2e
