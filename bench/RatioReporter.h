// A console reporter that keeps each benchmark's CPU time per operation (the median when
// repetitions were asked for, otherwise the one run) and prints the ratios of pairs of them at the
// end, each against its goal.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace taxlink::bench {

struct Ratio {
    const char* label;
    const char* measured;
    const char* baseline;
    double goal;
};

class RatioReporter : public benchmark::ConsoleReporter {
  public:
    explicit RatioReporter(std::vector<Ratio> ratios)
        : ConsoleReporter(OO_Tabular), ratios_(std::move(ratios)) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            const std::string& name = run.run_name.function_name;
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                timePerOp_[name] = run.GetAdjustedCPUTime();
                fromMedian_.insert(name);
            } else if (run.run_type == Run::RT_Iteration && fromMedian_.count(name) == 0) {
                timePerOp_[name] = run.GetAdjustedCPUTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void PrintRatios() const {
        std::printf("\n");
        for (const Ratio& ratio : ratios_) {
            const auto measured = timePerOp_.find(ratio.measured);
            const auto baseline = timePerOp_.find(ratio.baseline);
            if (measured == timePerOp_.end() || baseline == timePerOp_.end() ||
                baseline->second <= 0)
                continue;
            const double value = measured->second / baseline->second;
            std::printf("%s: %.2f (goal: at most %.2f)%s\n", ratio.label, value, ratio.goal,
                        value <= ratio.goal ? "" : "  MISSED");
        }
    }

  private:
    std::vector<Ratio> ratios_;
    std::map<std::string, double> timePerOp_;
    std::set<std::string> fromMedian_;
};

// Runs the benchmarks the command line selects and prints the ratios; the program's exit code.
inline int RunWithRatios(int argc, char** argv, std::vector<Ratio> ratios) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter(std::move(ratios));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}

} // namespace taxlink::bench
