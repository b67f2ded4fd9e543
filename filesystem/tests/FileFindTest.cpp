// The finder's course over a fake seam, in Windows style on every host.
#include "filesystem/FileFind.h"

#include "filesystem/tests/FakeFileSystem.h"
#include "tests/support/ScopedTimeZone.h"

#include <gtest/gtest.h>

#include <ctime>
#include <optional>
#include <ostream>

namespace taxlink {
namespace {

using testing::FakeFileSystem;

constexpr FileTime kTime2001 = {0xD53E8000, 0x01C1390F}; // some moment in 2001

// The fake is in Windows style with code page 932 by default. Its listings refer back to it and
// record their end in it, so it has to outlive each finder; as a fixture member it does, because
// the finders are locals of the test bodies.
class FinderOverFake : public ::testing::Test {
  protected:
    FakeFileSystem fs;
};

TEST_F(FinderOverFake, BeforeTheFirstAdvanceThereIsNoEntry) {
    fs.listing = {FakeFileSystem::Record("a.txt", kAttributeArchive, kTime2001)};
    IFileFind finder(fs);
    ASSERT_TRUE(finder.StartSearch("C:\\data\\*.txt"));
    EXPECT_EQ(finder.EntryName(), "");
    EXPECT_EQ(finder.EntryPath(), "C:\\data\\");
    EXPECT_EQ(finder.EntryUrl(), "file://C:\\data\\");
    // With every bit in the mask, any attribute at all would give true; false shows that the
    // record already fetched is not yet the current entry.
    EXPECT_FALSE(finder.HasAttributes(0xFFFFFFFF));
    // The sevens are markers: a getter that fails must leave its output alone, and the checks at
    // the end would show a value written in spite of the false result.
    FileTime raw{7, 7};
    TimeValue value = 7;
    EXPECT_FALSE(finder.WriteFileTime(&raw));
    EXPECT_FALSE(finder.AccessFileTime(&raw));
    EXPECT_FALSE(finder.CreationFileTime(&raw));
    EXPECT_FALSE(finder.WriteTimeValue(value));
    EXPECT_FALSE(finder.AccessTimeValue(value));
    EXPECT_FALSE(finder.CreationTimeValue(value));
    EXPECT_EQ(raw.low, 7u);
    EXPECT_EQ(value, 7);
}

TEST_F(FinderOverFake, WorksOneEntryAheadAndLeavesTheLastEntryToRead) {
    fs.listing = {FakeFileSystem::Record("a.txt", kAttributeArchive),
                  FakeFileSystem::Record("b.txt", kAttributeArchive),
                  FakeFileSystem::Record("c.txt", kAttributeArchive)};
    IFileFind finder(fs);
    ASSERT_TRUE(finder.StartSearch("C:\\data\\*.txt"));
    EXPECT_EQ(finder.SearchRoot(), "C:\\data");
    std::vector<std::string> names;
    bool more = true;
    while (more) {
        // For three records the results are true, true, false. The name is read after each call,
        // since the false one still brings "c.txt"; a loop that stopped before reading would lose
        // it.
        more = finder.Advance();
        names.push_back(finder.EntryName().Str());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"a.txt", "b.txt", "c.txt"}));
    EXPECT_EQ(finder.EntryPath(), "C:\\data\\c.txt");
    EXPECT_EQ(finder.EntryUrl(), "file://C:\\data\\c.txt");
}

TEST_F(FinderOverFake, AdvanceWithoutASearchIsFalse) {
    IFileFind finder(fs);
    EXPECT_FALSE(finder.Advance());
    // With no root there is nothing to join, so no separator appears either, and the URL is its
    // bare prefix.
    EXPECT_EQ(finder.EntryPath(), "");
    EXPECT_EQ(finder.EntryUrl(), "file://");
}

