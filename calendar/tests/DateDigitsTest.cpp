/*
 * Checks the text and length DateToDigits returns for a date and a selection of parts, and the
 * letter EraLetter gives an era number. One parameterized test runs two tables: ordinary
 * selections on 2019-10-01, then dates at the edges of the range and the eras. A sweep compares
 * the days after the empty date, under nine selections, with text built by snprintf. The sweep
 * takes its letters from EraLetter itself, so the last test pins those down separately.
 */
#include "calendar/DateDigits.h"

#include "calendar/EraDate.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>

namespace taxlink {
namespace {

struct DigitsCase {
    const char* name;
    std::int32_t year, month, day;
    // Bit 0x10 selects the year, 0x20 the month and 0x40 the day; 0x80 turns the year into era
    // letter and era year, but only together with 0x10.
    std::uint32_t flags;
    const char* text;
};

void PrintTo(const DigitsCase& c, std::ostream* os) {
    *os << c.name;
}

class DateToDigitsText : public ::testing::TestWithParam<DigitsCase> {};

// `out` starts with stale text every time: it must be replaced, also when nothing is written.
TEST_P(DateToDigitsText, ReplacesOutAndReturnsItsLength) {
    const DigitsCase& c = GetParam();
    MbString out("stale text");
    const std::int32_t length = DateToDigits(IDate(c.year, c.month, c.day), c.flags, out);
    EXPECT_EQ(out, c.text);
    // The length leaves out any terminator: R011001 returns 7, an empty result 0.
    EXPECT_EQ(length, static_cast<std::int32_t>(std::string(c.text).size()));
}

// 0xE0 has the era bit without the year bit, so only month and day appear; 0xFFFFFF7F sets every
// bit but 0x80 and so reads as 0x70.
INSTANTIATE_TEST_SUITE_P(
    Reference, DateToDigitsText,
    ::testing::Values(DigitsCase{"YearMonthDay", 2019, 10, 1, 0x70, "20191001"},
                      DigitsCase{"EraMonthDay", 2019, 10, 1, 0xF0, "R011001"},
                      DigitsCase{"Era", 2019, 10, 1, 0x90, "R01"},
                      DigitsCase{"EraMonth", 2019, 10, 1, 0xB0, "R0110"},
                      DigitsCase{"YearMonth", 2019, 10, 1, 0x30, "201910"},
                      DigitsCase{"MonthDay", 2019, 10, 1, 0x60, "1001"},
                      DigitsCase{"EraFlagWithoutYear", 2019, 10, 1, 0xE0, "1001"},
                      DigitsCase{"Year", 2019, 10, 1, 0x10, "2019"},
                      DigitsCase{"EraFlagAlone", 2019, 10, 1, 0x80, ""},
                      DigitsCase{"Nothing", 2019, 10, 1, 0x00, ""},
                      DigitsCase{"OtherBitsIgnored", 2019, 10, 1, 0xFFFFFF7Fu, "20191001"}),
    [](const auto& p) { return std::string(p.param.name); });

// An era's first calendar year is year 1, so 9999 gives 9999 - 2019 + 1 = 7981 and 2118 gives 100;
// both exceed the two-digit padding and are not cut. Where the era has no letter the whole text is
// empty, month and day included.
INSTANTIATE_TEST_SUITE_P(
    Edges, DateToDigitsText,
    ::testing::Values(DigitsCase{"FirstDayIsEmpty", 1758, 1, 1, 0x70, ""},
                      DigitsCase{"OutOfRangeIsEmpty", 1757, 12, 31, 0x70, ""},
                      DigitsCase{"SecondDay", 1758, 1, 2, 0x70, "17580102"},
                      DigitsCase{"NoLetterBeforeMeiji", 1868, 9, 7, 0x90, ""},
                      DigitsCase{"NoLetterDropsMonthAndDay", 1868, 9, 7, 0xF0, ""},
                      DigitsCase{"NoLetterForTheFirstEra", 1758, 1, 2, 0xF0, ""},
                      DigitsCase{"MeijiFirstDay", 1868, 9, 8, 0xF0, "M010908"},
                      DigitsCase{"TaishoLastDay", 1926, 12, 24, 0x90, "T15"},
                      DigitsCase{"ShowaLastDay", 1989, 1, 7, 0xF0, "S640107"},
                      DigitsCase{"HeiseiFirstDay", 1989, 1, 8, 0xF0, "H010108"},
                      DigitsCase{"HeiseiLastDay", 2019, 4, 30, 0x90, "H31"},
                      DigitsCase{"ReiwaFirstDay", 2019, 5, 1, 0x90, "R01"},
                      DigitsCase{"EraYear100InFull", 2118, 1, 1, 0x90, "R100"},
                      DigitsCase{"LastDayEraForm", 9999, 12, 31, 0xF0, "R79811231"},
                      DigitsCase{"LastDay", 9999, 12, 31, 0x70, "99991231"},
                      DigitsCase{"ZeroPadded", 2024, 1, 5, 0x70, "20240105"}),
    [](const auto& p) { return std::string(p.param.name); });

// The digits are written without a format string; over every day of the range and every
// selection they are what the printf formats "%0*d" and "%c%0*d" give.
TEST(DateToDigits, EveryDayAndSelectionMatchesThePrintfFormats) {
    const std::uint32_t selections[] = {0x10, 0x20, 0x40, 0x30, 0x60, 0x70, 0x90, 0xB0, 0xF0};
    MbString out;
    // Starts at 1 because day number 0 is the empty date, which has no digits to compare.
    for (std::int32_t serial = 1; serial <= kLastSerial; ++serial) {
        const IDate date(serial);
        IEraDate eraDate;
        eraDate.Set(date);
        const std::int32_t letter = EraLetter(eraDate.era);
        for (const std::uint32_t flags : selections) {
            // Stays empty, with length 0, when an era form is asked for but the era has no letter.
            char expected[64] = "";
            int length = 0;
            const bool era = (flags & 0x90) == 0x90;
            if (!era || letter >= 0) {
                if (era)
                    length += std::snprintf(expected + length, sizeof expected - length, "%c%0*d",
                                            letter, 2, eraDate.eraYear);
                else if (flags & 0x10)
                    length += std::snprintf(expected + length, sizeof expected - length, "%0*d", 4,
                                            date.year);
                if (flags & 0x20)
                    length += std::snprintf(expected + length, sizeof expected - length, "%0*d", 2,
                                            date.month);
                if (flags & 0x40)
                    length += std::snprintf(expected + length, sizeof expected - length, "%0*d", 2,
                                            date.day);
            }
            // The same out serves every call, so text left over from the previous selection would
            // show as a mismatch.
            const std::int32_t result = DateToDigits(date, flags, out);
            if (out != expected || result != length) {
                ADD_FAILURE() << date.year << "-" << date.month << "-" << date.day << " flags 0x"
                              << std::hex << flags << std::dec << ": \"" << out.CStr() << "\" ("
                              << result << "), expected \"" << expected << "\"";
                // Stops at the first mismatch; a general fault could otherwise report up to
                // 3010327 x 9 failures.
                return;
            }
        }
    }
}

TEST(EraLetter, OnlyTheErasFromMeijiOnHaveOne) {
    // 15 and 21 are the neighbours just outside the lettered range 16 to 20; -1 as a result means
    // no letter.
    const struct {
        std::int32_t era, letter;
    } cases[] = {{-1, -1},  {0, -1},   {15, -1},  {16, 'M'}, {17, 'T'},
                 {18, 'S'}, {19, 'H'}, {20, 'R'}, {21, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(EraLetter(c.era), c.letter) << "era " << c.era;
}

} // namespace
} // namespace taxlink
