#pragma once
// The console report of a benchmark run, then one line per figure: our time, the bare reference
// measured in the same run, their ratio and the goal. The machine is shared, so a ratio is the
// figure to read; times alone say little. A figure whose runs are missing is named on stderr and
// fails the run (unless a --benchmark_filter left them out on purpose), as does a run that stopped
// with an error.

#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace bench {

struct Figure {
    std::string what;
    std::string ours;      // benchmark name, or counter name when `of` is given
    std::string reference; // benchmark name, or counter name when `of` is given
    std::string goal;      // in words, printed as is
    std::string of = "";   // a benchmark that timed both itself, into counters in seconds
};

class RatioReporter : public benchmark::ConsoleReporter {
public:
    explicit RatioReporter(std::vector<Figure> figures)
        : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular), figures_(std::move(figures)) {}

    // Single runs by name; with repetitions, their median stands for them.
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred) {
                ++failed_;
                continue;
            }
            const bool single = run.run_type == Run::RT_Iteration && run.iterations > 0;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (!single && !median) continue;
            const std::string name = run.run_name.function_name;
            if (single && medians_.count(name)) continue;
            if (median) medians_.insert(name);
            seconds_[name] = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            for (const auto& [counter, value] : run.counters)
                counters_[name][counter] = value.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        for (const Figure& f : figures_) {
            if (!f.of.empty()) {

                auto& c = counters_[f.of];
                if (!c.count(f.ours) || !c.count(f.reference) || c[f.reference] <= 0) {
                    missing(f);
                    continue;
                }
                std::printf(
                    "FIGURE %s: %.3f us against %.3f us (%s, the two interleaved), ratio %.2f, goal %s\n",
                    f.what.c_str(), c[f.ours] * 1e6, c[f.reference] * 1e6, f.reference.c_str(),
                    c[f.ours] / c[f.reference], f.goal.c_str());
                continue;
            }
            const auto ours = seconds_.find(f.ours);
            const auto bare = seconds_.find(f.reference);
            if (ours == seconds_.end() || bare == seconds_.end() || bare->second <= 0) {
                missing(f);
                continue;
            }
            std::printf("FIGURE %s: %.3f us against %.3f us (%s), ratio %.3g, goal %s\n", f.what.c_str(),
                        ours->second * 1e6, bare->second * 1e6, f.reference.c_str(),
                        ours->second / bare->second, f.goal.c_str());
        }
        std::fflush(stdout);
    }

    int missingFigures() const { return missing_; }
    int failedRuns() const { return failed_; }

private:
    void missing(const Figure& f) {
        ++missing_;
        std::fprintf(stderr, "no FIGURE %s: no run of %s\n", f.what.c_str(),
                     (f.of.empty() ? f.ours : f.of).c_str());
    }

    int missing_ = 0;
    int failed_ = 0; // runs that stopped with an error (SkipWithError)
    std::vector<Figure> figures_;
    std::map<std::string, double> seconds_;
    std::map<std::string, std::map<std::string, double>> counters_;
    std::set<std::string> medians_;
};

// main() for every benchmark file (`figures` may be empty): non-zero when a run failed or a figure
// is missing.
inline int runWithFigures(int argc, char** argv, std::vector<Figure> figures) {
    bool filtered = false;
    for (int i = 1; i < argc; ++i)
        filtered = filtered || std::string(argv[i]).rfind("--benchmark_filter", 0) == 0;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter(std::move(figures));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return reporter.failedRuns() || (reporter.missingFigures() && !filtered) ? 1 : 0;
}

} // namespace bench