TEST_F(FinderOverFake, APatternUnderADriveRootHasTheDriveAsItsRoot) {
    // The fake looks a pattern without wildcards up in `entries` and takes `listing` only for one
    // with '*' or '?'. The folder must be entered here for the search to find it.
    fs.entries["C:\\x"] = kAttributeDirectory;
    IFileFind finder(fs);
    ASSERT_TRUE(finder.StartSearch("C:\\x"));
    EXPECT_EQ(finder.SearchRoot(), "C:");
    EXPECT_FALSE(finder.Advance());
    EXPECT_EQ(finder.EntryPath(), "C:\\x");
    EXPECT_TRUE(finder.HasAttributes(kAttributeDirectory));
}

TEST_F(FinderOverFake, TheRootIsCutAtTheLaterOfBothSeparators) {
    fs.listing = {FakeFileSystem::Record("n", kAttributeArchive)};
    IFileFind finder(fs);
    ASSERT_TRUE(finder.StartSearch("C:\\a/b\\c/*"));
    EXPECT_EQ(finder.SearchRoot(), "C:\\a/b\\c");
    // The two patterns end in different separators, so a cut that looked for just one kind would
    // fail one of them: the first root would lose "\c", or the second would lose "/b".
    ASSERT_TRUE(finder.StartSearch("C:\\a/b\\*"));
    EXPECT_EQ(finder.SearchRoot(), "C:\\a/b");
}

// The fake writes code page 932: 表 (0x95 0x5C) ends in the backslash's value, which is no
// separator, neither where the root is cut nor where the entry's path is joined.
TEST_F(FinderOverFake, TrailBytes5CAreNoSeparators) {
    const struct {
        const char* name;
        const char* pattern;
        const char* root;
        const char* path; // of the entry "n"
    } cases[] = {
        {"InThePatternsLastComponent", "C:\\data\\\x95\x5C*.txt", "C:\\data", "C:\\data\\n"},
        {"AtTheEndOfTheRoot", "C:\\\x95\x5C\\*", "C:\\\x95\x5C", "C:\\\x95\x5C\\n"},
        {"OnBothSides", "C:\\a\x95\x5C\\\x95\x5C", "C:\\a\x95\x5C", "C:\\a\x95\x5C\\n"},
    };
    for (const auto& c : cases) {
        fs.listing = {FakeFileSystem::Record("n", kAttributeArchive)};
        // The first two patterns have wildcards and find "n" from `listing`. The third has none
        // and is looked up here, so its entry bears the double-byte name and the expected path is
        // built from the root and that name.
        fs.entries[c.pattern] = kAttributeArchive;
        IFileFind finder(fs);
        ASSERT_TRUE(finder.StartSearch(c.pattern)) << c.name;
        EXPECT_EQ(finder.SearchRoot(), c.root) << c.name;
        finder.Advance();
        // A search for one name reports that name; the path is joined the same way.
        const std::string name = finder.EntryName().Str();
        EXPECT_EQ(finder.EntryPath().Str(),
                  name == "n" ? std::string(c.path) : std::string(c.root) + "\\" + name)
            << c.name;
    }
}

TEST_F(FinderOverFake, ARootEndingInASeparatorGetsNoSecondOne) {
    fs.listing = {FakeFileSystem::Record("n", kAttributeArchive)};
    IFileFind finder(fs);
    // Cutting at the last of the two backslashes leaves the first on the root. The join must
    // notice it, or the path would read C:\a\\n.
    ASSERT_TRUE(finder.StartSearch("C:\\a\\\\*")); // cut at the last backslash: "C:\a\"
    finder.Advance();
    EXPECT_EQ(finder.EntryPath(), "C:\\a\\n");
}

TEST_F(FinderOverFake, AFailedStartKeepsThePlatformsReasonAndHoldsNoRecords) {
    fs.findError = kErrorPathNotFound;
    IFileFind finder(fs);
    EXPECT_FALSE(finder.StartSearch("C:\\missing\\*"));
    EXPECT_EQ(fs.LastError(), kErrorPathNotFound);
    EXPECT_FALSE(finder.Advance());
    EXPECT_EQ(finder.EntryName(), "");
}

