// Every test program's main. GoogleTest ends a run whose only verdict is a
// skip with 0, which CTest would show as Passed; such a run ends with the
// status CTest is told means Not Run (SKIP_RETURN_CODE), so a test that could
// not run here is seen as such. A failure still ends it with 1.
#include "tests/support/ChildRows.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleMock(&argc, argv);
    const int failed = RUN_ALL_TESTS();
    if (failed == 0 && ::testing::UnitTest::GetInstance()->skipped_test_count() > 0)
        return omnar::test::kRowNotRun;
    return failed;
}
