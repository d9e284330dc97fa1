#include "tests/e2e/FaultFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

// The pedal's own faults and verdicts: spoilt, lost and late replies in a
// transfer, refusals, and verdicts nobody asked for.
namespace e2e {
namespace {

// ---- Verdicts nobody asked for ----

// The pedal's verdicts sent into a connected, idle editor: a loader error, a
// loader done, a write confirmed and a refusal. None is acted on: no box,
// the pedal is not dropped, the panel takes the next command. An answer no
// write awaits may be a second pedal's, so the pedals are asked who answers,
// once, and nothing else.
TEST_F(FaultTest, VerdictsNobodyAskedForAreDroppedInSilence) {
    ASSERT_NO_FATAL_FAILURE(Start({}));
    ASSERT_NO_FATAL_FAILURE(WaitForIdleConnection(0));
    const std::size_t alerts = StderrMark();
    const std::size_t mark = Trace().size();
    for (const char* verdict : {"L15", "L14", "W", "b"})
        ASSERT_TRUE(mSim->WriteLine(std::string("verdict ") + verdict));
    ASSERT_TRUE(WaitForTrace(mark, "reply 'b'", kBoxWait)) << TraceSince(mark);
    ASSERT_TRUE(WaitForTrace(mark, "SettingsRequest type 0F", kBoxWait)) << TraceSince(mark);
    ASSERT_NO_FATAL_FAILURE(ExpectAboutOpens());
    EXPECT_EQ(AlertsSince(alerts), "");
    // The editor's poll may ask too while the verdicts come: no other request.
    const std::string trace = TraceSince(mark);
    EXPECT_EQ(Count(trace, "SettingsRequest"), Count(trace, "SettingsRequest type 0F")) << trace;
    ASSERT_NO_FATAL_FAILURE(QuitAndStopPedal());
    ExpectLibraryWhole();
}

// ---- The pedal's own faults ----

// Each row: one transfer while devsim spoils a few of its requests; the
// connection's own current-preset request is the first 40.
struct PedalCase {
    const char* name;
    Transfer transfer;
    std::vector<std::string> faults;
    const char* message; // the box that ends it, or nothing
};

class PedalFault : public FaultTest, public ::testing::WithParamInterface<PedalCase> {};

TEST_P(PedalFault, GivesTheMessageAndKeepsTheLibrary) {
    const PedalCase& c = GetParam();
    const bool sync = c.transfer == Transfer::Sync;
    ASSERT_NO_FATAL_FAILURE(Start(sync ? MostSlots() : std::vector<int>{}, c.faults));
    ASSERT_NO_FATAL_FAILURE(WaitForIdleConnection(0));
    const std::size_t begun = StderrMark();
    ASSERT_NO_FATAL_FAILURE(BeginTransfer(c.transfer));
    if (c.message) {
        EXPECT_TRUE(WaitForAlert(begun, kTransferWait, c.message)) << "no \"" << c.message << "\"";
        ASSERT_NO_FATAL_FAILURE(ShotOfBox("message"));
        ASSERT_TRUE(AnswerBox());
    }
    // A delay leaves no note in the trace; the other kinds do.
    const auto noted = std::count_if(c.faults.begin(), c.faults.end(),
                                     [](const std::string& f) { return f.rfind("delay", 0) != 0; });
    EXPECT_EQ(Count(Trace(), "(fault)"), noted) << "not every fault struck";
    if (c.transfer == Transfer::Backup) {
        // Every preset once, each as the pedal holds it, check bytes and all.
        const fs::path expected = mDir / "expected.z3b";
        WriteFactoryBank(expected);
        const std::string bank = ReadFile(BankFile());
        EXPECT_TRUE(bank == ReadFile(expected))
            << "the bank file is not the pedal's 128 presets (" << bank.size() << " bytes)";
    }
    ASSERT_NO_FATAL_FAILURE(QuitAndStopPedal());
    if (c.transfer != Transfer::Restore) {
        EXPECT_EQ(SlotsDiffering(StateDir(), PresetsFolder()), std::vector<int>{});
    }
    ExpectLibraryWhole();
}

INSTANTIATE_TEST_SUITE_P(
    , PedalFault,
    ::testing::Values(
        // A spoilt dump is asked for again, a lost one after the watchdog, a
        // late one arrives after the watchdog asked again.
        PedalCase{
            "Sync", Transfer::Sync, {"corrupt:40:3", "drop:40:8", "delay=1500:40:14"}, nullptr},
        PedalCase{"Backup",
                  Transfer::Backup,
                  {"corrupt:40:10", "drop:40:20", "delay=1500:40:30"},
                  "Finished successfully!"},
        // A dump request has no refusal; the restore's write has.
        PedalCase{"RestoreRefused", Transfer::Restore, {"nak:7F:10"}, "Communication error!"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace e2e
