#include "tests/e2e/FaultFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <numeric>
#include <optional>
#include <string>
#include <vector>

// Quitting mid-transfer or over a box, and the JACK server dying: the program
// ends with 0, writes its settings and leaves no partial file.
namespace e2e {
namespace {

// ---- Quitting mid-transfer or over a box; the JACK server dying ----

struct QuitCase {
    const char* name;
    Transfer transfer;
    bool killServer;
};

class Quit : public FaultTest, public ::testing::WithParamInterface<QuitCase> {};

TEST_P(Quit, EndsWithZeroWritesSettingsAndLeavesNoPartialFile) {
    const QuitCase& c = GetParam();
    const bool sync = c.transfer == Transfer::Sync;
    ASSERT_NO_FATAL_FAILURE(Start(sync ? MostSlots() : std::vector<int>{}));
    if (!sync) {
        ASSERT_NO_FATAL_FAILURE(WaitForIdleConnection(0));
    }
    const std::size_t begun = Trace().size();
    ASSERT_NO_FATAL_FAILURE(BeginTransfer(c.transfer));
    if (c.transfer == Transfer::Sync || c.transfer == Transfer::Backup) {
        ASSERT_TRUE(WaitForTrace(begun, Step(c.transfer), kTransferWait, 8));
    }
    if (c.killServer) {
        mSim->Stop(5s);
        mServer->Stop(5s);
        Shot("server-gone");
    }
    Keys("ctrl+q");
    EXPECT_EQ(WaitForExit(kExitWait), 0) << "Ctrl+Q did not end the program with 0";
    EXPECT_TRUE(Contains(SettingsText(), "scale=")) << SettingsText();
    EXPECT_FALSE(fs::exists(BankFile())) << "a backup cut short was written";
    ExpectLibraryWhole();
    if (!c.killServer) {
        EXPECT_TRUE(Contains(Trace(), "EditorClosed")) << "the device was not told";
    }
}

INSTANTIATE_TEST_SUITE_P(, Quit,
                         ::testing::Values(QuitCase{"MidSync", Transfer::Sync, false},
                                           QuitCase{"MidBackup", Transfer::Backup, false},
                                           QuitCase{"OverABox", Transfer::Box, false},
                                           QuitCase{"ServerKilledWhileIdle", Transfer::None, true},
                                           QuitCase{"ServerKilledMidBackup", Transfer::Backup,
                                                    true}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Ctrl+Q during the sync on a slow graph ----

// A client holds each cycle of the synchronous server (a loaded machine's
// graph, slower than any wait of the program's and no stall): the sync's
// requests wait for each cycle. Ctrl+Q puts the editor's goodbye ahead of
// those still waiting, and the program ends once the server's cycles have
// carried it. Also on a server started as a user starts one (48 kHz, 256
// frames, jackd's own client timeout, shorter than the hold).
struct SlowGraphCase {
    const char* name;
    std::chrono::milliseconds hold;
    bool usersServer;
};

class QuitOnASlowGraph : public FaultTest, public ::testing::WithParamInterface<SlowGraphCase> {
protected:
    void SetUp() override {
        if (GetParam().usersServer) {
            mServerRate = 48000;
            mServerPeriod = 256;
            mClientTimeout = std::nullopt;
        }
        FaultTest::SetUp();
    }

    // Until the slow client has held `count` more cycles.
    bool HeldCycles(devsim::test::ChildProcess& holder, int count) {
        int held = 0;
        return WaitUntil(
            [&] {
                while (const auto line = holder.ReadLine(1ms))
                    held += *line == "held";
                return held >= count;
            },
            GetParam().hold * (count + 2) + kStepWait);
    }
};

TEST_P(QuitOnASlowGraph, ThePedalIsToldGoodbyeAheadOfTheSyncsRequests) {
    const auto hold = GetParam().hold;
    std::vector<int> every(kSlots);
    std::iota(every.begin(), every.end(), 0);
    ASSERT_NO_FATAL_FAILURE(Start(every));
    ASSERT_TRUE(WaitForTrace(0, "PresetDumpRequest", kConnectWait)) << "the sync did not begin";
    std::unique_ptr<devsim::test::ChildProcess> holder;
    ASSERT_NO_FATAL_FAILURE(StartSlowClient(hold, 0, holder));
    // A few seconds of the sync on the slow graph.
    ASSERT_TRUE(HeldCycles(*holder, int(4000ms / hold))) << "the graph did not run";
    const std::size_t mark = Trace().size();
    Keys("ctrl+q");
    EXPECT_EQ(WaitForExit(kExitWait), 0) << "Ctrl+Q did not end the program with 0";
    // devsim reads what the program's last cycles carried in its own next ones.
    ASSERT_TRUE(HeldCycles(*holder, 3)) << "the graph stopped";
    const std::string after = TraceSince(mark);
    const auto goodbye = after.find("EditorClosed");
    ASSERT_NE(goodbye, std::string::npos) << "the pedal was not told:\n"
                                          << after << ProgramStderr();
    EXPECT_FALSE(Contains(after.substr(goodbye), "PresetDumpRequest"))
        << "the sync went on after the goodbye:\n"
        << after;
    EXPECT_FALSE(Contains(ProgramStderr(), "may not have been told")) << ProgramStderr();
    ExpectLibraryWhole();
}

INSTANTIATE_TEST_SUITE_P(, QuitOnASlowGraph,
                         ::testing::Values(SlowGraphCase{"300msACycle", 300ms, false},
                                           SlowGraphCase{"700msACycle", 700ms, false},
                                           SlowGraphCase{"700msACycleOnAUsersServer", 700ms, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Ctrl+Q from every state the keyboard reaches ----

// settings.ini but for the window's scale, which every quit writes.
std::string UserSettings(const std::string& text) {
    std::string kept = text.substr(0, text.find("[GUI]"));
    while (!kept.empty() && kept.back() == '\n')
        kept.pop_back();
    return kept;
}

enum class Held { MenuOpen, Preferences, StartUpError, AfterChooser, BoxStanding, ChooserOpen };

// Ctrl+Q to what holds the keyboard, or the window manager's close request
// to the main window (a taskbar's close, `wmctrl -c`, the session's end).
enum class Ending { CtrlQ, CloseRequest };

struct HeldCase {
    const char* name;
    Held held;
    Ending ending = Ending::CtrlQ;
};

class QuitFrom : public FaultTest, public ::testing::WithParamInterface<HeldCase> {
protected:
    // Brings the program into the state; answers the window Ctrl+Q goes to
    // (0: whatever holds the keyboard).
    std::optional<unsigned long> Enter(Held held) {
        switch (held) {
        case Held::MenuOpen:
            return OpenBarMenu("f") ? std::optional<unsigned long>(0) : std::nullopt;
        case Held::Preferences:
            Keys("ctrl+comma");
            return WaitForWindow("Preferences", kStepWait);
        case Held::StartUpError:
            if (!WaitForAlert(0, kBoxWait, "is not a regular file"))
                return std::nullopt;
            return WaitForDialog();
        case Held::AfterChooser: {
            // A bank backed up through the chooser, its closing box answered.
            const std::size_t mark = StderrMark();
            BeginTransfer(Transfer::Backup);
            if (HasFatalFailure() || !WaitForAlert(mark, kTransferWait) || !AnswerBox())
                return std::nullopt;
            return mWindow;
        }
        case Held::BoxStanding:
            // Restore Bank...'s question, unanswered.
            BeginBox();
            return HasFatalFailure() ? std::nullopt : WaitForDialog();
        case Held::ChooserOpen:
            MenuCommand("d", "b");
            return HasFatalFailure() ? std::nullopt : WaitForDialog(kStepWait);
        }
        return std::nullopt;
    }
};

TEST_P(QuitFrom, CtrlQOrACloseRequestEndsWithZeroAndChangesNothing) {
    const HeldCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(SeedPedalAndLibrary(StateDir(), PresetsFolder(), {}));
    ASSERT_NO_FATAL_FAILURE(StartDevice());
    if (c.held == Held::StartUpError) {
        // A settings file the program may not read: its start says so in a box.
        fs::remove(SettingsPath());
        fs::create_directories(SettingsPath());
    }
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    if (c.held != Held::StartUpError) {
        ASSERT_NO_FATAL_FAILURE(WaitForIdleConnection(0));
    }
    const std::size_t entered = Trace().size();
    const std::optional<unsigned long> target = Enter(c.held);
    ASSERT_TRUE(target) << "the state was not reached";
    Shot("held");
    const std::string settings = c.held == Held::StartUpError ? "" : UserSettings(SettingsText());
    if (c.ending == Ending::CloseRequest) {
        EXPECT_EQ(CloseWindow(), 0) << "the close request did not end the program with 0";
    } else {
        if (*target == 0)
            KeysToHolder("ctrl+q");
        else
            Keys(*target, "ctrl+q");
        EXPECT_EQ(WaitForExit(kExitWait), 0) << "Ctrl+Q did not end the program with 0";
    }
    // Answered as Cancel: Restore Bank... writes nothing, Back Up Bank... fetches nothing.
    if (c.held == Held::BoxStanding || c.held == Held::ChooserOpen) {
        const std::string after = TraceSince(entered);
        EXPECT_FALSE(Contains(after, "PresetWrite") || Contains(after, "PresetDumpRequest"))
            << after;
    }
    if (c.held == Held::StartUpError) {
        EXPECT_TRUE(fs::is_directory(SettingsPath())) << "the unreadable settings were replaced";
    } else {
        EXPECT_EQ(UserSettings(SettingsText()), settings) << "the quit changed the settings";
    }
    ExpectLibraryWhole();
}

INSTANTIATE_TEST_SUITE_P(
    , QuitFrom,
    ::testing::Values(
        HeldCase{"MenuOpen", Held::MenuOpen}, HeldCase{"PreferencesOpen", Held::Preferences},
        HeldCase{"StartUpErrorBox", Held::StartUpError},
        HeldCase{"AfterAChooser", Held::AfterChooser},
        HeldCase{"CloseRequestMenuOpen", Held::MenuOpen, Ending::CloseRequest},
        HeldCase{"CloseRequestBoxStanding", Held::BoxStanding, Ending::CloseRequest},
        HeldCase{"CloseRequestChooserOpen", Held::ChooserOpen, Ending::CloseRequest},
        HeldCase{"CloseRequestPreferencesOpen", Held::Preferences, Ending::CloseRequest},
        HeldCase{"CloseRequestStartUpErrorBox", Held::StartUpError, Ending::CloseRequest}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Preferences by the keyboard alone, then OK or Ctrl+Q ----

struct KeyedCase {
    const char* name;
    const char* finish; // after the change, to the dialog
    const char* inputChannel;
};

class PreferencesByKeyboard : public FaultTest, public ::testing::WithParamInterface<KeyedCase> {};

// Shift+Tab round to Input Channel (the sixth control from the end in
// reading order: Cancel, OK, Apply, Output Channel, Output Device), space
// opens its list, Down and Return choose the next channel. OK keeps the change;
// Ctrl+Q answers the dialog as Cancel, then quits.
TEST_P(PreferencesByKeyboard, AChangeIsKeptByOkAndDroppedByCtrlQ) {
    const KeyedCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(SeedPedalAndLibrary(StateDir(), PresetsFolder(), {}));
    ASSERT_NO_FATAL_FAILURE(StartDevice());
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_NO_FATAL_FAILURE(WaitForIdleConnection(0));
    Keys("ctrl+comma");
    const auto prefs = WaitForWindow("Preferences", kStepWait);
    ASSERT_TRUE(prefs) << "Ctrl+, opened no dialog";
    for (int tab = 0; tab < 6; ++tab)
        Keys(*prefs, "shift+Tab");
    const auto earlier = ShownWindows();
    Keys(*prefs, "space");
    ASSERT_TRUE(WaitUntil([&] { return ShownWindows().size() > earlier.size(); }, kStepWait))
        << "space opened no list";
    Shot(*prefs, "list-open");
    KeysToHolder("Down");
    KeysToHolder("Return");
    ASSERT_TRUE(WaitUntil([&] { return ShownWindows().size() == earlier.size(); }, kStepWait))
        << "the list stayed open";
    Keys(*prefs, c.finish);
    if (std::string(c.finish) == "Return") {
        ASSERT_TRUE(WaitUntil([&] { return !IsShown("Preferences"); }, kStepWait))
            << "OK did not end it";
        Keys("ctrl+q");
    }
    EXPECT_EQ(WaitForExit(kExitWait), 0) << "Ctrl+Q did not end the program with 0";
    EXPECT_TRUE(Contains(SettingsText(), std::string("inchan=") + c.inputChannel + "\n"))
        << SettingsText();
    ExpectLibraryWhole();
}

INSTANTIATE_TEST_SUITE_P(, PreferencesByKeyboard,
                         ::testing::Values(KeyedCase{"Ok", "Return", "1"},
                                           KeyedCase{"CtrlQ", "ctrl+q", "0"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace e2e
