// Cost of the calendar's conversions, against a well-known constant-time days-to-civil
// conversion (400-year eras) as the baseline. Prints the ratio IDate(serial) / baseline at the
// end; the goal is at most 1.5.
#include "calendar/Date.h"
#include "calendar/DateDigits.h"
#include "text/MbString.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace taxlink {
namespace {

constexpr std::size_t kInputCount = 4096; // a power of two, indexed with a mask

// The same scattered day numbers for every benchmark, so the branch predictor cannot learn a
// walk through consecutive days.
const std::array<std::int32_t, kInputCount>& Serials() {
    static const std::array<std::int32_t, kInputCount> serials = [] {
        std::array<std::int32_t, kInputCount> values{};
        std::uint32_t state = 12345u;
        for (std::int32_t& value : values) {
            state = state * 1664525u + 1013904223u;
            value = static_cast<std::int32_t>(state % static_cast<std::uint32_t>(kLastSerial + 1));
        }
        return values;
    }();
    return serials;
}

struct Civil {
    std::int32_t year, month, day;
};

// Baseline: days to civil date by eras of 400 years (146097 days), counted from March 1.
Civil BaselineDaysToCivil(std::int32_t serial) {
    const std::int32_t z = serial + 641731 + 306; // days since 0000-03-01
    const std::int32_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto dayOfEra = static_cast<std::uint32_t>(z - era * 146097);
    const std::uint32_t yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::uint32_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::uint32_t mp = (5 * dayOfYear + 2) / 153;
    const std::uint32_t day = dayOfYear - (153 * mp + 2) / 5 + 1;
    const std::uint32_t month = mp < 10 ? mp + 3 : mp - 9;
    const std::int32_t year =
        static_cast<std::int32_t>(yearOfEra) + era * 400 + (month <= 2 ? 1 : 0);
    return {year, static_cast<std::int32_t>(month), static_cast<std::int32_t>(day)};
}

void BM_BaselineDaysToCivil(benchmark::State& state) {
    const auto& serials = Serials();
    std::size_t i = 0;
    for (auto _ : state) {
        Civil civil = BaselineDaysToCivil(serials[i++ & (kInputCount - 1)]);
        benchmark::DoNotOptimize(civil);
    }
}
BENCHMARK(BM_BaselineDaysToCivil);

void BM_IDateFromSerial(benchmark::State& state) {
    const auto& serials = Serials();
    std::size_t i = 0;
    for (auto _ : state) {
        IDate date(serials[i++ & (kInputCount - 1)]);
        benchmark::DoNotOptimize(date);
    }
}
BENCHMARK(BM_IDateFromSerial);

void BM_SetDate(benchmark::State& state) {
    std::vector<Civil> inputs;
    for (std::int32_t serial : Serials()) {
        const IDate date(serial);
        inputs.push_back({date.year, date.month, date.day});
    }
    IDate date(0);
    std::size_t i = 0;
    for (auto _ : state) {
        const Civil& in = inputs[i++ & (kInputCount - 1)];
        date.SetDate(in.year, in.month, in.day);
        benchmark::DoNotOptimize(date);
    }
}
BENCHMARK(BM_SetDate);

void BM_DateToDigitsYearMonthDay(benchmark::State& state) {
    std::vector<IDate> dates;
    for (std::int32_t serial : Serials())
        dates.emplace_back(serial);
    MbString out;
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(DateToDigits(dates[i++ & (kInputCount - 1)], 0x70, out));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_DateToDigitsYearMonthDay);

// Passes every run on to the console, in plain text, and keeps its time per operation for the
// ratio: the median when repetitions were asked for, otherwise the one run.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    RatioReporter() : ConsoleReporter(OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            const std::string& name = run.run_name.function_name;
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                nsPerOp_[name] = run.GetAdjustedCPUTime();
                fromMedian_.insert(name);
            } else if (run.run_type == Run::RT_Iteration && fromMedian_.count(name) == 0) {
                nsPerOp_[name] = run.GetAdjustedCPUTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void PrintRatio() const {
        const auto baseline = nsPerOp_.find("BM_BaselineDaysToCivil");
        const auto fromSerial = nsPerOp_.find("BM_IDateFromSerial");
        if (baseline == nsPerOp_.end() || fromSerial == nsPerOp_.end() || baseline->second <= 0)
            return;
        std::printf("\nIDate(serial) / baseline: %.2f (goal: at most 1.50)\n",
                    fromSerial->second / baseline->second);
    }

  private:
    std::map<std::string, double> nsPerOp_;
    std::set<std::string> fromMedian_;
};

} // namespace
} // namespace taxlink

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    taxlink::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio();
    benchmark::Shutdown();
    return 0;
}
