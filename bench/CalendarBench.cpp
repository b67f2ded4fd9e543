// Cost of the calendar's conversions, against a well-known constant-time days-to-civil
// conversion (400-year eras) as the baseline, and of the date digits against a plain writer of the
// same bytes into an MbString. Prints the ratios at the end: IDate(serial) at most 1.5 times its
// baseline, DateToDigits at most 1.5 times its.
#include "calendar/Date.h"
#include "calendar/DateDigits.h"
#include "text/MbString.h"

#include "RatioReporter.h"

#include <benchmark/benchmark.h>

#include <array>
#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>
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

// The reference: the same eight digits written plainly into the same kind of string,
// std::to_chars for the year, two digits at a time for month and day, then one Assign.
char* PutTwoDigits(char* at, std::int32_t value) {
    at[0] = static_cast<char>('0' + value / 10);
    at[1] = static_cast<char>('0' + value % 10);
    return at + 2;
}

void BM_ToCharsYearMonthDay(benchmark::State& state) {
    std::vector<IDate> dates;
    for (std::int32_t serial : Serials())
        dates.emplace_back(serial);
    MbString out;
    std::size_t i = 0;
    for (auto _ : state) {
        const IDate& date = dates[i++ & (kInputCount - 1)];
        if (date.serial == 0) {
            out.Clear();
        } else {
            char buffer[32];
            char* end = std::to_chars(buffer, buffer + sizeof buffer, date.year).ptr;
            end = PutTwoDigits(end, date.month);
            end = PutTwoDigits(end, date.day);
            out.Assign(std::string_view(buffer, static_cast<std::size_t>(end - buffer)));
        }
        benchmark::DoNotOptimize(out.Length());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ToCharsYearMonthDay);

} // namespace
} // namespace taxlink

int main(int argc, char** argv) {
    return taxlink::bench::RunWithRatios(
        argc, argv,
        {{"IDate(serial) / baseline", "BM_IDateFromSerial", "BM_BaselineDaysToCivil", 1.5},
         {"DateToDigits / to_chars writer", "BM_DateToDigitsYearMonthDay", "BM_ToCharsYearMonthDay",
          1.5}});
}
