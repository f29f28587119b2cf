#pragma once
// The console report of a benchmark run, then one line per figure: our time, the bare reference
// measured in the same run, their ratio and the goal. The machine is shared, so a ratio is the
// figure to read; times alone say little.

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
                if (!c.count(f.ours) || !c.count(f.reference) || c[f.reference] <= 0) continue;
                std::printf(
                    "FIGURE %s: %.3f us against %.3f us (%s, the two interleaved), ratio %.2f, goal %s\n",
                    f.what.c_str(), c[f.ours] * 1e6, c[f.reference] * 1e6, f.reference.c_str(),
                    c[f.ours] / c[f.reference], f.goal.c_str());
                continue;
            }
            const auto ours = seconds_.find(f.ours);
            const auto bare = seconds_.find(f.reference);
            if (ours == seconds_.end() || bare == seconds_.end() || bare->second <= 0) continue;
            std::printf("FIGURE %s: %.3f us against %.3f us (%s), ratio %.3g, goal %s\n", f.what.c_str(),
                        ours->second * 1e6, bare->second * 1e6, f.reference.c_str(),
                        ours->second / bare->second, f.goal.c_str());
        }
        std::fflush(stdout);
    }

private:
    std::vector<Figure> figures_;
    std::map<std::string, double> seconds_;
    std::map<std::string, std::map<std::string, double>> counters_;
    std::set<std::string> medians_;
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
