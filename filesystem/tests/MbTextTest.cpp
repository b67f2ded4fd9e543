/*
 * Pins down text helpers that must walk a byte string one character at a time, because in code
 * page 932 the second byte of a character can have the value of a backslash. A lead-byte table
 * passed to the searches, cuts, copies and counts decides which bytes take the next one with them,
 * and the single-byte table shows the contrast on the same input. Positions, limits and results of
 * the bounded copy are in bytes; only CharCount works in characters.
 */
#include "filesystem/MbText.h"

#include <gtest/gtest.h>

#include <string>

namespace taxlink {
namespace {

const LeadByteTable kCp932 = LeadByteTable::CodePage932();

struct FindCase {
    const char* name;
    std::string text;
    // Both results are byte offsets into text, and -1 stands for no match.
    std::int32_t first;
    std::int32_t last;
};

// GoogleTest finds this by argument-dependent lookup, so a failing case shows its name instead of
// raw bytes.
void PrintTo(const FindCase& c, std::ostream* os) {
    *os << c.name;
}

class FindBackslash : public ::testing::TestWithParam<FindCase> {};

// 0x95 0x5C is 表: its trail byte has the backslash's value and must never be found.
TEST_P(FindBackslash, SkipsTrailBytesOnCodePage932) {
    EXPECT_EQ(FindFirstChar(GetParam().text, '\\', kCp932), GetParam().first);
    EXPECT_EQ(FindLastChar(GetParam().text, '\\', kCp932), GetParam().last);
}

// In TrailByteThenSeparator the byte at 0 takes the one at 1 with it, so the walk tests offsets 0,
// 2, 3 and 4 and finds backslashes at 2 and 4. A search backwards from the end could not tell a
// trail byte from a separator without that walk.
INSTANTIATE_TEST_SUITE_P(
    Cases, FindBackslash,
    ::testing::Values(FindCase{"FolderWithTrailingSeparator", "C:\\dir\\", 2, 6},
                      FindCase{"Empty", "", -1, -1}, FindCase{"NoSeparator", "abc", -1, -1},
                      FindCase{"TrailByteOnly", "C:\x95\x5C", -1, -1},
                      FindCase{"SeparatorThenTrailByte", "\\\x95\x5C", 0, 0},
                      FindCase{"TrailByteThenSeparator", "\x95\x5C\\x\\", 2, 4},
                      FindCase{"LoneLeadByteAtEnd", "a\\\x95", 1, 1},
                      // A lead byte swallows the byte after it, whatever its value.
                      FindCase{"LeadByteBeforeSeparator", "\x81\\\\", 2, 2}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(FindLastChar, ASingleByteCodePageTakesEveryByteAsACharacter) {
    EXPECT_EQ(FindLastChar("C:\x95\x5C", '\\', LeadByteTable::SingleByte()), 3);
    EXPECT_EQ(FindFirstChar("\x95\x5C", '\\', LeadByteTable::SingleByte()), 1);
}

TEST(FindLastChar, WalksTheLengthNotUpToATerminator) {
    // The explicit length keeps the zero byte; built from the literal alone, the string would end
    // after its first letter.
    const std::string text("a\0\\", 3);
    EXPECT_EQ(FindLastChar(text, '\\', kCp932), 2);
}

struct LeftCase {
    const char* name;
    std::string text;
    // Counted in bytes. A cut inside a character moves forward to its end, so the result can be
    // one byte longer than asked: count 2 on a, 0x95, 0x5C, b gives three bytes. Negative counts
    // give an empty text.
    std::int32_t count;
    std::string expected;
};

void PrintTo(const LeftCase& c, std::ostream* os) {
    *os << c.name;
}

class SafeLeftCut : public ::testing::TestWithParam<LeftCase> {};

TEST_P(SafeLeftCut, NeverSplitsADoubleByteCharacter) {
    EXPECT_EQ(SafeLeft(GetParam().text, GetParam().count, kCp932).Str(), GetParam().expected);
}

// The literals break off before b because b is a hex digit and would otherwise be read as part of
// the escape in front of it.
INSTANTIATE_TEST_SUITE_P(Cases, SafeLeftCut,
                         ::testing::Values(LeftCase{"Plain", "abc", 2, "ab"},
                                           LeftCase{"Zero", "abc", 0, ""},
                                           LeftCase{"Negative", "abc", -1, ""},
                                           LeftCase{"Whole", "abc", 3, "abc"},
                                           LeftCase{"PastTheEnd", "abc", 10, "abc"},
                                           LeftCase{"CutAfterLeadByte",
                                                    "a\x95\x5C"
                                                    "b",
                                                    2, "a\x95\x5C"},
                                           LeftCase{"CutBeforeLeadByte",
                                                    "a\x95\x5C"
                                                    "b",
                                                    1, "a"},
                                           LeftCase{"CutAfterCharacter",
                                                    "a\x95\x5C"
                                                    "b",
                                                    3, "a\x95\x5C"},
                                           LeftCase{"EmptyText", "", 2, ""}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(CopyBounded, ZeroFillsTheRestAndNeverWritesPastTheLimit) {
    // Two bytes more than the limit of 6, so that the X filling reveals a write beyond it.
    char target[8];
    std::fill(std::begin(target), std::end(target), 'X');
    // The result counts the copied text only, not the zero bytes that fill up the limit.
    EXPECT_EQ(CopyBounded(target, "ab", 6, kCp932), 2u);
    EXPECT_EQ(std::string(target, 6), std::string("ab\0\0\0\0", 6));
    EXPECT_EQ(target[6], 'X');
    EXPECT_EQ(target[7], 'X');
}

// A source that fills the limit leaves no room for a terminator, and none is added: the fifth byte
// is still X. A caller that needs a C string must keep a byte beyond the limit and set it to zero
// itself.
TEST(CopyBounded, CutsALongSourceAtTheLimit) {
    char target[5] = {'X', 'X', 'X', 'X', 'X'};
    EXPECT_EQ(CopyBounded(target, "abcdef", 4, kCp932), 4u);
    EXPECT_EQ(std::string(target, 4), "abcd");
    EXPECT_EQ(target[4], 'X');
}

// After ab one byte of the limit of 3 is left, but the next character needs two. It is dropped and
// its place zero-filled, where SafeLeft would have kept the character whole and run over.
TEST(CopyBounded, LeavesOutADoubleByteCharacterThatDoesNotFitWhole) {
    char target[4] = {'X', 'X', 'X', 'X'};
    EXPECT_EQ(CopyBounded(target, "ab\x95\x5C", 3, kCp932), 2u);
    EXPECT_EQ(std::string(target, 3), std::string("ab\0", 3));
    EXPECT_EQ(target[3], 'X');
}

// The copy ends where the text ends: at a zero byte, also one a lead byte would take as its
// second byte, which leaves that lead byte out with it.
TEST(CopyBounded, StopsAtTheTerminator) {
    const struct {
        const char* name;
        std::string source;
        std::string copied;
    } cases[] = {
        {"EmbeddedTerminator", std::string("a\0b", 3), "a"},
        {"TerminatorAfterALeadByte", std::string("\x81\0ab", 4), ""},
        {"TerminatorAfterACharacter", std::string("\x95\x5C\0ab", 5), "\x95\x5C"},
        {"LeadByteAtTheEnd", "a\x81", "a\x81"}, // a character of its own, as the walks have it
    };
    for (const auto& c : cases) {
        char target[6] = {'X', 'X', 'X', 'X', 'X', 'X'};
        EXPECT_EQ(CopyBounded(target, c.source, 5, kCp932), c.copied.size()) << c.name;
        // The expected buffer is the copied text padded with zeros to the limit of 5, so bytes of
        // the source behind its terminator would show up here.
        EXPECT_EQ(std::string(target, 5), c.copied + std::string(5 - c.copied.size(), '\0'))
            << c.name;
        EXPECT_EQ(target[5], 'X') << c.name;
    }
}

TEST(CompareBounded, ComparesOnlyTheFirstBytes) {
    EXPECT_EQ(CompareBounded("\\\\srv", "\\\\", 2), 0);
    // The first bytes are equal, then x (0x78) is above the backslash (0x5C). The result is
    // checked as exactly 1 here, not just as positive.
    EXPECT_EQ(CompareBounded("\\x", "\\\\", 2), 1);
    // A text that ends within the limit sorts before a longer one that starts with it.
    EXPECT_LT(CompareBounded("\\", "\\\\", 2), 0);
    EXPECT_EQ(CompareBounded("", "", 2), 0);
    EXPECT_GT(CompareBounded("\x95", "a", 1), 0); // bytes compare unsigned
}

TEST(CharCount, CountsADoubleByteCharacterOnce) {
    EXPECT_EQ(CharCount("\\\\", kCp932), 2u);
    EXPECT_EQ(CharCount("\\\\\x95\x5C", kCp932), 3u);
    EXPECT_EQ(CharCount("\\\\\x95\x5C", LeadByteTable::SingleByte()), 4u);
    // A lead byte with nothing after it counts as a character of its own.
    EXPECT_EQ(CharCount("a\x95", kCp932), 2u);
    EXPECT_EQ(CharCount("", kCp932), 0u);
}

TEST(IsTrailByteAt, DependsOnEveryByteBefore) {
    // The same byte pair reads differently after an odd and after an even run of lead bytes.
    EXPECT_TRUE(IsTrailByteAt("\x95\x5C", 1, kCp932));
    // The first 0x95 takes the second as its trail byte, which leaves 0x5C at offset 2 as a real
    // backslash. Looking only at the byte before it would give the wrong answer.
    EXPECT_FALSE(IsTrailByteAt("\x95\x95\x5C", 2, kCp932));
    // An offset past the end of the text is answered with false.
    EXPECT_FALSE(IsTrailByteAt("ab", 5, kCp932));
}

} // namespace
} // namespace taxlink
