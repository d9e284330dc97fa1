#include "tests/support/RunTests.h"

#include "tests/support/ChildRows.h"
#include "tests/support/UserFoldersGuard.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>

namespace omnar::test {

int RunTests(int& argc, char** argv) {
    ::testing::InitGoogleMock(&argc, argv);
    const UserFoldersGuard userFolders;
    const int failed = RUN_ALL_TESTS();
    const auto& unit = *::testing::UnitTest::GetInstance();
    // A test that reached the user's own settings or library is a failure
    // whatever its verdict: the user's next start would meet what it left.
    if (const std::vector<std::string> changes = userFolders.Changes(); !changes.empty()) {
        // The folders are shared: under a parallel run the change may be a
        // neighbour's, so the culprit is the program that fails alone.
        std::fprintf(stderr, "The user's own folders changed while this program ran (it, or a test "
                             "program run beside it, did not keep to temporary ones):\n");
        for (const std::string& change : changes)
            std::fprintf(stderr, "  %s\n", change.c_str());
        return 1;
    }
    // A filter that picks no test (a case renamed under a split run's list)
    // ran nothing, which is no pass.
    if (failed == 0 && unit.test_to_run_count() == 0) {
        std::fprintf(stderr, "No test matches the filter: nothing ran.\n");
        return kRowNotRun;
    }
    if (failed == 0 && unit.skipped_test_count() > 0)
        return kRowNotRun;
    return failed;
}

} // namespace omnar::test
