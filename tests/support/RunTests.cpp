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
        std::fprintf(stderr, "This program changed the user's own folders; a test must work in "
                             "temporary ones:\n");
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