TEST_F(FinderOverFake, ARootThatCannotBeFormedEndsTheSearchWithInvalidName) {
    fs.listing = {FakeFileSystem::Record("a", kAttributeArchive)};
    // This makes the fake's AbsolutePath fail while its listing has a record to give, so the
    // failure comes from forming the root and not from an empty search.
    fs.fullPathFails = true;
    IFileFind finder(fs);
    EXPECT_FALSE(finder.StartSearch("C:\\*"));
    EXPECT_EQ(fs.LastError(), kErrorInvalidName);
    // Whether a listing is opened before the root is formed or not, none may stay open once
    // StartSearch has failed.
    EXPECT_EQ(fs.openSearches, 0);
    EXPECT_FALSE(finder.Advance());
}

TEST_F(FinderOverFake, NoPatternSearchesEveryName) {
    fs.listing = {FakeFileSystem::Record("a", kAttributeArchive)};
    IFileFind finder(fs);
    ASSERT_TRUE(finder.StartSearch(nullptr));
    // The fake records the pattern it was asked for, which shows that null was replaced by "*.*"
    // before the platform was called.
    EXPECT_EQ(fs.calls.front(), "find *.*");
}

TEST_F(FinderOverFake, ANewSearchEndsThePreviousOneAndCloseSearchKeepsTheRoot) {
    fs.listing = {FakeFileSystem::Record("a", kAttributeArchive),
                  FakeFileSystem::Record("b", kAttributeArchive)};
    IFileFind finder(fs);
    ASSERT_TRUE(finder.StartSearch("C:\\one\\*"));
    ASSERT_TRUE(finder.StartSearch("C:\\two\\*"));
    // The count rises with each listing made and falls when one is destroyed. One after two starts
    // means that the second start released the first listing.
    EXPECT_EQ(fs.openSearches, 1);
    finder.Advance();
    finder.CloseSearch();
    EXPECT_EQ(fs.openSearches, 0);
    EXPECT_EQ(finder.SearchRoot(), "C:\\two");
    EXPECT_EQ(finder.EntryName(), "");
}

TEST_F(FinderOverFake, TheDestructorEndsAnOpenSearch) {
    fs.listing = {FakeFileSystem::Record("a", kAttributeArchive)};
    {
        // The inner block destroys the finder before the count is checked. CloseSearch is not
        // called, so the release has to come from the destructor.
        IFileFind finder(fs);
        ASSERT_TRUE(finder.StartSearch("C:\\*"));
    }
    EXPECT_EQ(fs.openSearches, 0);
}

