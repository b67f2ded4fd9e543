/*
 * Checks the string class through its public calls, comparing results with literal bytes or with
 * the C runtime's output. The append calls return the string itself, so pieces can be chained and
 * land in call order. Replacement takes a lead-byte table, and the same two bytes are run through
 * two tables to show that the table decides what counts as a backslash.
 */
#include "text/MbString.h"
#include "text/HResultError.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

namespace taxlink {
namespace {

TEST(MbString, NullAndEmptyTextsGiveTheEmptyString) {
    EXPECT_TRUE(MbString(static_cast<const char*>(nullptr)).Empty());
    EXPECT_TRUE(MbString("").Empty());
    EXPECT_STREQ(MbString().CStr(), "");
}

TEST(MbString, AppendsTextIntegersAndFormattedPieces) {
    MbString s("v");
    s.Append('.').AppendInt(1).Append(".").AppendInt(-20).AppendInt(0);
    EXPECT_EQ(s, "v.1.-200");
    MbString digits;
    // The width is a minimum: 7 at width 4 becomes "0007", while 100 at width 2 keeps its three
    // digits.
    digits.AppendFormat("%0*d", 4, 7).AppendFormat("%c%0*d", 'R', 2, 100);
    EXPECT_EQ(digits, "0007R100");
    EXPECT_EQ(digits.Length(), 8u);
}

TEST(MbString, AppendIntWritesWhatPrintfWritesOverTheWholeRange) {
    // INT64_MIN has no positive counterpart in 64 bits, so a conversion that simply negates the
    // value would overflow here.
    const std::int64_t values[] = {
        0, 1, -1, 9, 10, -10, 99999, 2147483647, -2147483648LL, INT64_MAX, INT64_MIN};
    for (const std::int64_t value : values) {
        char expected[32];
        std::snprintf(expected, sizeof expected, "%lld", static_cast<long long>(value));
        EXPECT_EQ(MbString("x").AppendInt(value).Str(), std::string("x") + expected);
    }
}

TEST(MbString, LeftTakesBytesAndStopsAtTheEnd) {
    const MbString s("abc");
    EXPECT_EQ(s.Left(2), "ab");
    EXPECT_EQ(s.Left(0), "");
    EXPECT_EQ(s.Left(10), "abc");
}

struct ReplaceCase {
    const char* name;
    const char* text;
    const char* expected;
};

class ReplaceBackslash : public ::testing::TestWithParam<ReplaceCase> {};

// Doubling backslashes must leave the 0x5C trail byte of a double-byte character alone.
TEST_P(ReplaceBackslash, DoublesOnlyRealBackslashesOnCodePage932) {
    MbString s(GetParam().text);
    s.ReplaceAll("\\", "\\\\", LeadByteTable::CodePage932());
    EXPECT_EQ(s, GetParam().expected);
}

// In "TrailByte" the backslashes after "C:" and before "x" double, but the 0x5C after 0x95 stays
// single. "LoneLeadByteAtEnd" has a lead byte with no trail byte following, which must survive
// unchanged.
INSTANTIATE_TEST_SUITE_P(Cases, ReplaceBackslash,
                         ::testing::Values(ReplaceCase{"Plain", "C:\\a\\b\\", "C:\\\\a\\\\b\\\\"},
                                           ReplaceCase{"TrailByte", "C:\\\x95\x5C\\x",
                                                       "C:\\\\\x95\x5C\\\\x"},
                                           ReplaceCase{"TrailByteAtEnd", "\x95\x5C", "\x95\x5C"},
                                           ReplaceCase{"LoneLeadByteAtEnd", "a\\\x95", "a\\\\\x95"},
                                           ReplaceCase{"NoBackslash", "abc", "abc"}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(MbString, ReplaceOnASingleByteCodePageTreatsEveryByteAlike) {
    MbString s("\x95\x5C");
    s.ReplaceAll("\\", "\\\\", LeadByteTable::SingleByte());
    EXPECT_EQ(s, "\x95\\\\");
}

TEST(MbString, BufferAndSetLengthFixWhatAPlatformCallWrote) {
    MbString s("ab");
    // Writing starts at offset 2, so growing the buffer must keep the "ab" already there.
    char* buffer = s.Buffer(6) + 2;
    buffer[0] = 'c';
    buffer[1] = 'd';
    // Four of the six requested bytes are in use; this call sets the length that the comparison
    // sees.
    s.SetLength(4);
    EXPECT_EQ(s, "abcd");
    EXPECT_EQ(s.CStr()[4], '\0');
}

TEST(MbString, AnImpossibleSizeRaisesOutOfMemory) {
    MbString s;
    try {
        // About half the address range, more than an allocation can provide; another exception
        // type would also fail the test.
        s.Buffer(static_cast<std::size_t>(-1) / 2);
        FAIL() << "no failure raised";
    } catch (const HResultError& error) {
        EXPECT_EQ(error.Code(), kEOutOfMemory);
    }
}

} // namespace
} // namespace taxlink
