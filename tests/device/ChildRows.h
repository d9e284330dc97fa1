#pragma once

#include "tests/device/LibraryFixtures.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

namespace omnar::test {

// What a row's child returns when the machine cannot give the row (no
// private mounts, no ordinary user).
inline constexpr int kRowNotRun = 77;

// A check in a child: said on stderr when it does not hold.
inline bool Check(bool holds, const std::string& what) {
    if (!holds)
        std::fprintf(stderr, "failed: %s\n", what.c_str());
    return holds;
}

// Table rows run each in a child, which returns 0 when its checks held. Rows
// the machine cannot give are collected while the others run, then named in
// one skip at the end (SKIP_ROWS_NOT_RUN); a row that failed keeps the test
// failed.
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
