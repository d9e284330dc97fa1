#include "tests/e2e/FaultFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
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
        ASSERT_NO_FATAL_FAILURE(WaitForIdleConnection(0, kSyncWait));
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

} // namespace
} // namespace e2e
