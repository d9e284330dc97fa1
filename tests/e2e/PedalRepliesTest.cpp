#include "tests/e2e/FaultFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The pedal's verdict on an IR upload as the MIDI input hands it over: joined
// to a dump that lost its F7, or after the editor's deadline. Either way the
// library ends holding the IR the pedal holds.
namespace e2e {
namespace {

struct VerdictCase {
    const char* name;
    const char* fault;
    const char* message; // the box that ends the upload, or nothing
};

class UploadVerdict : public FaultTest, public ::testing::WithParamInterface<VerdictCase> {};

TEST_P(UploadVerdict, LeavesTheLibraryHoldingThePedalsIR) {
    const VerdictCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(SeedPedalPlayingUserIR0(StateDir(), PresetsFolder()));
    ASSERT_NO_FATAL_FAILURE(StartDevice({c.fault}));
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_NO_FATAL_FAILURE(WaitForIdleConnection(0));
    const std::size_t alerts = StderrMark();
    const std::size_t begun = Trace().size();
    ASSERT_NO_FATAL_FAILURE(BeginTransfer(Transfer::IRUpload));
    ASSERT_TRUE(WaitForTrace(begun, "IRDump last", kTransferWait)) << TraceSince(begun);
    const fs::path file = DataFolder() / "User IRs" / "001.dat";
    if (c.message) {
        EXPECT_TRUE(WaitForAlert(alerts, kBoxWait, c.message)) << "no \"" << c.message << "\"";
        ASSERT_TRUE(AnswerBox());
        // Found again, the preset's IR is fetched as the pedal holds it now.
        const std::size_t lost = Trace().size();
        ASSERT_NO_FATAL_FAILURE(WaitForIdleConnection(lost));
        ASSERT_TRUE(WaitForTrace(lost, "IRDumpRequest", kConnectWait))
            << "the IR was not fetched again";
    }
    ASSERT_TRUE(WaitUntil(
        [&] {
            std::error_code ignored;
            return fs::file_size(file, ignored) == kIRFileSize &&
                   ReadFile(file) != ReadFile(StateDir() / "User IRs" / "001.dat");
        },
        kTransferWait))
        << "the library still holds the IR the pedal held before";
    ASSERT_NO_FATAL_FAILURE(QuitAndStopPedal());
    EXPECT_EQ(ReadFile(file), ReadFile(StateDir() / "User IRs" / "001.dat"))
        << "the library's IR is not the pedal's";
    if (!c.message) {
        EXPECT_EQ(AlertsSince(alerts), "");
    }
    ExpectLibraryWhole();
}

INSTANTIATE_TEST_SUITE_P(
    , UploadVerdict,
    ::testing::Values(VerdictCase{"AfterADumpWithoutItsF7", "unended:66", nullptr},
                      VerdictCase{"HalfASecondLate", "delay=3500:66", "Communication error!"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace e2e