struct DotCase {
    const char* name;
    std::uint32_t attributes;
    bool dot;
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the same
// namespace as DotCase. Without it a failing case would be shown as raw bytes.
void PrintTo(const DotCase& c, std::ostream* os) {
    *os << c.name << (c.attributes & kAttributeDirectory ? " folder" : " file");
}

// FinderOverFake already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would add a second Test base.
class DotEntries : public FinderOverFake, public ::testing::WithParamInterface<DotCase> {};

TEST_P(DotEntries, OnlyFoldersNamedDotOrDotDot) {
    fs.listing = {FakeFileSystem::Record(GetParam().name, GetParam().attributes)};
    IFileFind finder(fs);
    ASSERT_TRUE(finder.StartSearch("C:\\*"));
    finder.Advance();
    EXPECT_EQ(finder.IsDotEntry(), GetParam().dot);
}

// Name and attribute are both needed: "..." is a folder with the wrong name, and the file "." has
// the right name without the folder attribute.
INSTANTIATE_TEST_SUITE_P(Cases, DotEntries,
                         ::testing::Values(DotCase{".", kAttributeDirectory, true},
                                           DotCase{"..", kAttributeDirectory, true},
                                           DotCase{"...", kAttributeDirectory, false},
                                           DotCase{".", kAttributeArchive, false},
                                           DotCase{"a", kAttributeDirectory, false}));

struct StemCase {
    const char* name;
    const char* stem;
};

void PrintTo(const StemCase& c, std::ostream* os) {
    *os << c.name;
}

class EntryStems : public FinderOverFake, public ::testing::WithParamInterface<StemCase> {};

TEST_P(EntryStems, DropTheLastExtension) {
    fs.listing = {FakeFileSystem::Record(GetParam().name, kAttributeArchive)};
    IFileFind finder(fs);
    ASSERT_TRUE(finder.StartSearch("C:\\*"));
    finder.Advance();
    EXPECT_EQ(finder.EntryStem(), GetParam().stem);
}

// The cut is at the last dot, wherever it stands: "archive.tar.gz" loses only ".gz", ".profile" is
// all extension and leaves nothing, and "a." loses just its dot.
INSTANTIATE_TEST_SUITE_P(Cases, EntryStems,
                         ::testing::Values(StemCase{"archive.tar.gz", "archive.tar"},
                                           StemCase{"name", "name"}, StemCase{".profile", ""},
                                           StemCase{"a.", "a"}));

TEST_F(FinderOverFake, ANameLongerThanAPartBufferStillHasItsStem) {
    // 250 bytes and the 10 of ".extension" make 260, more than the 257 of a split part's buffer,
    // although stem and extension each stay below the 255-byte limit.
    const std::string name = std::string(250, 'n') + ".extension";
    fs.listing = {FakeFileSystem::Record(name.c_str(), kAttributeArchive)};
    IFileFind finder(fs);
    ASSERT_TRUE(finder.StartSearch("C:\\*"));
    finder.Advance();
    EXPECT_EQ(finder.EntryStem().Str(), std::string(250, 'n'));
}

TEST_F(FinderOverFake, FileTimesComeRawAndAsSecondsSince1970) {
    // 2001-09-09 01:46:40 UTC: 1000000000 seconds after 1970.
    const FileTime write = FromTicks((1000000000ull + 11644473600ull) * 10000000ull);
    // Record derives the other times from this one: access is one step of 100 ns later and
    // creation two. The small differences tell which of the three a getter returned.
    fs.listing = {FakeFileSystem::Record("a", kAttributeArchive, write)};
    IFileFind finder(fs);
    ASSERT_TRUE(finder.StartSearch("C:\\*"));
    finder.Advance();
    FileTime raw{};
    ASSERT_TRUE(finder.WriteFileTime(&raw));
    EXPECT_EQ(ToTicks(raw), ToTicks(write));
    ASSERT_TRUE(finder.AccessFileTime(&raw));
    EXPECT_EQ(ToTicks(raw), ToTicks(write) + 1);
    ASSERT_TRUE(finder.CreationFileTime(&raw));
    EXPECT_EQ(ToTicks(raw), ToTicks(write) + 2);
    EXPECT_FALSE(finder.WriteFileTime(nullptr));
    TimeValue value = 0;
    ASSERT_TRUE(finder.WriteTimeValue(value));
    EXPECT_EQ(value, 1000000000);
    ASSERT_TRUE(finder.AccessTimeValue(value));
    EXPECT_EQ(value, 1000000000); // 100 ns later: the same second
}

class FileTimesInZone : public FinderOverFake,
                        public ::testing::WithParamInterface<testing::TestZone> {
  protected:
    // Turns seconds since 1970 into 100 ns steps since 1601, the unit of file times. For example,
    // 1000000000 becomes 12644473600 seconds and then 126444736000000000 steps.
    static FileTime FromSeconds(std::int64_t seconds) {
        return FromTicks((static_cast<std::uint64_t>(seconds) + 11644473600ull) * 10000000ull);
    }
};

// 2001-09-09 01:46:40 UTC falls in New York's summer time, 2008-01-10 21:20 UTC in its winter.
constexpr std::int64_t kMoments[] = {1000000000, 1200000000};

// The seconds go through local time and back: a step that skips the zone, or a zone's offset
// dropped on one side, moves them by that offset.
TEST_P(FileTimesInZone, SecondsSince1970AreTheSameMomentInEveryZone) {
    // The optional belongs to the test body, so a zone scope placed in it lasts for both moments
    // and ends with the test, also when an assertion returns early.
    std::optional<testing::ScopedTimeZone> scope;
    if (!testing::EnterZone(GetParam(), scope))
        GTEST_SKIP() << "the process was not started with TZ=" << GetParam().tz;
    for (const std::int64_t moment : kMoments) {
        fs.listing = {FakeFileSystem::Record("a", kAttributeArchive, FromSeconds(moment))};
        IFileFind finder(fs);
        ASSERT_TRUE(finder.StartSearch("C:\\*"));
        finder.Advance();
        TimeValue value = 0;
        ASSERT_TRUE(finder.WriteTimeValue(value));
        // The same number is expected in every zone, as seconds since 1970 do not depend on one.
        // Using a summer and a winter moment also catches a daylight-saving hour applied on one
        // side only.
        EXPECT_EQ(value, moment);
    }
}

// The local file time is the zone's wall-clock time: by its fixed offset, or, with daylight
// saving, as the C runtime's own local time has it.
TEST_P(FileTimesInZone, LocalFileTimesShowTheZonesClock) {
    std::optional<testing::ScopedTimeZone> scope;
    if (!testing::EnterZone(GetParam(), scope))
        GTEST_SKIP() << "the process was not started with TZ=" << GetParam().tz;
    // The conversions are called directly here, without a finder. They are the same ones the
    // finder gets in these tests, because the fake hands out the native LocalTime.
    LocalTimeApi& system = native::FileSystem().LocalTime();
    for (const std::int64_t moment : kMoments) {
        FileTime local{};
        TimeFields fields{};
        ASSERT_TRUE(system.UtcToLocal(FromSeconds(moment), local));
        ASSERT_TRUE(system.ToFields(local, fields));
        std::tm expected{};
        const auto seconds = static_cast<std::time_t>(moment);
        // A fixed offset allows an expected date worked out from the offset itself. Other zones
        // have no single offset for both moments, so the C runtime's answer is taken instead.
        if (GetParam().fixedOffset) {
            expected = testing::DateAtOffset(seconds, *GetParam().fixedOffset);
        } else {
#if defined(_WIN32)
            localtime_s(&expected, &seconds);
#else
            localtime_r(&seconds, &expected);
#endif
        }
        // std::tm counts years from 1900 and months from 0, while TimeFields holds calendar
        // numbers: for September 2001, 101 + 1900 is 2001 and 8 + 1 is 9.
        EXPECT_EQ(fields.year, expected.tm_year + 1900) << moment;
        EXPECT_EQ(fields.month, expected.tm_mon + 1) << moment;
        EXPECT_EQ(fields.day, expected.tm_mday) << moment;
        EXPECT_EQ(fields.hour, expected.tm_hour) << moment;
        // Minutes are compared as well, since a zone's offset need not be a whole number of hours.
        EXPECT_EQ(fields.minute, expected.tm_min) << moment;
    }
}

// The last argument names each case after its zone instead of its index. GoogleTest needs such
// names to be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(FarOffZones, FileTimesInZone, ::testing::ValuesIn(testing::kFarOffZones),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(FinderOverFake, AYearBefore1900GivesTheTimeValueZeroButTheRawTimeUnchanged) {
    // 1850-06-01: 249 years after 1601, well inside the file-time range.
    const FileTime old = FromTicks(249ull * 365 * 24 * 3600 * 10000000ull);
    fs.listing = {FakeFileSystem::Record("a", kAttributeArchive, old)};
    IFileFind finder(fs);
    ASSERT_TRUE(finder.StartSearch("C:\\*"));
    finder.Advance();
    // Starting from 7 shows that the zero was really written. The call still returns true, so a
    // caller cannot take zero for a missing entry.
    TimeValue value = 7;
    EXPECT_TRUE(finder.WriteTimeValue(value));
    EXPECT_EQ(value, 0);
    FileTime raw{};
    ASSERT_TRUE(finder.WriteFileTime(&raw));
    EXPECT_EQ(ToTicks(raw), ToTicks(old));
}

