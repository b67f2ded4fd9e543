/*
 * Checks how a string id becomes the text of the fatal notice, from the lookup in a string-table
 * block to the arguments of the message box. Tests lay out a block in the fake resources, call
 * LoadStringResource or ShowFatalError, then read the result or what the recording notice kept. An
 * id selects block id / 16 + 1 and entry id % 16. Expected notices are code page 932 bytes, so the
 * conversion from UTF-16 needs that code page on the thread.
 */
#include "launcher/FatalError.h"

#include "FakeLauncherPlatform.h"
#include "ProgramTexts.h"

#include <gtest/gtest.h>

namespace taxlink {
namespace {

using testing::EventLog;
using testing::kMessage10010;
using testing::kMessage10020;

// The other texts in code page 932, as the notice must show them there.
const std::string kFallback = "\x92\x76\x96\xbd\x93\x49\x82\xc8\x83\x47\x83\x89\x81\x5b\x82\xaa"
                              "\x94\xad\x90\xb6\x82\xb5\x82\xdc\x82\xb5\x82\xbd\x81\x42";
// 33 bytes: the line break and sixteen double-byte characters. The break belongs to this part, so
// either first part is joined to it without a separator.
const std::string kSuffix = "\n\x8f\x88\x97\x9d\x82\xf0\x8c\x70\x91\xb1\x82\xb7\x82\xe9\x82\xb1"
                            "\x82\xc6\x82\xaa\x82\xc5\x82\xab\x82\xdc\x82\xb9\x82\xf1\x81\x42";

// A block whose entries are given in order; an empty text is a zero-length entry.
std::vector<char16_t> Block(std::initializer_list<std::u16string> entries) {
    std::vector<char16_t> block;
    for (const std::u16string& entry : entries) {
        // Each entry is a length in UTF-16 units followed by that many units, with no terminator.
        // An empty entry still takes its one length unit, which keeps later entries at their
        // index.
        block.push_back(static_cast<char16_t>(entry.size()));
        block.insert(block.end(), entry.begin(), entry.end());
    }
    return block;
}

// The fakes are a base, so they exist before services binds references to them; a test may
// therefore change resources or notice after construction and the launcher code sees it.
struct FatalErrorFixture : ::testing::Test, testing::FakeLauncherParts {
    testing::FakeProcess process{""};
    LauncherServices services{process, com, native::Text(), resources, notice};

