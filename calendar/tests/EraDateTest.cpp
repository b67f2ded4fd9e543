/*
 * Checks that a date maps to the right Japanese era and year within it, and that the era tables
 * agree with one another. The start dates are checked while compiling, the dates run as
 * parameterized cases through EraIndex and EraYear, and the table tests walk names, initials and
 * letters side by side. Eras count from 0, and one index picks the same era in all of those
 * tables.
 */
#include "calendar/EraDate.h"
#include "calendar/EraTable.h"

#include "base/LeadByteTable.h"
#include "calendar/DateDigits.h"

#include <gtest/gtest.h>

#if defined(_WIN32)
#include <windows.h>
#else
#include <iconv.h>
#endif

#include <ostream>
#include <set>
#include <string>
#include <string_view>

namespace taxlink {
namespace {

// The start dates are compile-time values: full dates, ascending.
constexpr bool StartsAreAscendingFullDates() {
    for (std::size_t k = 0; k < kEraStart.size(); ++k) {
        if (kEraStart[k].adjusted || kEraStart[k].serial <= 0)
            return false;
        // The k > 0 test must come first, because k - 1 would wrap at 0. Equal neighbours fail as
        // well as falling ones.
        if (k > 0 && kEraStart[k].serial <= kEraStart[k - 1].serial)
            return false;
    }
    return true;
}
static_assert(StartsAreAscendingFullDates());

// `era` counts from 0 and `eraYear` from 1, so the first calendar year of an era, however short,
// is year 1.
struct EraCase {
    std::int32_t year, month, day;
    std::int32_t era, eraYear;
};

// GoogleTest finds this through the namespace of EraCase; without it a failing case would be
// printed as raw bytes.
void PrintTo(const EraCase& c, std::ostream* os) {
    *os << c.year << "-" << c.month << "-" << c.day;
}

// Test names may hold only letters, digits and underscores and must differ within one suite, so
// 1989-1-7 becomes "1989_1_7" and a date may be listed only once per instantiation.
std::string CaseName(const ::testing::TestParamInfo<EraCase>& info) {
    return std::to_string(info.param.year) + "_" + std::to_string(info.param.month) + "_" +
           std::to_string(info.param.day);
}

class EraOfDate : public ::testing::TestWithParam<EraCase> {};

TEST_P(EraOfDate, GivesTheEraAndItsYear) {
    const EraCase& c = GetParam();
    const IDate date(c.year, c.month, c.day);
    // A case whose date comes out adjusted stops here, since its expected values belong to the
    // date as written.
    ASSERT_FALSE(date.adjusted);
    EXPECT_EQ(IEraDate::EraIndex(date), c.era);
    // The year is the calendar year less the era's first year, plus one: 1912-7-29 gives 1912 -
    // 1868 + 1 = 45, and a day later the next era starts at 1.
    EXPECT_EQ(IEraDate::EraYear(date), c.eraYear);
}

// Both sides of every era boundary, then dates within eras and the ends of the calendar.
INSTANTIATE_TEST_SUITE_P(
    Boundaries, EraOfDate,
    ::testing::Values(
        EraCase{1763, 12, 31, 0, 13}, EraCase{1764, 1, 1, 1, 1}, EraCase{1771, 12, 31, 1, 8},
        EraCase{1772, 1, 1, 2, 1}, EraCase{1780, 12, 31, 2, 9}, EraCase{1781, 1, 1, 3, 1},
        EraCase{1788, 12, 31, 3, 8}, EraCase{1789, 1, 1, 4, 1}, EraCase{1800, 12, 31, 4, 12},
        EraCase{1801, 1, 1, 5, 1}, EraCase{1803, 12, 31, 5, 3}, EraCase{1804, 1, 1, 6, 1},
        EraCase{1817, 12, 31, 6, 14}, EraCase{1818, 1, 1, 7, 1}, EraCase{1829, 12, 31, 7, 12},
        EraCase{1830, 1, 1, 8, 1}, EraCase{1843, 12, 31, 8, 14}, EraCase{1844, 1, 1, 9, 1},
        EraCase{1847, 12, 31, 9, 4}, EraCase{1848, 1, 1, 10, 1}, EraCase{1853, 12, 31, 10, 6},
        EraCase{1854, 1, 1, 11, 1}, EraCase{1859, 12, 31, 11, 6}, EraCase{1860, 1, 1, 12, 1},
        EraCase{1860, 12, 31, 12, 1}, EraCase{1861, 1, 1, 13, 1}, EraCase{1863, 12, 31, 13, 3},
        EraCase{1864, 1, 1, 14, 1}, EraCase{1865, 4, 6, 14, 2}, EraCase{1865, 4, 7, 15, 1},
        EraCase{1868, 9, 7, 15, 4}, EraCase{1868, 9, 8, 16, 1}, EraCase{1912, 7, 29, 16, 45},
        EraCase{1912, 7, 30, 17, 1}, EraCase{1926, 12, 24, 17, 15}, EraCase{1926, 12, 25, 18, 1},
        EraCase{1989, 1, 7, 18, 64}, EraCase{1989, 1, 8, 19, 1}, EraCase{2019, 4, 30, 19, 31},
        EraCase{2019, 5, 1, 20, 1}),
    CaseName);

// Era years step on January 1, not on the anniversary of the start: 2019-10-1 is still year 1 and
// 2020-1-1 is year 2. The last case gives 9999 - 2019 + 1 = 7981.
INSTANTIATE_TEST_SUITE_P(Within, EraOfDate,
                         ::testing::Values(EraCase{1758, 1, 2, 0, 8}, EraCase{1800, 6, 1, 4, 12},
                                           EraCase{1868, 1, 1, 15, 4}, EraCase{2019, 10, 1, 20, 1},
                                           EraCase{2020, 1, 1, 20, 2},
                                           EraCase{9999, 12, 31, 20, 7981}),
                         CaseName);

TEST(IEraDate, TheEmptyDateReadsAsTheFirstDayOfTheCalendar) {
    const IDate empty(0);
    // A date made from 0 gets an ordinary answer, the same era 0 and year 8 that the 1758-1-2 case
    // expects.
    EXPECT_EQ(IEraDate::EraIndex(empty), 0);
    EXPECT_EQ(IEraDate::EraYear(empty), 8);
}

TEST(IEraDate, SetFillsEveryField) {
    IEraDate split;
    split.Set(IDate(1989, 1, 7));
    EXPECT_EQ(split.eraYear, 64);
    EXPECT_EQ(split.month, 1);
    EXPECT_EQ(split.day, 7);
    EXPECT_EQ(split.era, 18);
    // The same object is set again with a date that differs in all four fields, so a value left
    // over from the first call would show.
    split.Set(IDate(2019, 5, 1));
    EXPECT_EQ(split.eraYear, 1);
    EXPECT_EQ(split.month, 5);
    EXPECT_EQ(split.day, 1);
    EXPECT_EQ(split.era, 20);
}

// Each name is exactly two whole double-byte characters of code page 932, and no two agree.
TEST(EraTable, NamesAreTwoDoubleByteCharactersEach) {
    const LeadByteTable cp932 = LeadByteTable::CodePage932();
    std::set<std::string_view> distinct;
    for (std::size_t era = 0; era < kEraName.size(); ++era) {
        const std::string_view name = kEraName[era];
        // This must stop the test on failure, because the next check reads bytes 0 and 2.
        ASSERT_EQ(name.size(), 4u) << "era " << era;
        EXPECT_TRUE(cp932.IsLead(name[0]) && cp932.IsLead(name[2])) << "era " << era;
        distinct.insert(name);
    }
    // The set drops repeats, so two equal names would make it smaller than the table.
    EXPECT_EQ(distinct.size(), kEraName.size());
    EXPECT_EQ(kEraName.front(), "\x95\xF3\x97\xEF"); // 宝暦
    EXPECT_EQ(kEraName.back(), "\x97\xDF\x98\x61");  // 令和
}

// The names as they are written, converted here to code page 932 by the system's own tables.
constexpr const char* kEraNamesUtf8[kEraCount] = {
    u8"宝暦", u8"明和", u8"安永", u8"天明", u8"寛政", u8"亨和", u8"文化",
    u8"文政", u8"天保", u8"弘化", u8"嘉永", u8"安政", u8"万延", u8"文久",
    u8"元治", u8"慶応", u8"明治", u8"大正", u8"昭和", u8"平成", u8"令和",
};

// Gives an empty string on any failure, which the caller's four-byte check then reports as a
// missing conversion.
std::string Utf8ToCodePage932(const std::string& utf8) {
#if defined(_WIN32)
    wchar_t wide[16];
    // The flag makes malformed UTF-8 fail with 0 instead of being replaced. The length is passed,
    // so no terminator is converted or counted.
    const int units = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(),
                                          static_cast<int>(utf8.size()), wide, 16);
    char out[32];
    BOOL lossy = FALSE;
    const int bytes =
        units > 0 ? WideCharToMultiByte(932, 0, wide, units, out, sizeof out, nullptr, &lossy) : 0;
    // `lossy` is set when a character has no place in the code page and a default was put in its
    // stead; such a result is refused.
    return bytes > 0 && !lossy ? std::string(out, static_cast<std::size_t>(bytes)) : "";
#else
    // The target encoding comes first, the source second.
    const iconv_t convert = iconv_open("CP932", "UTF-8");
    if (convert == reinterpret_cast<iconv_t>(-1))
        return "";
    // iconv takes a pointer to non-const text, hence the copy.
    std::string in = utf8;
    char out[32];
    char* source = in.data();
    char* target = out;
    std::size_t sourceLeft = in.size(), targetLeft = sizeof out;
    const std::size_t result = iconv(convert, &source, &sourceLeft, &target, &targetLeft);
    iconv_close(convert);
    // A positive result counts inexact conversions and an error is the largest size_t, so only 0
    // will do. iconv lowers targetLeft as it writes: 32 - 28 leaves a four-byte name.
    return result == 0 ? std::string(out, sizeof out - targetLeft) : "";
#endif
}

// Every name byte for byte: the table holds Shift-JIS text, and any one byte off is another name.
TEST(EraTable, EachNameIsItsEraInCodePage932) {
    for (std::int32_t era = 0; era < kEraCount; ++era) {
        const std::string expected = Utf8ToCodePage932(kEraNamesUtf8[era]);
        ASSERT_EQ(expected.size(), 4u) << "era " << era << ": no conversion";
        EXPECT_EQ(kEraName[static_cast<std::size_t>(era)], expected) << "era " << era;
    }
}

// The initials give 慶応 a "K", but the digit form has letters only from 明治 on.
TEST(EraTable, InitialsAgreeWithTheEraLettersFromMeijiOn) {
    ASSERT_EQ(kEraInitials.size(), static_cast<std::size_t>(kEraCount));
    for (std::int32_t era = 0; era < kEraCount; ++era) {
        const char initial = kEraInitials[static_cast<std::size_t>(era)];
        if (era >= 16)
            EXPECT_EQ(EraLetter(era), initial) << "era " << era;
        else
            EXPECT_EQ(EraLetter(era), -1) << "era " << era;
        // Era 15 is the odd one out: it has an initial but no letter. Below it both are absent, as
        // '?' and -1.
        EXPECT_EQ(initial == '?', era < 15) << "era " << era;
    }
}

} // namespace
} // namespace taxlink
