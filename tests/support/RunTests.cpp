#include "tests/support/RunTests.h"

#include "tests/support/ChildRows.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace omnar::test {

int RunTests(int& argc, char** argv) {
    ::testing::InitGoogleMock(&argc, argv);
    const int failed = RUN_ALL_TESTS();
    if (failed == 0 && ::testing::UnitTest::GetInstance()->skipped_test_count() > 0)
        return kRowNotRun;
    return failed;
}

} // namespace omnar::test