    // Entry 5 of block 2 is string 21.
    void SetUp() override {
        resources.blockNumber = 2;
        resources.block = Block({u"", u"", u"", u"", u"", u"five", u"", u"seven"});
    }
};

struct LookupCase {
    const char* name;
    std::uint32_t id;
    bool neutralFinds;
    bool found;
    // Null where found is false, so it may be read only after checking found.
    const char* text;
};

class StringLookup : public FatalErrorFixture, public ::testing::WithParamInterface<LookupCase> {};

TEST_P(StringLookup, FindsOnlyEntriesThatArePresentAndNotEmpty) {
    const LookupCase& c = GetParam();
    resources.neutralFinds = c.neutralFinds;
    // The starting value shows that a failed lookup leaves the caller's string as it was.
    MbString out("unchanged");
    EXPECT_EQ(LoadStringResource(services, c.id, out), c.found);
    EXPECT_EQ(out, MbString(c.found ? c.text : "unchanged"));
}

// With eight entries in block 2, ids 16 to 23 are covered: 23 is entry 7, 24 would be entry 8
// beyond the data, and 40 asks for block 3.
INSTANTIATE_TEST_SUITE_P(
    Cases, StringLookup,
    ::testing::Values(LookupCase{"Present", 21, true, true, "five"},
                      LookupCase{"LastEntryInTheBlock", 23, true, true, "seven"},
                      LookupCase{"ZeroLengthEntry", 20, true, false, nullptr},
                      LookupCase{"PastTheBlocksSize", 24, true, false, nullptr},
                      LookupCase{"NoSuchBlock", 40, true, false, nullptr},
                      LookupCase{"NotInTheNeutralLanguage", 21, false, false, nullptr}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(FatalErrorFixture, AnEntryWhoseLengthRunsPastTheBlockIsNotThere) {
    resources.block = Block({u"", u"", u"", u"", u"", u"five"});
    // Entry 5 still claims four units but three remain, so a reader trusting the length would run
    // past the buffer.
    resources.block.pop_back(); // the block ends inside entry 5
    MbString out;
    EXPECT_FALSE(LoadStringResource(services, 21, out));
}

struct NoticeCase {
    const char* name;
    std::uint32_t id;
    std::string expected;
};

class NoticeText : public FatalErrorFixture, public ::testing::WithParamInterface<NoticeCase> {};

// Byte for byte the code page 932 texts (the test runs with 932 as the thread's code page).
TEST_P(NoticeText, IsTheMessageOrTheFallbackFollowedByTheFixedLine) {
    resources.blockNumber = 626; // 10010 / 16 + 1
    // A full block of sixteen; 10010 % 16 = 10 is the filled entry, and 10011 falls on the empty
    // entry 11.
    std::vector<std::u16string> entries(16);
    entries[10] = u"AppRunオブジェクトの作成に失敗しました。";
    resources.block.clear();
    for (const auto& e : entries) {
        resources.block.push_back(static_cast<char16_t>(e.size()));
        resources.block.insert(resources.block.end(), e.begin(), e.end());
    }
    ShowFatalError(services, GetParam().id);
    EXPECT_EQ(notice.text, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, NoticeText,
                         ::testing::Values(NoticeCase{"Resource", 10010, kMessage10010 + kSuffix},
                                           NoticeCase{"Missing", 10011, kFallback + kSuffix}),
                         [](const auto& p) { return std::string(p.param.name); });

// 40 + 33 and 30 + 33 bytes; a byte lost from or added to the expected texts shows up here.
TEST_F(FatalErrorFixture, TheNoticeHasTheTexts73And63BytesLong) {
    EXPECT_EQ((kMessage10010 + kSuffix).size(), 73u);
    EXPECT_EQ((kFallback + kSuffix).size(), 63u);
}

TEST_F(FatalErrorFixture, ShowsOneErrorBoxOwnedByTheActiveWindowWithTheDefaultCaption) {
    // Only the address matters: it serves as a distinct non-null handle to compare.
    int window = 0;
    notice.activeWindow = &window;
    ShowFatalError(services, 21);
    EXPECT_EQ(notice.shown, 1);
    EXPECT_EQ(notice.ownerPassed, &window);
    EXPECT_TRUE(notice.captionWasNull);
    EXPECT_EQ(notice.style, 0x10u);
    EXPECT_EQ(notice.text, "five" + kSuffix);
}

TEST_F(FatalErrorFixture, WithoutAnActiveWindowTheBoxHasNoOwner) {
    // 999 asks for block 63, which the fake lacks, hence the fallback.
    ShowFatalError(services, 999);
    EXPECT_EQ(notice.ownerPassed, nullptr);
    EXPECT_EQ(notice.text, kFallback + kSuffix);
}

#if defined(_WIN32)
// The program's own string table, through the real resource layer of this platform (the Linux
// build's, which its entry hands down, in Unix/ProgramStringTableTest.cpp).
TEST(ProgramStringTable, Holds10010And10020InTheNeutralLookup) {
    EventLog log;
    testing::FakeProcess process("");
    testing::RecordingNotice notice(log);
    const LauncherServices services{process, native::Com(), native::Text(), native::Resources(),
                                    notice};
    MbString text;
    ASSERT_TRUE(LoadStringResource(services, 10010, text));
    EXPECT_EQ(text, MbString(kMessage10010));
    // An id absent from the real table must miss even though its neighbour 10010 in block 626 is
    // present; 10020 lies in the next block, 627, as entry 4.
    EXPECT_FALSE(LoadStringResource(services, 10011, text));
    ASSERT_TRUE(LoadStringResource(services, 10020, text));
    EXPECT_EQ(text, MbString(kMessage10020));
}
#endif

} // namespace
} // namespace taxlink
