#pragma once

// Runs the registered benchmarks with the console's report and answers the
// program's exit status: 1 when one of them could not measure (it said why
// with SkipWithError), so that a run that measured nothing, CTest's smoke run
// among them, does not pass; kNothingRan when the filter matched none, so a
// benchmark renamed under a CTest family's filter is seen. No figure decides
// the status.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdio>
#include <vector>

namespace bench {

// CTest shows this status as Not Run (SKIP_RETURN_CODE), which fails CI's stage.
inline constexpr int kNothingRan = 77;

class FailureCountingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            mFailed += run.error_occurred;
        ConsoleReporter::ReportRuns(runs);
    }
    int Failed() const { return mFailed; }

private:
    int mFailed = 0;
};

// After benchmark::Initialize; the caller shuts the library down.
inline int RunBenchmarks(const char* program) {
    FailureCountingReporter reporter;
    const std::size_t ran = benchmark::RunSpecifiedBenchmarks(&reporter);
    if (ran == 0) {
        std::fprintf(stderr, "%s: no benchmark matches the filter: nothing ran\n", program);
        return kNothingRan;
    }
    if (reporter.Failed() == 0)
        return 0;
    std::fprintf(stderr, "%s: %d benchmark runs could not measure (ERROR OCCURRED above)\n",
                 program, reporter.Failed());
    return 1;
}

} // namespace bench
