// What CTest is told by a program whose rows run in children: Not Run (77)
// when a row could not run here and none failed, a failure when one did,
// whatever else was skipped. The samples run each in a program of their own,
// this test program started again on one of them.
#include "tests/support/ChildRows.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <string>
#include <sys/wait.h>

namespace {

using omnar::test::ChildRows;
using omnar::test::kRowNotRun;

int Ran() {
    return 0;
}
int CannotRunHere() {
    return kRowNotRun;
}

TEST(DISABLED_ChildRowsSample, EveryRowRan) {
    ChildRows rows;
    rows.Run("first", Ran);
    rows.Run("second", Ran);
    SKIP_ROWS_NOT_RUN(rows);
}

TEST(DISABLED_ChildRowsSample, ARowCouldNotRun) {
    ChildRows rows;
    rows.Run("ran", Ran);
    rows.Run("needs a private mount", CannotRunHere);
    SKIP_ROWS_NOT_RUN(rows);
}

TEST(DISABLED_ChildRowsSample, ARowFailedAndAnotherCouldNotRun) {
    ChildRows rows;
    rows.Run("failed", [] { return 1; });
    rows.Run("needs a private mount", CannotRunHere);
    SKIP_ROWS_NOT_RUN(rows);
}

// An expectation that failed in the child fails its row, though the row's
// body went on to return 0 or to say it could not run.
TEST(DISABLED_ChildRowsSample, AnExpectationFailedInTheChild) {
    ChildRows rows;
    rows.Run("expected", [] {
        EXPECT_EQ(1, 2);
        return 0;
    });
    SKIP_ROWS_NOT_RUN(rows);
}

TEST(DISABLED_ChildRowsSample, AnExpectationFailedBeforeTheRowGaveUp) {
    ChildRows rows;
    rows.Run("expected, then gave up", [] {
        EXPECT_EQ(1, 2);
        return kRowNotRun;
    });
    SKIP_ROWS_NOT_RUN(rows);
}

// A row that failed is named; the one after it, which held, is not.
TEST(DISABLED_ChildRowsSample, ARowFailedAndTheNextHeld) {
    ChildRows rows;
    rows.Run("failed", [] { return 1; });
    rows.Run("held", Ran);
    SKIP_ROWS_NOT_RUN(rows);
}

struct Verdict {
    const char* sample;
    int status;
    const char* said; // in the sample's output, or nothing
    const char* unsaid = nullptr;
    friend void PrintTo(const Verdict& v, std::ostream* out) { *out << v.sample; }
};

class ChildRowsVerdict : public ::testing::TestWithParam<Verdict> {};

TEST_P(ChildRowsVerdict, IsWhatCTestIsTold) {
    const Verdict& v = GetParam();
    std::error_code error;
    const std::string self = std::filesystem::read_symlink("/proc/self/exe", error).string();
    ASSERT_FALSE(error) << error.message();
    const std::string command = "'" + self +
                                "' --gtest_also_run_disabled_tests "
                                "--gtest_filter=DISABLED_ChildRowsSample." +
                                v.sample + " 2>&1";
    std::FILE* run = popen(command.c_str(), "r");
    ASSERT_NE(run, nullptr);
    std::string out;
    std::array<char, 4096> buffer{};
    for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), run)) > 0;)
        out.append(buffer.data(), n);
    const int status = pclose(run);
    ASSERT_TRUE(WIFEXITED(status)) << out;
    EXPECT_EQ(WEXITSTATUS(status), v.status) << out;
    if (v.said) {
        EXPECT_NE(out.find(v.said), std::string::npos) << out;
    }
    if (v.unsaid) {
        EXPECT_EQ(out.find(v.unsaid), std::string::npos) << out;
    }
}

INSTANTIATE_TEST_SUITE_P(
    , ChildRowsVerdict,
    ::testing::Values(Verdict{"EveryRowRan", 0, nullptr},
                      Verdict{"ARowCouldNotRun", kRowNotRun, "not run here: needs a private mount"},
                      Verdict{"ARowFailedAndAnotherCouldNotRun", 1, nullptr},
                      Verdict{"AnExpectationFailedInTheChild", 1, nullptr},
                      Verdict{"AnExpectationFailedBeforeTheRowGaveUp", 1, nullptr},
                      Verdict{"ARowFailedAndTheNextHeld", 1, ": failed\n", ": held\n"},
                      // A filter that picks nothing, as a split run's stale list would.
                      Verdict{"NoSuchSample", kRowNotRun, "No test matches the filter"}),
    [](const auto& info) { return std::string(info.param.sample); });

} // namespace
