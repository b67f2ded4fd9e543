#include "calendar/Date.h"

#include "tests/support/FixedClock.h"
#include "tests/support/ScopedTimeZone.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <ctime>
#include <ostream>
#include <string>

namespace taxlink {
namespace {

// The module constant is evaluated by the compiler, so it exists before any start-up code.
static_assert(kDate20191001.serial == 95601 && kDate20191001.year == 2019 &&
              kDate20191001.month == 10 && kDate20191001.day == 1 && !kDate20191001.adjusted);

::testing::AssertionResult Reads(const IDate& date, std::int32_t year, std::int32_t month,
                                 std::int32_t day) {
    // The flag and the day number are left out on purpose of the comparison: callers check those
    // separately, so that a failure shows which part is wrong.
    if (date.year == year && date.month == month && date.day == day)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "reads " << date.year << "-" << date.month << "-" << date.day << ", expected " << year
           << "-" << month << "-" << day;
}

// Month lengths written out here, independently of the calendar's own arithmetic.
int DaysIn(int year, int month) {
    // Indexed by month - 1, so the month must be 1 to 12.
    static const int kLength[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The century rule matters inside the range: 1900 has a February of 28 days, 2000 one of 29.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return kLength[month - 1] + (month == 2 && leap ? 1 : 0);
}

// Every day of the range: SetDate keeps it unchanged, the day number counts up by one from 0,
// and the day number alone gives the date back. This is what proves the loop-free conversion.
TEST(IDate, EveryDayOfTheRangeRoundTripsThroughItsDayNumber) {
    // The day number the current day must have. It advances together with d and is never reset, so
    // one missing or extra day anywhere would put all later days out of step.
    std::int32_t expected = 0;
    // One object is reused for the whole walk, so fields left over from the day before would show
    // up as a mismatch.
    IDate date(0);
    for (int y = 1758; y <= 9999; ++y) {
        for (int m = 1; m <= 12; ++m) {
            const int length = DaysIn(y, m);
            for (int d = 1; d <= length; ++d, ++expected) {
                date.SetDate(y, m, d);
                const IDate fromSerial(expected);
                // MonthOfSerial and DayOfSerial are given the known year and month, not the
                // results of the calls before them, so each function is tested by itself. The
                // first day, 1758-01-01, passes as serial 0 with the flag clear, although it
                // shares its fields with the empty date.
                const bool good = date.serial == expected && !date.adjusted && date.year == y &&
                                  date.month == m && date.day == d && fromSerial.year == y &&
                                  fromSerial.month == m && fromSerial.day == d &&
                                  !fromSerial.adjusted && YearOfSerial(expected) == y &&
                                  MonthOfSerial(expected, y) == m &&
                                  DayOfSerial(expected, y, m) == d;
                if (!good) {
                    ADD_FAILURE() << y << "-" << m << "-" << d << ": SetDate gives serial "
                                  << date.serial << " adjusted " << date.adjusted << " "
                                  << date.year << "-" << date.month << "-" << date.day << "; IDate("
                                  << expected << ") reads " << fromSerial.year << "-"
                                  << fromSerial.month << "-" << fromSerial.day;
                    // Stops at the first bad day, since one fault in the arithmetic could
                    // otherwise report up to three million failures.
                    return;
                }
            }
        }
    }
    // The loop leaves the counter one past the last day, at 3010328, hence the minus one.
    EXPECT_EQ(expected - 1, kLastSerial);
}

// The first three numbers are the arguments; serial, the read fields and the flag are what the
// date must then hold. They differ when a day rolls over, a month wraps or the input is rejected.
struct YmdCase {
    const char* name;
    std::int32_t year, month, day;
    std::int32_t serial;
    std::int32_t readYear, readMonth, readDay;
    bool adjusted;
};

void PrintTo(const YmdCase& c, std::ostream* os) {
    *os << c.name;
}

class IDateFromYearMonthDay : public ::testing::TestWithParam<YmdCase> {};

// Two rows traced through SetDate: month 25 of 2019 adds (25 - 1) / 12 = 2 years and leaves 24 %
// 12 + 1 = 1, so January 2021 with the flag clear. February 31 of 2019 has day number 95328 + 31 +
// 31 - 1 = 95389, which reads back as March 3, so the flag is set. Month -12 becomes 0 after its
// single wrap, which is no valid month, and gives the empty date.
TEST_P(IDateFromYearMonthDay, StoresTheExpectedDay) {
    const YmdCase& c = GetParam();
    const IDate date(c.year, c.month, c.day);
    EXPECT_EQ(date.serial, c.serial);
    EXPECT_TRUE(Reads(date, c.readYear, c.readMonth, c.readDay));
    EXPECT_EQ(date.adjusted, c.adjusted);
}

// A day number of 0 with the fields 1758-01-01 is the empty date.
INSTANTIATE_TEST_SUITE_P(
    Cases, IDateFromYearMonthDay,
    ::testing::Values(
        // Plain dates and the ends of the range.
        YmdCase{"Reference", 2019, 10, 1, 95601, 2019, 10, 1, false},
        YmdCase{"Year2000", 2000, 1, 1, 88388, 2000, 1, 1, false},
        YmdCase{"FirstDayIsEmpty", 1758, 1, 1, 0, 1758, 1, 1, false},
        YmdCase{"SecondDay", 1758, 1, 2, 1, 1758, 1, 2, false},
        YmdCase{"LastDay", 9999, 12, 31, 3010327, 9999, 12, 31, false},
        YmdCase{"BeforeRange", 1757, 12, 31, 0, 1758, 1, 1, true},
        YmdCase{"AfterRange", 10000, 1, 1, 0, 1758, 1, 1, true},
        // Days past the end of their month roll over, and say so.
        YmdCase{"Feb29CommonYear", 2019, 2, 29, 95387, 2019, 3, 1, true},
        YmdCase{"Feb29LeapYear", 2020, 2, 29, 95752, 2020, 2, 29, false},
        YmdCase{"Feb30LeapYear", 2020, 2, 30, 95753, 2020, 3, 1, true},
        YmdCase{"Feb31CommonYear", 2019, 2, 31, 95389, 2019, 3, 3, true},
        YmdCase{"Apr31", 2019, 4, 31, 95448, 2019, 5, 1, true},
        YmdCase{"Feb29Of1900", 1900, 2, 29, 51923, 1900, 3, 1, true},
        YmdCase{"Feb29Of2000", 2000, 2, 29, 88447, 2000, 2, 29, false},
        YmdCase{"Dec31Stays", 2019, 12, 31, 95692, 2019, 12, 31, false},
        // Days outside 1 to 31 never borrow from a neighbouring month.
        YmdCase{"Day0", 2019, 3, 0, 0, 1758, 1, 1, true},
        YmdCase{"Day32", 2019, 1, 32, 0, 1758, 1, 1, true},
        YmdCase{"NegativeDay", 2019, 1, -1, 0, 1758, 1, 1, true},
        // Month wrap alone is no adjustment.
        YmdCase{"Month13", 2019, 13, 1, 95693, 2020, 1, 1, false},
        YmdCase{"Month25", 2019, 25, 1, 96059, 2021, 1, 1, false},
        YmdCase{"Month24", 2019, 24, 31, 96058, 2020, 12, 31, false},
        YmdCase{"Month0", 2019, 0, 1, 95297, 2018, 12, 1, false},
        YmdCase{"MonthMinus11", 2019, -11, 5, 94967, 2018, 1, 5, false},
        YmdCase{"MonthMinus12WrapsOnlyOnce", 2019, -12, 5, 0, 1758, 1, 1, true},
        YmdCase{"WrapIntoTheRange", 1757, 13, 1, 0, 1758, 1, 1, false},
        YmdCase{"WrapOutOfTheRange", 1758, 0, 31, 0, 1758, 1, 1, true},
        YmdCase{"WrapDownToTheLastDay", 10000, 0, 31, 3010327, 9999, 12, 31, false},
        YmdCase{"WrapPastTheLastDay", 9999, 13, 1, 0, 1758, 1, 1, true},
        YmdCase{"RollOverPastTheLastDay", 9999, 11, 31, 3010297, 9999, 12, 1, true},
        // Extreme arguments must neither overflow nor land inside the range.
        YmdCase{"HugeMonth", 2019, INT_MAX, 1, 0, 1758, 1, 1, true},
        YmdCase{"HugeYearAndMonth", INT_MAX, 13, 1, 0, 1758, 1, 1, true},
        YmdCase{"LowestYearAndMonth", INT_MIN, INT_MIN, 1, 0, 1758, 1, 1, true},
        YmdCase{"LowestYearMonth0", INT_MIN, 0, 1, 0, 1758, 1, 1, true}),
    [](const auto& p) { return std::string(p.param.name); });

// storedSerial differs from serial for numbers outside the range, because the constructor then
// resets the day number to 0 as well as the fields.
struct SerialCase {
    const char* name;
    std::int32_t serial;
    std::int32_t storedSerial;
    std::int32_t year, month, day;
    bool adjusted;
};

void PrintTo(const SerialCase& c, std::ostream* os) {
    *os << c.name;
}

class IDateFromSerial : public ::testing::TestWithParam<SerialCase> {};

// The flag is what tells a rejected number from a real 0: both store 1758-01-01 with serial 0, but
// 0 itself leaves the flag clear.
TEST_P(IDateFromSerial, DerivesTheFields) {
    const SerialCase& c = GetParam();
    const IDate date(c.serial);
    EXPECT_EQ(date.serial, c.storedSerial);
    EXPECT_TRUE(Reads(date, c.year, c.month, c.day));
    EXPECT_EQ(date.adjusted, c.adjusted);
}

// Outside 0 to 3010327 there is no date to derive: such a number gives the empty date.
INSTANTIATE_TEST_SUITE_P(
    Cases, IDateFromSerial,
    ::testing::Values(SerialCase{"Empty", 0, 0, 1758, 1, 1, false},
                      SerialCase{"One", 1, 1, 1758, 1, 2, false},
                      SerialCase{"SecondYear", 365, 365, 1759, 1, 1, false},
                      SerialCase{"Reference", 95601, 95601, 2019, 10, 1, false},
                      SerialCase{"Last", 3010327, 3010327, 9999, 12, 31, false},
                      SerialCase{"Negative", -1, 0, 1758, 1, 1, true},
                      SerialCase{"PastTheEnd", 3010328, 0, 1758, 1, 1, true},
                      SerialCase{"Lowest", INT_MIN, 0, 1758, 1, 1, true},
                      SerialCase{"Highest", INT_MAX, 0, 1758, 1, 1, true}),
    [](const auto& p) { return std::string(p.param.name); });

// Each SetDate decides `adjusted` afresh and replaces the whole earlier date.
TEST(IDate, SetDateReplacesTheEarlierDateAndFlag) {
    // February 29 of a common year rolls over to March 1, which provides a set flag for the next
    // call to clear.
    IDate date(2019, 2, 29);
    ASSERT_TRUE(date.adjusted);
    date.SetDate(2024, 1, 5);
    // January 5 lies four days after the start of its year.
    EXPECT_EQ(date.serial, YearStartSerial(2024) + 4);
    EXPECT_TRUE(Reads(date, 2024, 1, 5));
    EXPECT_FALSE(date.adjusted);
    // Month 13 alone would wrap to January 2025; it is day 0 that makes the whole date empty.
    date.SetDate(2024, 13, 0);
    EXPECT_EQ(date.serial, 0);
    EXPECT_TRUE(Reads(date, 1758, 1, 1));
    EXPECT_TRUE(date.adjusted);
}

// The two largest years do not fit a signed 32-bit integer, so they hold the parameter to being
// unsigned. 4000000100 divides by 100 but not by 400 and is therefore no leap year.
TEST(IsLeapYear, FollowsTheGregorianRule) {
    const struct {
        std::uint32_t year;
        bool leap;
    } cases[] = {{1900, false},       {2100, false},       {2000, true},  {2024, true},
                 {2400, true},        {2019, false},       {1758, false}, {1760, true},
                 {9996, true},        {9999, false},       {1800, false}, {1600, true},
                 {4000000000u, true}, {4000000100u, false}};
    for (const auto& c : cases)
        EXPECT_EQ(IsLeapYear(c.year), c.leap) << c.year;
}

// February 31 counts as valid here because SetDate relies on it: a day up to 31 must get through
// this check to be rolled over into the next month.
TEST(IsValidDate, ChecksRangesButNotMonthLengths) {
    const struct {
        std::int32_t year, month, day;
        bool valid;
    } cases[] = {{1758, 1, 1, true},     {9999, 12, 31, true},     {2019, 2, 31, true},
                 {1757, 12, 31, false},  {10000, 1, 1, false},     {2019, 0, 1, false},
                 {2019, 13, 1, false},   {2019, 1, 0, false},      {2019, 1, 32, false},
                 {INT_MIN, 1, 1, false}, {2019, INT_MAX, 1, false}};
    for (const auto& c : cases)
        EXPECT_EQ(IsValidDate(c.year, c.month, c.day), c.valid)
            << c.year << "-" << c.month << "-" << c.day;
}

// March starts after 31 + 28 = 59 days, or 60 in a leap year. The 0 for months 0 and 13 is the
// same value as for January, so the result alone does not reveal a bad month.
TEST(DaysBeforeMonth, CountsFebruaryByTheYear) {
    const struct {
        std::int32_t year, month, days;
    } cases[] = {{2019, 1, 0},  {2019, 2, 31}, {2019, 3, 59},   {2019, 12, 334},
                 {2020, 2, 31}, {2020, 3, 60}, {2020, 12, 335}, {1900, 3, 59},
                 {2000, 3, 60}, {2019, 0, 0},  {2019, 13, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(DaysBeforeMonth(c.year, c.month), c.days) << c.year << "-" << c.month;
}

// For 2019 the sum is 365 * 2019 + 504 - 20 + 5 - 642096 = 95328, the leap days being counted up
// to 2018. The value for 10000 is one past the last valid day number.
TEST(YearStartSerial, CountsFromTheFirstDayOfTheRange) {
    EXPECT_EQ(YearStartSerial(1758), 0);
    EXPECT_EQ(YearStartSerial(1759), 365);
    EXPECT_EQ(YearStartSerial(2019), 95328);
    EXPECT_EQ(YearStartSerial(10000), 3010328);
    EXPECT_EQ(YearStartSerial(1), -641731);
    // Year 0 shows the unsigned divisions: year - 1 wraps to 4294967295.
    EXPECT_EQ(YearStartSerial(0), 1040887473);
}

// The year by the cycles of days since 0001-01-01, step by step in unsigned 32-bit arithmetic,
// written out here apart from the calendar's own code.
std::int32_t YearByCycles(std::int32_t serial) {
    // Days since 0001-01-01; a serial below -641731 wraps to a very large count instead of going
    // negative.
    const std::uint32_t n = static_cast<std::uint32_t>(serial) + 641731u;
    const std::uint32_t c400 = n / 146097u;
    std::uint32_t r = n - 146097u * c400;
    const std::uint32_t c100 = r / 36524u;
    r = r - 36524u * c100;
    const std::uint32_t c4 = r / 1461u;
    r = r - 1461u * c4;
    const std::uint32_t c1 = r / 365u;
    const std::uint32_t y0 = 400u * c400 + 100u * c100 + 4u * c4 + c1;
    const std::uint32_t y1 = y0 + 1u;
    const std::uint32_t startOfNext = 365u * y1 + y0 / 4u - y0 / 100u + y0 / 400u - 642096u;
    // Settles the last day of a cycle. For 2020-12-31, serial 96058, the remainder 1460 gives c1 =
    // 4 and y0 = 2020 already; 2021 starts at 96059, so y0 is the answer. On ordinary days y0 is
    // one year short and y1 is taken.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(serial) >= startOfNext ? y1 : y0);
}

// INT_MAX and INT_MIN share a year because their wrapped day counts are neighbours, 2148125378 and
// 2148125379.
TEST(YearOfSerial, IsDefinedForEveryDayNumber) {
    const struct {
        std::int32_t serial;
        std::int32_t year;
    } cases[] = {{INT_MAX, 5881368},
                 {INT_MIN, 5881368},
                 {-641732, 11759222},
                 {1073741823, 2941563},
                 {-641731, 1},
                 {-1, 1757},
                 {1073099786, 2939805},
                 {1073099787, 2939805},
                 {3010328, 10000},
                 {kLastSerial, 9999},
                 {0, 1758}};
    for (const auto& c : cases) {
        // Without this check a slip made in both computations would pass the sweeps below, which
        // merely compare the two with each other.
        EXPECT_EQ(YearByCycles(c.serial), c.year) << c.serial; // the reference itself
        EXPECT_EQ(YearOfSerial(c.serial), c.year) << c.serial;
    }
    // Across the whole 32-bit range, with a step that reaches every residue of the cycles.
    constexpr std::int64_t kStep = 9973;
    // The counter has 64 bits because the last step goes beyond INT_MAX, which would overflow a
    // 32-bit one. The sweep takes about 430,000 samples.
    for (std::int64_t serial = INT_MIN; serial <= INT_MAX; serial += kStep) {
        const auto s = static_cast<std::int32_t>(serial);
        if (YearOfSerial(s) != YearByCycles(s)) {
            ADD_FAILURE() << "day number " << s << ": " << YearOfSerial(s) << ", expected "
                          << YearByCycles(s);
            return;
        }
    }
    // Both sides of where the day count stops fitting the loop-free conversion.
    for (std::int32_t serial = 1073099786 - 1000; serial <= 1073099786 + 1000; ++serial)
        ASSERT_EQ(YearOfSerial(serial), YearByCycles(serial)) << serial;
    // The other switch between the two methods: -641731 is the first number for the loop-free
    // conversion, and -641732 already goes to the wrapping cycle count.
    for (std::int32_t serial = -641731 - 1000; serial <= -641731 + 1000; ++serial)
        ASSERT_EQ(YearOfSerial(serial), YearByCycles(serial)) << serial;
}

// Given a day outside the year, the month stays within January to December.
TEST(MonthOfSerial, StaysWithinTheTwelveMonths) {
    // The day before January 1 has offset -1, which falls under the January test.
    EXPECT_EQ(MonthOfSerial(YearStartSerial(2019) - 1, 2019), 1);
    // Offset 365 leaves 365 - 59 = 306 days since March 1. Without the cap the formula would give
    // (5 * 306 + 2) / 153 + 3 = 13.
    EXPECT_EQ(MonthOfSerial(YearStartSerial(2020), 2019), 12);
    EXPECT_EQ(MonthOfSerial(YearStartSerial(2020) + 400, 2019), 12);
}

struct ClockCase {
    const char* name;
    std::optional<LocalTime> now;
    std::int32_t year, month, day;
    bool adjusted;
};

class SetTodayFromAClock : public ::testing::TestWithParam<ClockCase> {};

// Today is the date the clock handed in shows, up to its day's last millisecond; a clock that
// cannot tell, or shows a moment the calendar cannot hold, gives the empty date.
TEST_P(SetTodayFromAClock, TakesTheDateItShows) {
    const ClockCase& c = GetParam();
    testing::FixedClock clock(c.now);
    IDate today(2019, 10, 1);
    today.SetToday(clock);
    EXPECT_EQ(clock.reads, 1);
    EXPECT_EQ(today.year, c.year);
    EXPECT_EQ(today.month, c.month);
    EXPECT_EQ(today.day, c.day);
    EXPECT_EQ(today.adjusted, c.adjusted);
    EXPECT_EQ(today.serial == 0, c.year == kFirstYear);
}

const ClockCase kClockCases[] = {
    {"LastMillisecondOfTheDay", LocalTime{2024, 1, 15, 23, 59, 59, 999}, 2024, 1, 15, false},
    {"Midnight", LocalTime{2024, 1, 16, 0, 0, 0, 0}, 2024, 1, 16, false},
    {"LeapDay", LocalTime{2024, 2, 29, 23, 59, 59, 999}, 2024, 2, 29, false},
    {"LastDay", LocalTime{9999, 12, 31, 23, 59, 59, 999}, 9999, 12, 31, false},
    {"BeyondTheCalendar", LocalTime{10000, 1, 1, 0, 0, 0, 0}, 1758, 1, 1, true},
    {"NoTimeToBeHad", std::nullopt, 1758, 1, 1, true},
};

INSTANTIATE_TEST_SUITE_P(Clocks, SetTodayFromAClock, ::testing::ValuesIn(kClockCases),
                         [](const auto& p) { return std::string(p.param.name); });

std::tm LocalNow() {
    return testing::LocalFields(std::time(nullptr));
}

// Compared with the C library's own local date, read before and after so that a midnight in
// between cannot fail the test.
TEST(IDate, SetTodayGivesTheLocalDate) {
    const std::tm before = LocalNow();
    IDate today(0);
    today.SetToday();
    const std::tm after = LocalNow();
    // The C library counts years from 1900 and months from 0.
    const auto matches = [&](const std::tm& t) {
        return today.year == t.tm_year + 1900 && today.month == t.tm_mon + 1 &&
               today.day == t.tm_mday;
    };
    EXPECT_TRUE(matches(before) || matches(after))
        << today.year << "-" << today.month << "-" << today.day;
    EXPECT_FALSE(today.adjusted);
    // Rebuilds the date from its own fields, so a day number that disagrees with them is caught.
    EXPECT_EQ(today.serial, IDate(today.year, today.month, today.day).serial);
    // Holds as long as the machine's clock is set later than 2019-10-01.
    EXPECT_GT(today.serial, kDate20191001.serial);
}

class SetTodayInZone : public ::testing::TestWithParam<testing::TestZone> {};

// Today is the zone's date, not UTC's: a fixed zone's date is worked out from UTC and its offset
// alone, and the one with daylight saving is held to the C library's own local date.
TEST_P(SetTodayInZone, GivesTheDateOfThatZone) {
    const testing::TestZone& zone = GetParam();
    const testing::ScopedTimeZone scope(zone.tz);
    const auto expectedAt = [&](std::time_t moment) { return testing::FieldsInZone(zone, moment); };
    const std::time_t before = std::time(nullptr);
    if (zone.fixedOffset) {
        const std::tm local = testing::LocalFields(before);
        const std::tm shifted = expectedAt(before);
        ASSERT_TRUE(local.tm_hour == shifted.tm_hour && local.tm_mday == shifted.tm_mday)
            << "the C library did not take the zone " << zone.tz;
    }
    IDate today(0);
    today.SetToday();
    const std::time_t after = std::time(nullptr);
    const auto matches = [&](const std::tm& t) {
        return today.year == t.tm_year + 1900 && today.month == t.tm_mon + 1 &&
               today.day == t.tm_mday;
    };
    EXPECT_TRUE(matches(expectedAt(before)) || matches(expectedAt(after)))
        << today.year << "-" << today.month << "-" << today.day;
    EXPECT_FALSE(today.adjusted);
}

// The zone names become part of the test names, so they must be unique and made of characters
// GoogleTest accepts there.
INSTANTIATE_TEST_SUITE_P(FarOffZones, SetTodayInZone, ::testing::ValuesIn(testing::kFarOffZones),
                         [](const auto& p) { return std::string(p.param.name); });

} // namespace
} // namespace taxlink
