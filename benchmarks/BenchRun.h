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
#include <initializer_list>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace bench {

// CTest shows this status as Not Run (SKIP_RETURN_CODE), which fails CI's stage.
inline constexpr int kNothingRan = 77;

class FailureCountingReporter : public benchmark::ConsoleReporter {
public:
    // Colours only on a terminal: the library's own choice is not made for a
    // reporter of ours, and a summary kept in a file wants plain lines.
    FailureCountingReporter()
        : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            mFailed += run.error_occurred;
        ConsoleReporter::ReportRuns(runs);
    }
    int Failed() const { return mFailed; }

private:
    int mFailed = 0;
};

// A benchmark's mean milliseconds, empty when it did not run: left out by the
// filter, only listed, or stopped before it measured. A printed 0.00 would
// pass for a figure.
using Figure = std::optional<double>;

inline std::string Ms(Figure ms) {
    if (!ms)
        return "not measured";
    char text[32];
    std::snprintf(text, sizeof text, "%.2f ms", *ms);
    return text;
}

// Measured only when both of its sides were.
inline std::string Ratio(Figure numerator, Figure denominator) {
    if (!numerator || !denominator || *denominator <= 0)
        return "not measured";
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", *numerator / *denominator);
    return text;
}

inline bool AnyMeasured(std::initializer_list<Figure> figures) {
    for (const Figure& figure : figures)
        if (figure)
            return true;
    return false;
}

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