TEST_F(FinderOverFake, AdvanceReusesTheTwoRecords) {
    fs.listing = {FakeFileSystem::Record("a", kAttributeArchive),
                  FakeFileSystem::Record("b", kAttributeArchive),
                  FakeFileSystem::Record("c", kAttributeArchive)};
    // Opens the finder's two record pointers to the test. Three entries are listed so that the
    // second Advance still has one to fetch and must choose a record to put it in.
    struct Peek : IFileFind {
        using IFileFind::IFileFind;
        const FindRecord* Current() const { return current.get(); }
        const FindRecord* Ahead() const { return lookahead.get(); }
    } finder(fs);
    ASSERT_TRUE(finder.StartSearch("C:\\*"));
    finder.Advance();
    const FindRecord* first = finder.Current();
    const FindRecord* second = finder.Ahead();
    finder.Advance();
    // Addresses are compared, not contents. The record that held "b" ahead becomes the current
    // one, and the record that held "a" is used again for "c", so the two swap places at each
    // step.
    EXPECT_EQ(finder.Current(), second);
    EXPECT_EQ(finder.Ahead(), first);
}

// A derived finder's operations take effect where the finder's others use them.
class RenamingFinder : public IFileFind {
  public:
    using IFileFind::IFileFind;
    int ended = 0;
    MbString EntryName() override { return "other.name.txt"; }
    // Ignores the record and claims the folder attribute whenever the mask asks for it, so a
    // result that depends on it shows whether the override was called.
    bool HasAttributes(std::uint32_t mask) override { return (mask & kAttributeDirectory) != 0; }
    void EndPlatformSearch() override {
        ++ended;
        // Forwarding keeps the real search ending; the override adds just the count.
        IFileFind::EndPlatformSearch();
    }
};

