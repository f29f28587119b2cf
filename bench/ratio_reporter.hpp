#pragma once
// The console report of a benchmark run, then one line per figure: our time, the bare reference
// measured in the same run, their ratio and the goal. The machine is shared, so a ratio is the
// figure to read; times alone say little.

#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace bench {

struct Figure {
    std::string what;
    std::string ours;      // benchmark name
    std::string reference; // benchmark name
    std::string goal;      // in words, printed as is
};

class RatioReporter : public benchmark::ConsoleReporter {
public:
    explicit RatioReporter(std::vector<Figure> figures)
        : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular), figures_(std::move(figures)) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.iterations > 0 && run.run_type == Run::RT_Iteration)
                seconds_[run.benchmark_name()] =
                    run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        for (const Figure& f : figures_) {
            const auto ours = seconds_.find(f.ours);
            const auto bare = seconds_.find(f.reference);
            if (ours == seconds_.end() || bare == seconds_.end() || bare->second <= 0) continue;
            std::printf("FIGURE %s: %.3f us against %.3f us (%s), ratio %.2f, goal %s\n", f.what.c_str(),
                        ours->second * 1e6, bare->second * 1e6, f.reference.c_str(),
                        ours->second / bare->second, f.goal.c_str());
        }
        std::fflush(stdout);
    }

private:
    std::vector<Figure> figures_;
    std::map<std::string, double> seconds_;
};

// main() for a benchmark file that prints figures.
inline int runWithFigures(int argc, char** argv, std::vector<Figure> figures) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter(std::move(figures));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

} // namespace bench
