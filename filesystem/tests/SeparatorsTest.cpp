/*
 * Checks which bytes count as path separators, a matter of both the path style and the lead-byte
 * table. Windows style takes either slash and Posix style only the forward one, while a trail byte
 * with the backslash's value never counts. Each case runs through the search and the end test
 * together, so the two cannot drift apart on the same text.
 */
#include "filesystem/Separators.h"

#include <gtest/gtest.h>

#include <string>

namespace taxlink {
namespace {

const LeadByteTable kCp932 = LeadByteTable::CodePage932();

// 0x95 0x5C is 表, 0x83 0x5C is ソ: trail bytes with the backslash's value.
struct SeparatorCase {
    const char* name;
    PathStyle style;
    std::string text;
    // Byte offset, or -1 without a separator. In TrailByteThenSeparator the bytes 0x83 0x5C fill
    // offsets 3 and 4, so the real separator is at 5.
    std::int32_t last; // FindLastSeparator
    bool endsWith;     // EndsWithSeparator
};

void PrintTo(const SeparatorCase& c, std::ostream* os) {
    *os << c.name;
}

class SeparatorRule : public ::testing::TestWithParam<SeparatorCase> {};

TEST_P(SeparatorRule, FindsOnlySeparatorsThatStandAsCharacters) {
    const SeparatorCase& c = GetParam();
    EXPECT_EQ(FindLastSeparator(c.text, c.style, kCp932), c.last);
    EXPECT_EQ(EndsWithSeparator(c.text, c.style, kCp932), c.endsWith);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SeparatorRule,
    ::testing::Values(
        SeparatorCase{"Empty", PathStyle::Windows, "", -1, false},
        SeparatorCase{"NoSeparator", PathStyle::Windows, "name.txt", -1, false},
        SeparatorCase{"BackslashInWindowsStyle", PathStyle::Windows, "C:\\a\\b", 4, false},
        SeparatorCase{"SlashInWindowsStyle", PathStyle::Windows, "C:\\a/b", 4, false},
        SeparatorCase{"BackslashIsANameByteInPosixStyle", PathStyle::Posix, "/a\\b", 0, false},
        SeparatorCase{"TrailingSlashInPosixStyle", PathStyle::Posix, "/home/", 5, true},
        SeparatorCase{"TrailingBackslash", PathStyle::Windows, "C:\\dir\\", 6, true},
        SeparatorCase{"TrailByteIsNoSeparator", PathStyle::Windows, "C:\\\x95\x5C", 2, false},
        SeparatorCase{"TrailByteThenSeparator", PathStyle::Windows, "C:\\\x83\x5C\\", 5, true},
        SeparatorCase{"TrailByteInPosixStyle", PathStyle::Posix, "/\x95\x5C", 0, false}));

TEST(PreferredSeparator, IsTheStylesOwn) {
    EXPECT_EQ(PreferredSeparator(PathStyle::Windows), '\\');
    EXPECT_EQ(PreferredSeparator(PathStyle::Posix), '/');
}

} // namespace
} // namespace taxlink