TEST_F(FinderOverFake, OperationsReachEachOtherThroughTheirVirtualSlots) {
    fs.listing = {FakeFileSystem::Record(".", kAttributeArchive)};
    RenamingFinder finder(fs);
    ASSERT_TRUE(finder.StartSearch("C:\\d\\*"));
    finder.Advance();
    EXPECT_EQ(finder.EntryPath(), "C:\\d\\other.name.txt");
    // Taken from the overridden name "other.name.txt", which loses only its last extension; the
    // record's own name is "." and would give no such stem.
    EXPECT_EQ(finder.EntryStem(), "other.name");
    EXPECT_EQ(finder.EntryUrl(), "file://C:\\d\\other.name.txt");
    EXPECT_TRUE(finder.IsDotEntry()); // a file named "." passes as a folder here
    finder.CloseSearch();
    // StartSearch on a fresh finder and Advance leave the count at zero, and CloseSearch adds the
    // one. It is read before destruction, when a call from the base destructor would no longer
    // reach the override.
    EXPECT_EQ(finder.ended, 1);
}

// Where the platform lists whole folders, the finder applies the wildcards, reports "." and ".."
// first (but not at a root), and tells a missing name from a missing folder.
class FinderOverWholeFolders : public FinderOverFake {
  protected:
    // With `wholeFolders` set, a listing says that its names are not yet matched, which leaves the
    // wildcards to the finder. The records are out of order on purpose, ".." before "." and both
    // among the files, so that the finder has to move them to the front.
    FinderOverWholeFolders() {
        fs.wholeFolders = true;
        fs.entries["C:\\d"] = kAttributeDirectory;
        fs.listing = {FakeFileSystem::Record("..", kAttributeDirectory),
                      FakeFileSystem::Record("b.txt", kAttributeArchive),
                      FakeFileSystem::Record(".", kAttributeDirectory),
                      FakeFileSystem::Record("a.log", kAttributeArchive),
                      FakeFileSystem::Record("\x95\x5C.txt", kAttributeArchive)};
    }
    std::vector<std::string> Names(const char* pattern) {
        std::vector<std::string> names;
        IFileFind finder(fs);
        // A failed start is returned as one text with the error number, such as "failed 2", so
        // that the tests can compare success and failure in the same way.
        if (!finder.StartSearch(pattern))
            return {"failed " + std::to_string(fs.LastError())};
        bool more = true;
        while (more) {
            more = finder.Advance();
            names.push_back(finder.EntryName().Str());
        }
        return names;
    }
};

