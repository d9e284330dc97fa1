#include "tests/support/RunTests.h"

#include "tests/support/ChildRows.h"
#include "tests/support/TempUserFolders.h"
#include "tests/support/UserFoldersGuard.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string_view>

namespace omnar::test {

namespace {

// Takes in the guard's file events after every test, so that a long run (a
// repeat of thousands) keeps within the kernel's bound on them.
class ReadAfterEachTest : public ::testing::EmptyTestEventListener {
public:
    explicit ReadAfterEachTest(UserFoldersGuard& guard) : mGuard(guard) {}
    void OnTestEnd(const ::testing::TestInfo&) override { mGuard.Read(); }

private:
    UserFoldersGuard& mGuard;
};

// A death test's child, started anew by its parent: it runs in the parent's
// temporary HOME, watched by the parent, and ends inside its test.
bool IsDeathTestChild(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::string_view(argv[i]).starts_with("--gtest_internal_run_death_test"))
            return true;
    return false;
}

void SayChanges(const std::vector<std::string>& changes, const std::string& writerUnknown) {
    if (writerUnknown.empty())
        std::fprintf(stderr, "This program changed the user's own folders (it named them itself, "
                             "past the temporary HOME it was given):\n");
    else
        std::fprintf(stderr,
                     "The user's own folders changed while this program ran, and whether it "
                     "did cannot be told here (%s):\n",
                     writerUnknown.c_str());
    for (const std::string& change : changes)
        std::fprintf(stderr, "  %s\n", change.c_str());
}

} // namespace

int RunTests(int& argc, char** argv) {
    const bool deathTestChild = IsDeathTestChild(argc, argv);
    ::testing::InitGoogleMock(&argc, argv);
    if (deathTestChild)
        return RUN_ALL_TESTS();
    // The user's folders as the program was started with them, watched while
    // every test sees temporary ones.
    UserFoldersGuard userFolders;
    const TempUserFolders temp;
    if (!temp.Error().empty()) {
        std::fprintf(stderr, "No test ran: %s.\n", temp.Error().c_str());
        return 1;
    }
    auto& listeners = ::testing::UnitTest::GetInstance()->listeners();
    const auto reader = std::make_unique<ReadAfterEachTest>(userFolders);
    listeners.Append(reader.get());
    const int failed = RUN_ALL_TESTS();
    listeners.Release(reader.get());
    const auto& unit = *::testing::UnitTest::GetInstance();
    // A test that reached the user's own settings or library is a failure
    // whatever its verdict: the user's next start would meet what it left.
    if (const std::vector<std::string> changes = userFolders.Changes(); !changes.empty()) {
        SayChanges(changes, userFolders.WriterUnknown());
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
