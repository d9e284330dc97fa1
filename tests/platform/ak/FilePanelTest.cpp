/*
 * Tests the file chooser wrappers by running each panel modally and answering it from inside its
 * own event loop. AnswerLater queues a callback on the main loop before RunModal or BeginSheet is
 * called, so the callback runs once the panel's loop is pumping: it waits for the panel to show,
 * inspects it, then accepts or cancels it, and RunModal returns that answer. SetUp writes three
 * small files into a folder named for this process, and TearDown removes that folder. One test
 * covers the extension cleaner without any panel. Another checks the stderr trace that the harness
 * can switch on.
 */
#include "platform/ak/FilePanel.h"
#include "platform/ak/Application.h"
#include "platform/ak/Window.h"
#include "platform/ak/test/AkTest.h"
#include "platform/sys/Log.h"
#include "tests/support/TempUserHomes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The chooser adds what it answers to the recent files: not the user's.
const auto* const kHomes = ::testing::AddGlobalTestEnvironment(new omnar::test::TempUserHomes);

// Trace of the first case: ".syx" loses its dot, " " and "" are dropped, "BANK" (bank again but
// for case) is not kept a second time, and "..wav " loses its dots and space. A "*" anywhere gives
// an empty list, which means every file is allowed.
TEST(FileTypes, ExtensionsAreCleanedAndStarMeansAll) {
    const struct {
        std::vector<std::string> given;
        std::vector<std::string> kept;
    } cases[] = {
        {{"bank", ".syx", " ", "", "BANK", "..wav "}, {"bank", "syx", "wav"}},
        {{"bank", "*"}, {}},
        {{}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ak::NormalizedExtensions(c.given), c.kept);
}

struct FilePanelTest : ::testing::Test {
    void SetUp() override {
        // Panels need the running application; without it, RunModal would have no loop to answer
        // from.
        ASSERT_NE(ak::test::App(), nullptr);
        fs::create_directories(folder);
        // Two of the files differ from each other only in the case of their extension, so a filter
        // that ignores case must show both. The third file must be hidden by a filter for bank
        // files.
        for (const char* name : {"a.bank", "B.BANK", "c.txt"})
            std::ofstream(folder / name) << "x";
    }
    void TearDown() override { fs::remove_all(folder); }
    // The answer comes from inside the panel's loop, once it shows. One that
    // fails cancels the panel: left open, it held the modal run, and the test,
    // until ctest's timeout on a loaded machine.
    static void AnswerLater(std::function<bool()> answer) {
        ak::Application::RunOnMainLater([answer = std::move(answer)] {
            // PumpUntil gives up if the panel never appears. A false result from answer falls
            // through to the failure path, just as a missing panel does.
            if (ak::test::PumpUntil(ak::test::IsFilePanelShown) && answer())
                return;
            ADD_FAILURE() << "the panel was not answered";
            ak::test::FilePanelCancel();
        });
    }
    // The process id in the name keeps test processes that run at the same time out of each
    // other's folders.
    fs::path folder = fs::temp_directory_path() / ("omnar-panel-" + std::to_string(getpid()));
};

TEST_F(FilePanelTest, OpenFiltersWithoutCaseAndAnswersFullPaths) {
    auto panel = ak::MakeRef<ak::OpenPanel>();
    panel->SetDirectory(folder.string());
    // The leading dot is given on purpose; the filter must still match "bank" files.
    panel->SetAllowedExtensions({".bank"});
    panel->SetAllowsMultipleSelection(true);
    std::vector<bool> shown;
    AnswerLater([&] {
        EXPECT_EQ(ak::test::FilePanelFolder(), folder.string());
        for (const char* name : {"a.bank", "B.BANK", "c.txt"})
            shown.push_back(ak::test::FilePanelShows(name));
        // A filter changed while the panel is open takes effect at once: c.txt becomes visible.
        panel->SetAllowedExtensions({"txt"}); // while open
        shown.push_back(ak::test::FilePanelShows("c.txt"));
        // The filter goes back to bank files before B.BANK is accepted under it.
        panel->SetAllowedExtensions({"bank"});
        return ak::test::FilePanelAccept({(folder / "B.BANK").string()});
    });
    EXPECT_EQ(panel->RunModal(), ak::PanelResponse::OK);
    // In order: a.bank shown, B.BANK shown despite its case, c.txt hidden, then c.txt shown under
    // the txt filter.
    EXPECT_EQ(shown, (std::vector<bool>{true, true, false, true}));
    EXPECT_EQ(panel->Paths(), std::vector<std::string>{(folder / "B.BANK").string()});
}

// Several files chosen at once come back whole, each as a full path; a
// panel without multiple selection keeps to one.
TEST_F(FilePanelTest, OpenAnswersEveryChosenFileWhenSeveralAreAllowed) {
    const std::vector<std::string> both{(folder / "a.bank").string(), (folder / "B.BANK").string()};
    for (const bool multiple : {true, false}) {
        SCOPED_TRACE(multiple);
        auto panel = ak::MakeRef<ak::OpenPanel>();
        panel->SetDirectory(folder.string());
        panel->SetAllowedExtensions({"bank"});
        panel->SetAllowsMultipleSelection(multiple);
        bool accepted = false;
        AnswerLater([&] {
            accepted = ak::test::FilePanelAccept(multiple ? both : std::vector{both.back()});
            return accepted;
        });
        EXPECT_EQ(panel->RunModal(), ak::PanelResponse::OK);
        EXPECT_TRUE(accepted);
        std::vector<std::string> paths = panel->Paths();
        // Both lists are sorted, so the comparison does not depend on the order in which the panel
        // returns the chosen files.
        std::sort(paths.begin(), paths.end());
        std::vector<std::string> want = multiple ? both : std::vector{both.back()};
        std::sort(want.begin(), want.end());
        EXPECT_EQ(paths, want);
    }
}

TEST_F(FilePanelTest, SaveStartsAtHomeForAMissingFolderAndCancelAnswersNothing) {
    auto panel = ak::MakeRef<ak::SavePanel>();
    // The folder does not exist, so the panel is expected to fall back to HOME.
    panel->SetDirectory((folder / "missing").string());
    panel->SetNameFieldValue("Bank 1.bank");
    panel->SetAllowedExtensions({"bank"});
    std::string startFolder;
    std::string startName;
    AnswerLater([&] {
        startFolder = ak::test::FilePanelFolder();
        startName = ak::test::FilePanelName();
        return ak::test::FilePanelCancel();
    });
    EXPECT_EQ(panel->RunModal(), ak::PanelResponse::Cancel);
    // HOME is read here, after the panel has run, under whatever environment the test holds.
    EXPECT_EQ(startFolder, std::string(std::getenv("HOME")));
    EXPECT_EQ(startName, "Bank 1.bank");
    EXPECT_TRUE(panel->Paths().empty());

    // The same panel is reused. Its earlier cancel must not block a second run.
    panel->SetDirectory(folder.string());
    // A bare name is answered inside the current folder, with the allowed extension added: "New
    // Bank" becomes folder/New Bank.bank.
    AnswerLater([] { return ak::test::FilePanelAccept({"New Bank"}); });
    EXPECT_EQ(panel->RunModal(), ak::PanelResponse::OK);
    EXPECT_EQ(panel->Paths(), std::vector<std::string>{(folder / "New Bank.bank").string()});
}

// The paths a user chooses are theirs: said on stderr only to a harness that
// asks for them through the environment, as the program's end-to-end tests do.
TEST_F(FilePanelTest, TheChosenPathIsSaidOnlyWhenAHarnessAsks) {
    const std::string chosen = (folder / "a.bank").string();
    const struct {
        const char* asked; // the variable's value, or unset
        bool accept;
        std::string said;
    } cases[] = {
        {nullptr, true, ""},
        {"0", true, ""},
        {"", false, ""},
        {"1", true, "chooser: " + chosen + "\n"},
        {"1", false, "chooser: cancelled\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked ? c.asked : "unset");
        if (c.asked)
            setenv(sys::kHarnessTraceVariable, c.asked, 1);
        else
            unsetenv(sys::kHarnessTraceVariable);
        auto panel = ak::MakeRef<ak::OpenPanel>();
        panel->SetDirectory(folder.string());
        AnswerLater([&] {
            return c.accept ? ak::test::FilePanelAccept({chosen}) : ak::test::FilePanelCancel();
        });
        // Capture covers only the modal run, so output from setup does not count toward the trace.
        testing::internal::CaptureStderr();
        const int response = panel->RunModal();
        std::istringstream lines(testing::internal::GetCapturedStderr());
        std::string said;
        // Other log lines may share stderr, so only lines that begin with "chooser:" are kept.
        // rfind at position 0 tests for a prefix.
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("chooser:", 0) == 0)
                said += line + "\n";
        EXPECT_EQ(response, c.accept ? ak::PanelResponse::OK : ak::PanelResponse::Cancel);
        EXPECT_EQ(said, c.said);
    }
    // Cleared here so that later tests in the process do not trace.
    unsetenv(sys::kHarnessTraceVariable);
}

TEST_F(FilePanelTest, ASheetRunsAfterTheCurrentEventAndThenCompletes) {
    auto window = ak::MakeRef<ak::Window>(ak::Rect{{50, 50}, {300, 200}}, ak::StyleMask::Titled);
    window->MakeKeyAndOrderFront();
    ASSERT_TRUE(ak::test::WaitUntilShown(*window));
    auto panel = ak::MakeRef<ak::OpenPanel>();
    panel->SetDirectory(folder.string());
    std::vector<std::string> order;
    // BeginSheet must return before the panel shows. The completion handler runs only after the
    // answer comes.
    panel->BeginSheet(window.Get(), [&](int response) {
        order.push_back("completion " + std::to_string(response));
    });
    order.push_back("returned");
    AnswerLater([&] {
        order.push_back("shown");
        return ak::test::FilePanelCancel();
    });
    // The pump waits for all three entries. A cancelled sheet reports 0 to its completion handler.
    ASSERT_TRUE(ak::test::PumpUntil([&] { return order.size() == 3; }));
    EXPECT_EQ(order, (std::vector<std::string>{"returned", "shown", "completion 0"}));
    window->Close();
    // Lets the window's close be handled before the next test starts.
    ak::test::WaitUntilServed();
}

} // namespace
