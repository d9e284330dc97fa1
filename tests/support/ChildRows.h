#pragma once

// Table rows that each run in a child process of their own: as another user,
// on a private mount, anything the test program itself must not become. A
// row the machine cannot give (no private mounts, no ordinary user) is not
// passed over in silence: it is named in one skip at the end of the test, and
// the program then ends with kRowNotRun, which CTest shows as Not Run.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <grp.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace omnar::test {

// What a row's child returns when the machine cannot give the row; also the
// exit status of a test program whose only verdict is a skip.
inline constexpr int kRowNotRun = 77;

// Runs body in a forked child and returns its exit status: what body
// returned, or 1 when an expectation failed there (a failure is never taken
// for a row not run; one from before the child is not its own); -1 when the
// child died of a signal.
inline int InChild(const std::function<int()>& body) {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const int earlier = test ? test->result()->total_part_count() : 0;
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        const int outcome = body();
        std::fflush(nullptr);
        bool failed = false;
        for (int i = earlier; test && i < test->result()->total_part_count(); ++i)
            failed = failed || test->result()->GetTestPartResult(i).failed();
        _exit(failed ? 1 : outcome);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// In a child only: a root run becomes the ordinary user nobody, who is given
// the folder tree first, so that file modes bind as for any user; another run
// stays as it is. False when the folder cannot be reached as that user.
inline bool AsOrdinaryUser(const std::string& folder) {
    if (geteuid() == 0) {
        constexpr uid_t kNobody = 65534;
        std::error_code ignored;
        bool given = lchown(folder.c_str(), kNobody, kNobody) == 0;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, ignored))
            given = lchown(entry.path().c_str(), kNobody, kNobody) == 0 && given;
        if (!given || setgroups(0, nullptr) != 0 || setresgid(kNobody, kNobody, kNobody) != 0 ||
            setresuid(kNobody, kNobody, kNobody) != 0)
            return false;
    }
    return access(folder.c_str(), R_OK | W_OK | X_OK) == 0;
}

// A check in a child: said on stderr when it does not hold.
inline bool Check(bool holds, const std::string& what) {
    if (!holds)
        std::fprintf(stderr, "failed: %s\n", what.c_str());
    return holds;
}

// Rows the machine cannot give are collected while the others run, then
// named in one skip at the end (SKIP_ROWS_NOT_RUN); a row that failed keeps
// the test failed.
class ChildRows {
public:
    void Run(const std::string& row, const std::function<int()>& body) {
        SCOPED_TRACE(row);
        const int outcome = InChild(body);
        if (outcome == kRowNotRun)
            mNotRun += (mNotRun.empty() ? "" : ", ") + row;
        else
            EXPECT_EQ(outcome, 0);
    }
    const std::string& NotRun() const { return mNotRun; }

private:
    std::string mNotRun;
};

} // namespace omnar::test

// In the test body, after the rows.
#define SKIP_ROWS_NOT_RUN(rows)                                                                    \
    do {                                                                                           \
        if (!(rows).NotRun().empty())                                                              \
            GTEST_SKIP() << "not run here: " << (rows).NotRun();                                   \
    } while (false)
