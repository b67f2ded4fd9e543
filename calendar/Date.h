// IDate: one day of the proleptic Gregorian calendar from 1758-01-01 to 9999-12-31, held both as
// a day number (the ordering key) and as year, month and day. Everything but SetToday is
// constexpr, so the module constants are fixed at compile time and need no start-up code.
#pragma once

#include "base/CivilFromDays.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace taxlink {

class ClockApi; // base/Clock.h

inline constexpr std::int32_t kFirstYear = 1758;
inline constexpr std::int32_t kLastYear = 9999;
// Day number of 9999-12-31; 0 is 1758-01-01 and also the empty date.
inline constexpr std::int32_t kLastSerial = 3010327;

constexpr bool IsValidDate(std::int32_t year, std::int32_t month, std::int32_t day) noexcept {
    return year >= kFirstYear && year <= kLastYear && month >= 1 && month <= 12 && day >= 1 &&
           day <= 31;
}

constexpr bool IsLeapYear(std::uint32_t year) noexcept {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

namespace date_detail {

// The month lengths of a common year, the one table of them; a leap year's February has 29.
inline constexpr std::array<std::int32_t, 12> kMonthDays = {31, 28, 31, 30, 31, 30,
                                                            31, 31, 30, 31, 30, 31};

constexpr std::array<std::int32_t, 12> DaysBeforeEachMonth() noexcept {
    std::array<std::int32_t, 12> before{};
    for (std::size_t m = 1; m < before.size(); ++m)
        before[m] = before[m - 1] + kMonthDays[m - 1];
    return before;
}

// Days in a common year before each month: 0, 31, 59, ...
inline constexpr std::array<std::int32_t, 12> kDaysBefore = DaysBeforeEachMonth();

} // namespace date_detail

// Days in the months before `month` (1 to 12) of `year`; 0 for a month outside that range.
constexpr std::int32_t DaysBeforeMonth(std::int32_t year, std::int32_t month) noexcept {
    if (month < 1 || month > 12)
        return 0;
    const bool leap = IsLeapYear(static_cast<std::uint32_t>(year));
    return date_detail::kDaysBefore[static_cast<std::size_t>(month - 1)] +
           (leap && month > 2 ? 1 : 0);
}

// Day number of January 1 of `year`. The leap-day divisions take year - 1 as unsigned, and the
// whole sum wraps as unsigned, so no input is undefined; only years 1 and up are meaningful.
constexpr std::int32_t YearStartSerial(std::int32_t year) noexcept {
    const auto y = static_cast<std::uint32_t>(year);
    const std::uint32_t before = y - 1u;
    return static_cast<std::int32_t>(365u * y + before / 4u - before / 100u + before / 400u -
                                     642096u);
}

namespace date_detail {

// Length of a month from 1 to 12, February by the year.
constexpr std::int32_t DaysInMonth(std::int32_t year, std::int32_t month) noexcept {
    return kMonthDays[static_cast<std::size_t>(month - 1)] +
           (month == 2 && IsLeapYear(static_cast<std::uint32_t>(year)) ? 1 : 0);
}

// Days from 0000-03-01 to 1758-01-01.
inline constexpr std::uint32_t kMarchEpochOffset = 642037;
// The day numbers whose day count from 0000-03-01 the loop-free conversion takes: from
// 0001-01-01 on, and up to where that count stops fitting.
inline constexpr std::int32_t kFirstExactSerial = -641731;
inline constexpr std::int32_t kLastExactSerial =
    static_cast<std::int32_t>(civil::kLastMarchDay - kMarchEpochOffset);

constexpr civil::Date CivilOfSerial(std::int32_t serial) noexcept {
    return civil::FromMarchDays(static_cast<std::uint32_t>(serial) + kMarchEpochOffset);
}

// The year by whole 400-, 100-, 4- and 1-year cycles of the days since 0001-01-01, all in
// unsigned 32-bit arithmetic, so that every day number has a defined year (a negative one wraps
// to a day count far in the future). It is no second calendar conversion: within the days that
// civil::FromMarchDays takes the two agree, and beyond them the year is what this wrapping
// arithmetic makes of it (from day number -641732 down, not the Gregorian year of the count),
// which is the year that YearOfSerial promises there.
constexpr std::int32_t YearOfSerialByCycles(std::int32_t serial) noexcept {
    const std::uint32_t n = static_cast<std::uint32_t>(serial) + 641731u;
    const std::uint32_t c400 = n / 146097u;
    std::uint32_t rest = n - 146097u * c400;
    const std::uint32_t c100 = rest / 36524u;
    rest -= 36524u * c100;
    const std::uint32_t c4 = rest / 1461u;
    rest -= 1461u * c4;
    const std::uint32_t c1 = rest / 365u;
    const std::uint32_t y0 = 400u * c400 + 100u * c100 + 4u * c4 + c1;
    // The last day of a 4- or 400-year cycle leaves c1 or c100 at 4: one year short.
    const auto next = static_cast<std::int32_t>(y0 + 1u);
    return static_cast<std::uint32_t>(serial) >= static_cast<std::uint32_t>(YearStartSerial(next))
               ? next
               : static_cast<std::int32_t>(y0);
}

} // namespace date_detail

// Calendar year of a day number. Outside the days the loop-free conversion is exact for, the
// cycle count gives the year its unsigned arithmetic defines.
constexpr std::int32_t YearOfSerial(std::int32_t serial) noexcept {
    if (serial >= date_detail::kFirstExactSerial && serial <= date_detail::kLastExactSerial)
        return date_detail::CivilOfSerial(serial).year;
    return date_detail::YearOfSerialByCycles(serial);
}

// Month of a day number, given its year. A day before the year gives January and one after it
// December, as a walk over the twelve month lengths would.
constexpr std::int32_t MonthOfSerial(std::int32_t serial, std::int32_t year) noexcept {
    const std::int64_t d = std::int64_t{serial} - YearStartSerial(year);
    const std::int64_t january = date_detail::DaysInMonth(year, 1);
    const std::int64_t february = date_detail::DaysInMonth(year, 2);
    if (d < january)
        return 1;
    if (d < january + february)
        return 2;
    const std::int64_t sinceMarch = d - january - february;
    // March to December: 306 days in every year.
    if (sinceMarch >= 365 - date_detail::kDaysBefore[2])
        return 12;
    return static_cast<std::int32_t>((5 * sinceMarch + 2) / 153 + 3);
}

// Day of month of a day number, given its year and month.
constexpr std::int32_t DayOfSerial(std::int32_t serial, std::int32_t year,
                                   std::int32_t month) noexcept {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(serial) -
                                     static_cast<std::uint32_t>(YearStartSerial(year)) -
                                     static_cast<std::uint32_t>(DaysBeforeMonth(year, month)) + 1u);
}

