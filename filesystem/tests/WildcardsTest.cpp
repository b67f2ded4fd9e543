// The find functions' wildcards as the library matches them where the system does not.
#include "filesystem/Wildcards.h"

#include "tests/support/Printable.h"

#include <gtest/gtest.h>

#include <ostream>

namespace taxlink {
namespace {

const LeadByteTable kCp932 = LeadByteTable::CodePage932();
// Takes each byte as a character, to show what a question mark does with the same name when no
// lead bytes are known.
const LeadByteTable kSingle = LeadByteTable::SingleByte();

struct WildcardCase {
    const char* pattern;
    const char* name;
    // The pattern must cover the name from its first byte to its last, and letter case counts.
    bool matches;
};

void PrintTo(const WildcardCase& c, std::ostream* os) {
    *os << testing::Printable(c.pattern) << " on " << testing::Printable(c.name);
}

class Wildcards : public ::testing::TestWithParam<WildcardCase> {};

TEST_P(Wildcards, MatchTheWholeName) {
    EXPECT_EQ(MatchesWildcards(GetParam().pattern, GetParam().name, kCp932), GetParam().matches)
        << GetParam().pattern << " / " << GetParam().name;
}

// A star may take nothing, so two stars match an empty name, while a question mark needs exactly
// one character. A star also has to try later places: against the same character twice, a star
// followed by that character must pass over the first one to end with the name. It moves by whole
// characters, so it cannot stop between 0x95 and 0x5C and take the trail byte for a backslash.
INSTANTIATE_TEST_SUITE_P(
    Cases, Wildcards,
    ::testing::Values(
        WildcardCase{"*", "anything", true}, WildcardCase{"*", ".", true},
        WildcardCase{"*.txt", "a.txt", true}, WildcardCase{"*.txt", "a.txt.gz", false},
        WildcardCase{"*.txt", "a.TXT", false}, WildcardCase{"a*b*c", "aXbYbZc", true},
        WildcardCase{"a*b*c", "aXbYbZ", false}, WildcardCase{"?.log", "c.log", true},
        WildcardCase{"?.log", "cc.log", false}, WildcardCase{"?", "", false},
        WildcardCase{"**", "", true}, WildcardCase{"a?", "a\x95\x5C", true},
        WildcardCase{"a??", "a\x95\x5C", false}, WildcardCase{"*\\", "\x95\x5C", false},
        WildcardCase{"\x95\x5C*", "\x95\x5C.txt", true},
        // A double-byte character matches only as a whole, never by its lead byte
        // alone, and its lead byte takes the pattern's next byte with it.
        WildcardCase{"a\x95\x5C", "a\x95", false}, WildcardCase{"a\x95\x5C", "a\x95\x5C", true},
        WildcardCase{"a\x95", "a\x95", true}, WildcardCase{"?\\", "\x95\x5C", false},
        WildcardCase{"*\\", "\x95\x5C\\", true}, WildcardCase{"\x95*", "\x95\x5C", false},
        WildcardCase{"*\x95\x5C", "\x95\x5C\x95\x5C", true},
        WildcardCase{"*.dat", "f000001.dat", true},
        WildcardCase{"f*.dat", "f000001.dat.old", false}, WildcardCase{"f*.dat", "f.dat", true},
        WildcardCase{"*a*", "", false}));

TEST(Wildcards, AQuestionMarkTakesOneUtf8Character) {
    const LeadByteTable utf8 = LeadByteTable::Utf8();
    EXPECT_TRUE(MatchesWildcards("?.txt", "\xE8\xA1\xA8.txt", utf8));
    // Byte by byte the question mark takes only 0xE8, and the pattern's dot then meets 0xA1.
    EXPECT_FALSE(MatchesWildcards("?.txt", "\xE8\xA1\xA8.txt", kSingle));
}

TEST(Wildcards, AUtf8CharacterMatchesOnlyAsAWhole) {
    const LeadByteTable utf8 = LeadByteTable::Utf8();
    EXPECT_TRUE(MatchesWildcards("\xE8\xA1\xA8*", "\xE8\xA1\xA8.txt", utf8));
    EXPECT_TRUE(MatchesWildcards("*\xE8\xA1\xA8", "a\xE8\xA1\xA8", utf8));
    // The name ends after two of the character's three bytes, and such a fragment does not match
    // the full character.
    EXPECT_FALSE(MatchesWildcards("\xE8\xA1\xA8", "\xE8\xA1", utf8));
    // The pattern's lead byte takes the star with it.
    EXPECT_FALSE(MatchesWildcards("\xE8\xA1*", "\xE8\xA1\xA8", utf8));
}

} // namespace
} // namespace taxlink