TEST_F(FinderOverWholeFolders, MatchTheNamesAndPutTheDotEntriesFirst) {
    EXPECT_EQ(Names("C:\\d\\*.txt"), (std::vector<std::string>{"b.txt", "\x95\x5C.txt"}));
    // '?' takes one character, a double-byte one whole.
    EXPECT_EQ(Names("C:\\d\\?.txt"), (std::vector<std::string>{"b.txt", "\x95\x5C.txt"}));
    // Neither file fits. In "b.txt" the two marks take "b" and the dot, leaving "txt" against
    // ".txt". The double-byte name goes the same way, since its first two bytes are one character;
    // counting bytes would wrongly match it.
    EXPECT_EQ(Names("C:\\d\\??.txt"), std::vector<std::string>{"failed 2"});
    // The dot entries are put in fixed order although the listing has ".." first. The other names
    // keep the order of the listing and are not sorted.
    EXPECT_EQ(Names("C:\\d\\*"),
              (std::vector<std::string>{".", "..", "b.txt", "a.log", "\x95\x5C.txt"}));
    EXPECT_EQ(Names("C:\\d\\*.none"), std::vector<std::string>{"failed 2"});
}

TEST_F(FinderOverWholeFolders, ARootHasNoDotEntries) {
    EXPECT_EQ(Names("C:\\*.*"), (std::vector<std::string>{"b.txt", "a.log", "\x95\x5C.txt"}));
}

TEST_F(FinderOverWholeFolders, AMissingNameIsFileNotFoundAndAMissingFolderPathNotFound) {
    EXPECT_EQ(Names("C:\\d\\missing"), std::vector<std::string>{"failed 2"});
    // The outcome depends on whether the folder before the last separator exists. C:\d is entered,
    // so a missing name there gives 2; C:\x is not, which gives 3; C: counts as an existing root
    // in the fake, which gives 2 again.
    EXPECT_EQ(Names("C:\\x\\missing"), std::vector<std::string>{"failed 3"});
    EXPECT_EQ(Names("C:\\missing"), std::vector<std::string>{"failed 2"});
    // An empty pattern is not treated like null: it fails, where null searches every name.
    EXPECT_EQ(Names(""), std::vector<std::string>{"failed 3"});
}

TEST(FinderPosixStyle, TheRootFolderKeepsItsSlash) {
    FakeFileSystem fs(PathStyle::Posix);
    fs.listing = {FakeFileSystem::Record("etc", kAttributeDirectory)};
    IFileFind finder(fs);
    ASSERT_TRUE(finder.StartSearch("/*"));
    // Cutting at the only slash would leave an empty root, so the slash is kept here. The join
    // then adds no second one, giving "/etc", while the deeper root below ends without a slash and
    // gets one.
    EXPECT_EQ(finder.SearchRoot(), "/");
    finder.Advance();
    EXPECT_EQ(finder.EntryPath(), "/etc");
    ASSERT_TRUE(finder.StartSearch("/home/u/*"));
    finder.Advance();
    EXPECT_EQ(finder.EntryPath(), "/home/u/etc");
}

} // namespace
} // namespace taxlink