class IDate {
  public:
    std::int32_t serial = 0;
    std::int32_t year = kFirstYear;
    std::int32_t month = 1;
    std::int32_t day = 1;
    // The stored date is not the one asked for (rolled over, or empty because out of range).
    bool adjusted = false;

    // A day number outside 0 to 3010327 has no date in the range: it gives the empty date with
    // `adjusted` set.
    constexpr explicit IDate(std::int32_t serialNumber) noexcept : serial(serialNumber) {
        if (serialNumber < 0 || serialNumber > kLastSerial) {
            SetEmpty();
            return;
        }
        UpdateFields();
    }

    constexpr IDate(std::int32_t y, std::int32_t m, std::int32_t d) noexcept { SetDate(y, m, d); }

    // Months below 1 wrap into the previous year once (0 is December, -11 January); months above
    // 12 carry whole years forward. A day past the end of its month (up to 31) rolls over into
    // the next month and sets `adjusted`; anything out of range gives the empty date with
    // `adjusted` set.
    constexpr void SetDate(std::int32_t y, std::int32_t m, std::int32_t d) noexcept {
        // 64 bits, so that wrapping a month never overflows the year.
        std::int64_t wrappedYear = y;
        std::int64_t wrappedMonth = m;
        if (wrappedMonth <= 0) {
            wrappedMonth += 12;
            wrappedYear -= 1;
        } else if (wrappedMonth > 12) {
            wrappedYear += (wrappedMonth - 1) / 12;
            wrappedMonth = (wrappedMonth - 1) % 12 + 1;
        }
        if (wrappedYear < kFirstYear || wrappedYear > kLastYear ||
            !IsValidDate(static_cast<std::int32_t>(wrappedYear),
                         static_cast<std::int32_t>(wrappedMonth), d)) {
            SetEmpty();
            return;
        }
        const auto yy = static_cast<std::int32_t>(wrappedYear);
        const auto mm = static_cast<std::int32_t>(wrappedMonth);
        const std::int32_t number = YearStartSerial(yy) + DaysBeforeMonth(yy, mm) + d - 1;
        if (static_cast<std::uint32_t>(number) > static_cast<std::uint32_t>(kLastSerial)) {
            SetEmpty();
            return;
        }
        serial = number;
        // A day within its month is already the calendar date of the number just computed.
        if (d <= date_detail::DaysInMonth(yy, mm)) {
            year = yy;
            month = mm;
            day = d;
            adjusted = false;
            return;
        }
        UpdateFields();
        adjusted = year != yy || month != mm || day != d;
    }

    // Sets the local date that `clock` shows now (the entry's native::Clock(), or a test's).
    // When the clock cannot tell, the date becomes empty with `adjusted` set.
    void SetToday(ClockApi& clock) noexcept;
    // The same from the C runtime's clock, for code that is handed no clock: an engine built
    // from the authors' kit (kit/example/EraEngine.cpp). The program's own code passes its clock.
    void SetToday() noexcept;

  private:
    constexpr void UpdateFields() noexcept {
        const civil::Date fields = date_detail::CivilOfSerial(serial);
        year = fields.year;
        month = fields.month;
        day = fields.day;
    }

    constexpr void SetEmpty() noexcept {
        serial = 0;
        year = kFirstYear;
        month = 1;
        day = 1;
        adjusted = true;
    }
};

inline constexpr IDate kDate20191001{2019, 10, 1};

} // namespace taxlink
