#include "tests/e2e/FaultFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

// Rebuild Local Library, idle and mid-transfer: the pedal's presets fetched
// again, and the box says when.
namespace e2e {
namespace {

// ---- Rebuild Local Library, idle and mid-transfer ----

// The library is fetched again at once, its box standing meanwhile, or, when
// a transfer runs, as soon as it ends; the box says which.
struct RebuildCase {
    const char* name;
    Transfer transfer;
    const char* outcome;
};

class Rebuild : public FaultTest, public ::testing::WithParamInterface<RebuildCase> {};

TEST_P(Rebuild, FetchesThePedalsPresetsAgainAndSaysSo) {
    const RebuildCase& c = GetParam();
    const bool idle = c.transfer == Transfer::None;
    // A slow pedal keeps the backup going until both boxes are answered.
    ASSERT_NO_FATAL_FAILURE(Start({}, idle ? std::vector<std::string>{}
                                           : std::vector<std::string>{"delay=100:40:always"}));
    ASSERT_NO_FATAL_FAILURE(WaitForIdleConnection(0));
    const std::size_t begun = Trace().size();
    ASSERT_NO_FATAL_FAILURE(BeginTransfer(c.transfer));
    if (!idle) {
        ASSERT_TRUE(WaitForTrace(begun, Step(c.transfer), kTransferWait, 8));
    }
    const std::size_t asked = StderrMark();
    const std::size_t mark = Trace().size();
    ASSERT_NO_FATAL_FAILURE(MenuCommand("d", "r"));
    ASSERT_NO_FATAL_FAILURE(
        ExpectBox(asked, "Rebuild Local Library fetches every preset", kBoxWait));
    // The second box: what the rebuild did.
    std::string told;
    ASSERT_TRUE(WaitUntil(
        [&] {
            told = AlertsSince(asked);
            return std::count(told.begin(), told.end(), '\n') >= 2;
        },
        kBoxWait))
        << told;
    EXPECT_TRUE(Contains(told.substr(told.find('\n') + 1), c.outcome)) << told;
    if (idle) {
        // The sync runs while the box stands.
        EXPECT_TRUE(WaitForTrace(mark, "PresetDumpRequest", kStepWait, 8))
            << "nothing was fetched while the box stood:\n"
            << TraceSince(mark);
        ASSERT_NO_FATAL_FAILURE(ShotOfBox("rebuilding"));
    }
    const std::size_t answered = StderrMark();
    ASSERT_TRUE(AnswerBox());
    if (!idle) {
        ASSERT_NO_FATAL_FAILURE(ExpectBox(answered, "Finished successfully!", kTransferWait));
    }
    // The library goes once the pedal answered alone, when the rebuild asks
    // for its checksums.
    EXPECT_TRUE(WaitForTrace(mark, "SettingsRequest type 03", kTransferWait))
        << "the rebuild never began:\n"
        << TraceSince(mark);
    const auto wholeSlots = [&] {
        std::error_code ignored;
        int whole = 0;
        for (const auto& entry : fs::directory_iterator(PresetsFolder(), ignored))
            whole +=
                entry.path().extension() == ".dat" && fs::file_size(entry.path(), ignored) == 256;
        return whole;
    };
    // Each preset file stays until its dump replaces it: the slots the pedal
    // sent after the rebuild's checksums say what was fetched again.
    const auto slotsFetched = [&] {
        const std::string trace = TraceSince(mark);
        const auto asked = trace.find("SettingsRequest type 03");
        const std::string word = "PresetDump reply slot ";
        std::set<int> slots;
        for (auto at = trace.find(word, asked);
             asked != std::string::npos && at != std::string::npos; at = trace.find(word, at + 1))
            slots.insert(std::atoi(trace.c_str() + at + word.size()));
        return int(slots.size());
    };
    EXPECT_TRUE(WaitWhileMoving([&] { return slotsFetched() == kSlots && wholeSlots() == kSlots; },
                                slotsFetched))
        << "the library was not fetched again:\n"
        << TraceSince(mark);
    Shot("rebuilt");
    ASSERT_NO_FATAL_FAILURE(QuitAndStopPedal());
    EXPECT_EQ(SlotsDiffering(StateDir(), PresetsFolder()), std::vector<int>{});
    ExpectLibraryWhole();
}

INSTANTIATE_TEST_SUITE_P(
    , Rebuild,
    ::testing::Values(RebuildCase{"Idle", Transfer::None, "are being fetched again"},
                      RebuildCase{"MidBackup", Transfer::Backup, "once the running transfer ends"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- A rebuild waiting behind a backup, called off with it ----

// The cable pulled under the backup ends the connection, and the rebuild
// waiting for the backup's end with it. The box that promised the rebuild,
// still standing, says so in its place before the backup's box goes over
// it: the player, closing the newest first, meets no promise after either.
class RebuildCalledOff : public FaultTest {};

TEST_F(RebuildCalledOff, ThePromisesBoxSaysSoInItsPlace) {
    ASSERT_NO_FATAL_FAILURE(Start({}, {"delay=100:40:always"}));
    ASSERT_NO_FATAL_FAILURE(WaitForIdleConnection(0));
    const std::size_t begun = Trace().size();
    ASSERT_NO_FATAL_FAILURE(BeginTransfer(Transfer::Backup));
    ASSERT_TRUE(WaitForTrace(begun, Step(Transfer::Backup), kTransferWait, 8));
    const std::size_t asked = StderrMark();
    ASSERT_NO_FATAL_FAILURE(MenuCommand("d", "r"));
    ASSERT_NO_FATAL_FAILURE(
        ExpectBox(asked, "Rebuild Local Library fetches every preset", kBoxWait));
    ASSERT_TRUE(WaitForAlert(asked, kBoxWait, "once the running transfer ends"));
    const std::optional<unsigned long> promise = WaitForDialog();
    ASSERT_TRUE(promise) << "the promise's box is not shown";
    const std::size_t pulled = StderrMark();
    ASSERT_NO_FATAL_FAILURE(Cables(false));
    EXPECT_TRUE(WaitForAlert(pulled, kStepWait, "The bank was not backed up: the pedal was"))
        << "the backup's end was not said";
    const std::string replaced = "alert replaced: OmnarControl: The local library was not rebuilt";
    EXPECT_TRUE(Contains(ProgramStderr().substr(pulled), replaced))
        << "the promise's box was not replaced:\n"
        << ProgramStderr().substr(pulled);
    EXPECT_FALSE(Contains(AlertsSince(pulled), "The local library was not rebuilt"))
        << "a box of its own over the promise";
    // The backup's box over it, answered first, then the promise's, now
    // taking the promise back.
    const auto shown = [&](unsigned long box) {
        const std::vector<unsigned long> windows = ShownWindows();
        return std::find(windows.begin(), windows.end(), box) != windows.end();
    };
    std::optional<unsigned long> backupsBox;
    ASSERT_TRUE(WaitUntil(
        [&] {
            for (const unsigned long window : ShownWindows())
                if (window != *promise && window != mWindow)
                    backupsBox = window;
            return backupsBox.has_value();
        },
        kStepWait))
        << "the backup's box is not shown";
    Keys(*backupsBox, "Return");
    EXPECT_TRUE(WaitUntil([&] { return !shown(*backupsBox); }, kStepWait));
    Keys(*promise, "Return");
    EXPECT_TRUE(WaitUntil([&] { return !shown(*promise); }, kStepWait));
    ASSERT_NO_FATAL_FAILURE(Cables(true));
    ASSERT_NO_FATAL_FAILURE(QuitAndStopPedal());
    ExpectLibraryWhole();
}

} // namespace
} // namespace e2e
