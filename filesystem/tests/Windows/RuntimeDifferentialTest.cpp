// Under wine with code page 932: our split rule and walks hold against the C runtime's own.
#include "filesystem/Folders.h"
#include "filesystem/MbText.h"
#include "filesystem/SplitPath.h"
#include "platform/Native.h"

#include <gtest/gtest.h>

#include <mbstring.h>
#include <stdlib.h>
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>

namespace taxlink {
namespace {

const char* const kInputs[] = {
    "C:\\dir\\sub\\name.ext",
    "C:\\x",
    "\\\\srv\\share\\dir\\name.txt",
    "\\\\srv",
    "name",
    "dir\\archive.tar.gz",
    "C:\\dir\\",
    "C:\\\x95\x5C.txt",
    "C:\\\x95\x5C\\sub",
    "\x95\x5C\\\x95\x5C",
    "C:/a/b.c/d",
    "a.b\\c",
    ".profile",
    "C:name.txt",
    "\x83\x5C\x83\x74\x83\x67.\x95\x5C",      // ソフト.表
    "\x8A\xBF\x8E\x9A\\\x95\x5C\x8E\xA6.txt", // 漢字\表示.txt
    "\x95\\",                                 // a lead byte whose trail byte is a backslash
    "\x81\x40\\\x81\x40.\x81\x40",
    "\x95:\\x.y", // a lead byte before the colon: the second byte still makes the drive
    "",
};

class AgainstTheRuntime : public ::testing::TestWithParam<const char*> {
  protected:
    void SetUp() override {
        if (GetACP() != 932)
            GTEST_SKIP() << "the ANSI code page is " << GetACP() << ", not 932";
    }
};

TEST_P(AgainstTheRuntime, TheSplitRuleAgreesWithSplitpath) {
    char drive[_MAX_DRIVE], dir[_MAX_DIR], fname[_MAX_FNAME], ext[_MAX_EXT];
    _splitpath(GetParam(), drive, dir, fname, ext);
    PathParts parts;
    ASSERT_TRUE(SplitPathParts(GetParam(), parts, PathStyle::Windows, AnsiLeadBytes()));
    EXPECT_EQ(parts.drive, std::string(drive));
    EXPECT_EQ(parts.dir, std::string(dir));
    EXPECT_EQ(parts.fname, std::string(fname));
    EXPECT_EQ(parts.ext, std::string(ext));
}

TEST_P(AgainstTheRuntime, TheWalksAgreeWithMbschrAndMbsrchr) {
    const auto* text = reinterpret_cast<const unsigned char*>(GetParam());
    for (const char ch : {'\\', '/', '.', 'x'}) {
        const unsigned char* first = _mbschr(text, static_cast<unsigned char>(ch));
        const unsigned char* last = _mbsrchr(text, static_cast<unsigned char>(ch));
        EXPECT_EQ(FindFirstChar(GetParam(), ch, AnsiLeadBytes()), first ? first - text : -1) << ch;
        EXPECT_EQ(FindLastChar(GetParam(), ch, AnsiLeadBytes()), last ? last - text : -1) << ch;
    }
    EXPECT_EQ(CharCount(GetParam(), AnsiLeadBytes()), _mbslen(text));
}

TEST_P(AgainstTheRuntime, TheBoundedCopyAgreesWithMbsnbcpy) {
    for (const std::size_t count : {0u, 1u, 2u, 3u, 5u, 8u, 40u}) {
        unsigned char theirs[48];
        char ours[48];
        std::fill(std::begin(theirs), std::end(theirs), 'X');
        std::fill(std::begin(ours), std::end(ours), 'X');
        _mbsnbcpy(theirs, reinterpret_cast<const unsigned char*>(GetParam()), count);
        CopyBounded(ours, GetParam(), count, AnsiLeadBytes());
        // Up to the terminator the runtime writes, and our zero fill, the bytes agree.
        const std::size_t theirsLength = strnlen(reinterpret_cast<char*>(theirs), count);
        EXPECT_EQ(std::string(ours, strnlen(ours, count)),
                  std::string(reinterpret_cast<char*>(theirs), theirsLength))
            << count;
    }
}

// A terminator where a lead byte wants its second byte: the runtime's copy stops there.
TEST(AgainstTheRuntimeOnCutText, TheBoundedCopyStopsAtTheTerminatorAsMbsnbcpyDoes) {
    if (GetACP() != 932)
        GTEST_SKIP() << "the ANSI code page is not 932";
    const std::string sources[] = {std::string("\x81\0ab", 4), std::string("\x95\x5C\x81\0x", 5)};
    for (const std::string& source : sources) {
        unsigned char theirs[8];
        char ours[8];
        std::fill(std::begin(theirs), std::end(theirs), 'X');
        std::fill(std::begin(ours), std::end(ours), 'X');
        _mbsnbcpy(theirs, reinterpret_cast<const unsigned char*>(source.data()), 6);
        CopyBounded(ours, source, 6, AnsiLeadBytes());
        EXPECT_EQ(std::string(ours, 6), std::string(reinterpret_cast<char*>(theirs), 6))
            << source.size();
    }
}

INSTANTIATE_TEST_SUITE_P(CodePage932, AgainstTheRuntime, ::testing::ValuesIn(kInputs),
                         [](const auto& p) { return "Input" + std::to_string(p.index); });

// A lead byte before a byte that cannot be a trail byte (0x2E) is no valid text. The runtime is
// of two minds there: _mbschr and _mbsrchr take the pair as one character, _splitpath finds the
// dot. Our split follows the character walk everywhere, so a dot is never found inside a pair.
TEST(AgainstTheRuntimeOnInvalidText, TheSplitFollowsTheCharacterWalk) {
    if (GetACP() != 932)
        GTEST_SKIP() << "the ANSI code page is not 932";
    const char* text = "\x95.x";
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    EXPECT_EQ(_mbsrchr(bytes, '.'), nullptr);
    PathParts parts;
    ASSERT_TRUE(SplitPathParts(text, parts, PathStyle::Windows, AnsiLeadBytes()));
    EXPECT_EQ(parts.fname, "\x95.x");
    EXPECT_EQ(parts.ext, "");
}

TEST(AnsiLeadBytes, AreCodePage932UnderTheJapaneseLocale) {
    if (GetACP() != 932)
        GTEST_SKIP() << "the ANSI code page is not 932";
    const LeadByteTable cp932 = LeadByteTable::CodePage932();
    for (int b = 0; b < 256; ++b)
        EXPECT_EQ(AnsiLeadBytes().IsLead(static_cast<unsigned char>(b)),
                  cp932.IsLead(static_cast<unsigned char>(b)))
            << b;
}

TEST(DocumentsFolderUnderWine, IsTheUsersDocumentsFolder) {
    char buffer[260];
    ASSERT_TRUE(GetDocumentsFolder(buffer, native::FileSystem()));
    const std::string path(buffer);
    EXPECT_EQ(path.rfind("C:\\users\\", 0), 0u) << path;
    EXPECT_TRUE(PathExists(buffer, native::FileSystem())) << path;
}

} // namespace
} // namespace taxlink
