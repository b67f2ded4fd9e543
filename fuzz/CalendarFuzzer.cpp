// IDate, IEraDate and DateToDigits over any 32-bit input, against a calendar counted out year by
// year and month by month, and the year-of-day-number steps done in plain unsigned arithmetic.
#include "calendar/Date.h"
#include "calendar/DateDigits.h"
#include "calendar/EraDate.h"
#include "fuzz/FuzzSupport.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace taxlink::fuzz {
namespace {

// Checks the date types against a second calendar and aborts on the first disagreement. January 1
// of 1758 is day 0; a table of year starts turns a date into a day number, and a search in the
// same table turns the number back into a date. One input supplies a day number, a year, month and
// day, and flags. The date built from the number and the one built from its parts each pass the
// era check first, then the digits check, which relies on the era.
constexpr std::int64_t kMonthLengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

bool Leap(std::int64_t year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

std::int64_t MonthLength(std::int64_t year, int month) {
    return kMonthLengths[month - 1] + (month == 2 && Leap(year) ? 1 : 0);
}

// Day numbers of January 1 for 1758 to 10000, counted one year at a time.
const std::vector<std::int64_t>& YearStarts() {
    // Built on the first call and shared from then on. Entry i belongs to year 1758 + i, so entry
    // 1 is 365.
    static const std::vector<std::int64_t> starts = [] {
        std::vector<std::int64_t> s{0};
        for (std::int64_t year = 1758; year < 10000; ++year)
            s.push_back(s.back() + (Leap(year) ? 366 : 365));
        return s;
    }();
    return starts;
}

// The day may run past the month's end and then counts on into the next month: February 30 of 2023
// gets the number of March 2. The year must lie within the table.
std::int64_t DayNumber(std::int64_t year, int month, std::int64_t day) {
    std::int64_t n = YearStarts()[static_cast<std::size_t>(year - 1758)];
    for (int m = 1; m < month; ++m)
        n += MonthLength(year, m);
    return n + day - 1;
}

struct Civil {
    std::int64_t year;
    int month;
    std::int64_t day;
    bool operator==(const Civil& o) const {
        return year == o.year && month == o.month && day == o.day;
    }
    bool operator<(const Civil& o) const {
        return year != o.year ? year < o.year : month != o.month ? month < o.month : day < o.day;
    }
};

// A negative serial would leave no entry before the one found, so CheckDate tests the range first.
// For 365 the first later start is entry 2: the year is 1758 + 2 - 1 = 1759 and rest is 365 - 365
// = 0, January 1.
Civil CivilOf(std::int64_t serial) {
    const auto& starts = YearStarts();
    const auto next = std::upper_bound(starts.begin(), starts.end(), serial);
    const std::int64_t year = 1758 + (next - starts.begin()) - 1;
    std::int64_t rest = serial - *(next - 1);
    int month = 1;
    while (rest >= MonthLength(year, month))
        rest -= MonthLength(year, month++);
    return {year, month, rest + 1};
}

// The year of a day number by whole cycles of 400, 100, 4 and 1 years, all of it unsigned 32-bit,
// as defined for every input.
std::int32_t CycleYearOfSerial(std::int32_t serial) {
    const auto yearStart = [](std::uint32_t year) {
        const std::uint32_t before = year - 1u;
        return 365u * year + before / 4u - before / 100u + before / 400u - 642096u;
    };
    // n counts days from January 1 of year 1, so serial 0 becomes 641731. A negative serial wraps,
    // which unsigned arithmetic defines.
    const std::uint32_t n = static_cast<std::uint32_t>(serial) + 641731u;
    const std::uint32_t c400 = n / 146097u;
    std::uint32_t r = n - 146097u * c400;
    const std::uint32_t c100 = r / 36524u;
    r -= 36524u * c100;
    const std::uint32_t c4 = r / 1461u;
    r -= 1461u * c4;
    const std::uint32_t c1 = r / 365u;
    const std::uint32_t y0 = 400u * c400 + 100u * c100 + 4u * c4 + c1;
    // On the last day of a 4-year or 400-year cycle a quotient reaches 4 and y0 + 1 is one year
    // too many. Serial 1095, December 31 of 1760, gives c1 = 4 and y0 = 1760; 1761 starts at 1096,
    // so the answer stays y0.
    return static_cast<std::int32_t>(
        static_cast<std::uint32_t>(serial) >= yearStart(y0 + 1u) ? y0 + 1u : y0);
}

// First days of eras 1 to 20.
constexpr std::array<Civil, 20> kEraFirstDays = {{
    {1764, 1, 1}, {1772, 1, 1},  {1781, 1, 1},   {1789, 1, 1}, {1801, 1, 1},
    {1804, 1, 1}, {1818, 1, 1},  {1830, 1, 1},   {1844, 1, 1}, {1848, 1, 1},
    {1854, 1, 1}, {1860, 1, 1},  {1861, 1, 1},   {1864, 1, 1}, {1865, 4, 7},
    {1868, 9, 8}, {1912, 7, 30}, {1926, 12, 25}, {1989, 1, 8}, {2019, 5, 1},
}};

void CheckDate(const IDate& date, const std::string& detail) {
    Require(date.serial >= 0 && date.serial <= kLastSerial, "a date's day number is in range",
            detail);
    const Civil civil = CivilOf(date.serial);
    Require(civil == Civil{date.year, date.month, date.day},
            "year, month and day are the calendar date of the day number", detail);

    // The era: the last era whose first day is not after the date.
    int era = 0;
    for (const Civil& first : kEraFirstDays)
        if (!(civil < first))
            ++era;
    // Dates before era 1 count from 1750, so 1758 gives 8. January 7 of 1989 is era 18, year 64;
    // the next day is era 19, year 1.
    const std::int64_t eraYear =
        era == 0 ? civil.year - 1750 : civil.year - kEraFirstDays[era - 1].year + 1;
    IEraDate eraDate;
    eraDate.Set(date);
    Require(eraDate.era == era && eraDate.eraYear == eraYear && eraDate.month == civil.month &&
                eraDate.day == civil.day,
            "IEraDate", detail);
}

void CheckDigits(const IDate& date, std::uint32_t flags, const std::string& detail) {
    std::string expected;
    if (date.serial != 0) {
        if ((flags & 0x90) == 0x90) {
            IEraDate eraDate;
            eraDate.Set(date);
            if (eraDate.era >= 16)
                expected =
                    std::string(1, "MTSHR"[eraDate.era - 16]) + ZeroPadded(2, eraDate.eraYear);
        } else if (flags & 0x10) {
            expected = ZeroPadded(4, date.year);
        }
        // Eras below 16 have no letter, and then month and day are dropped as well. With flags
        // 0xF0, April 30 of 2019 gives H310430 and a date in 1860 gives nothing.
        const bool eraWithoutLetter = (flags & 0x90) == 0x90 && expected.empty();
        if (!eraWithoutLetter && (flags & 0x20))
            expected += ZeroPadded(2, date.month);
        if (!eraWithoutLetter && (flags & 0x40))
            expected += ZeroPadded(2, date.day);
    }
    // The old text makes the check fail if DateToDigits appends to out or leaves it untouched.
    MbString out("left over from before");
    const std::int32_t length = DateToDigits(date, flags, out);
    Require(out.View() == expected && length == static_cast<std::int32_t>(expected.size()),
            "DateToDigits", detail);
}

} // namespace
} // namespace taxlink::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace taxlink;
    using namespace taxlink::fuzz;
    Input input(data, size);
    const std::string detail(data, data + size);
    const std::int32_t serial = input.I32();
    const std::int32_t year = input.I32();
    const std::int32_t month = input.I32();
    const std::int32_t day = input.I32();
    const std::uint32_t flags = input.U32();

    Require(YearOfSerial(serial) == CycleYearOfSerial(serial),
            "YearOfSerial by whole cycles, for any day number", detail);

    const IDate bySerial(serial);
    CheckDate(bySerial, detail);
    if (serial >= 0 && serial <= kLastSerial)
        Require(bySerial.serial == serial && !bySerial.adjusted,
                "a day number in range is kept as it is", detail);
    else
        Require(bySerial.serial == 0 && bySerial.adjusted,
                "a day number out of range gives the empty date, adjusted", detail);
    CheckDigits(bySerial, flags, detail);

    // SetDate: the month wraps into the year first, once below 1, by whole years above 12.
    std::int64_t wrappedYear = year;
    std::int64_t wrappedMonth = month;
    // Twelve is added just once: month 0 becomes December of the year before, but month -12
    // becomes 0 and the date is invalid.
    if (wrappedMonth <= 0) {
        wrappedMonth += 12;
        wrappedYear -= 1;
    } else if (wrappedMonth > 12) {
        wrappedYear += (wrappedMonth - 1) / 12;
        wrappedMonth = (wrappedMonth - 1) % 12 + 1;
    }
    // Days up to 31 pass in every month, the excess rolling over. December has 31 days, so nothing
    // rolls past the end of 9999.
    const bool valid = wrappedYear >= 1758 && wrappedYear <= 9999 && wrappedMonth >= 1 &&
                       wrappedMonth <= 12 && day >= 1 && day <= 31;
    const IDate byDate(year, month, day);
    CheckDate(byDate, detail);
    if (valid) {
        const std::int64_t expected = DayNumber(wrappedYear, static_cast<int>(wrappedMonth), day);
        Require(byDate.serial == expected, "the day number of a valid date", detail);
        // The comparison uses the wrapped year and month, so month 13 alone does not count as an
        // adjustment, while February 30 does.
        const bool moved =
            !(CivilOf(expected) == Civil{wrappedYear, static_cast<int>(wrappedMonth), day});
        Require(byDate.adjusted == moved, "adjusted exactly when the day rolled over", detail);
    } else {
        Require(byDate.serial == 0 && byDate.adjusted, "an invalid date is empty, adjusted",
                detail);
    }
    CheckDigits(byDate, flags, detail);
    return 0;
}
