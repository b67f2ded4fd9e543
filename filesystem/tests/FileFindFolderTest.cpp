// The finder on the platform's own file system, in a temporary folder.
#include "filesystem/FileFind.h"
#include "platform/Native.h"

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <set>

namespace taxlink {
namespace {

using testing::TempFolder;
using testing::WriteFile;

// Each test gets its own fixture object, so these entries are made anew for it. The names are
// chosen to be told apart by pattern: two share an extension, one has another, and the folder has
// none.
class FinderInFolder : public ::testing::Test {
  protected:
    void SetUp() override {
        WriteFile(folder / "a.txt");
        WriteFile(folder / "b.txt");
        WriteFile(folder / "c.log");
        testing::MakeFolderOrFail(folder / "sub");
#if !defined(_WIN32)
        // Windows drops trailing dots from a name, so only Linux can hold this one.
        testing::MakeFolderOrFail(folder / "...");
#endif
    }

    // Every entry's name with whether it is a folder and a dot entry, in the order found.
    std::vector<std::string> NamesOf(const std::string& pattern) {
        // Advance makes an entry current and returns whether another follows it, so the name is
        // read after the call even when it returned false. With a.txt and b.txt the loop sees true
        // with a.txt, then false with b.txt. A search that does not start gives an empty list.
        std::vector<std::string> names;
        IFileFind finder(native::FileSystem());
        if (!finder.StartSearch(pattern.c_str()))
            return names;
        bool more = true;
        while (more) {
            more = finder.Advance();
            std::string name = finder.EntryName().Str();
            if (finder.HasAttributes(kAttributeDirectory))
                name += "/";
            if (finder.IsDotEntry())
                name += " (dot)";
            names.push_back(name);
        }
        return names;
    }

    // The file system sets the order in which names arrive, so tests that compare whole lists sort
    // them first. The list is taken by value, and the caller's own is left as it was.
    static std::vector<std::string> Sorted(std::vector<std::string> names) {
        std::sort(names.begin(), names.end());
        return names;
    }

    TempFolder folder;
};

TEST_F(FinderInFolder, ASingleFileIsFoundAsTheOneEntry) {
    IFileFind finder(native::FileSystem());
    ASSERT_TRUE(finder.StartSearch((folder / "a.txt").c_str()));
    // StartSearch already knows the root but has made no entry current, so the name is empty and
    // the path is just the root with a separator.
    EXPECT_EQ(finder.EntryName().Str(), "");
    EXPECT_EQ(finder.SearchRoot().Str(), folder.Path());
    EXPECT_EQ(finder.EntryPath().Str(), folder.Path() + testing::kSeparator);
    // False here means that no entry follows, not that the call failed: the single entry is
    // current from now on and the checks below read it.
    EXPECT_FALSE(finder.Advance());
    EXPECT_EQ(finder.EntryName().Str(), "a.txt");
    EXPECT_EQ(finder.EntryPath().Str(), folder / "a.txt");
    EXPECT_EQ(finder.EntryUrl().Str(), "file://" + (folder / "a.txt"));
    EXPECT_FALSE(finder.HasAttributes(kAttributeDirectory));
    EXPECT_FALSE(finder.IsDotEntry());
}

TEST_F(FinderInFolder, AFolderIsFoundTheSameWay) {
    IFileFind finder(native::FileSystem());
    ASSERT_TRUE(finder.StartSearch((folder / "sub").c_str()));
    EXPECT_FALSE(finder.Advance());
    EXPECT_EQ(finder.EntryName().Str(), "sub");
    EXPECT_TRUE(finder.HasAttributes(kAttributeDirectory));
    EXPECT_FALSE(finder.IsDotEntry());
}

TEST_F(FinderInFolder, AWildcardFindsOnlyTheMatchingNames) {
    EXPECT_EQ(Sorted(NamesOf(folder / "*.txt")), (std::vector<std::string>{"a.txt", "b.txt"}));
    EXPECT_EQ(Sorted(NamesOf(folder / "?.log")), (std::vector<std::string>{"c.log"}));
}

TEST_F(FinderInFolder, EveryNameComesWithTheDotEntriesFirst) {
#if defined(_WIN32)
    const std::vector<std::string> kOthers = {"a.txt", "b.txt", "c.log", "sub/"};
#else
    // Written in sorted order, as the list is compared after sorting; '.' comes before the
    // letters. The folder "..." stands here without the dot mark, since only "." and ".." count as
    // dot entries.
    const std::vector<std::string> kOthers = {".../", "a.txt", "b.txt", "c.log", "sub/"};
#endif
    // Both patterns have to find "sub" as well, so the dot in "*.*" does not ask for a dot in the
    // name.
    for (const char* pattern : {"*", "*.*"}) {
        const std::vector<std::string> names = NamesOf(folder / pattern);
        // An assertion rather than an expectation, because names[0], names[1] and begin() + 2
        // below need at least two elements.
        ASSERT_EQ(names.size(), 2 + kOthers.size()) << pattern;
        EXPECT_EQ(names[0], "./ (dot)") << pattern;
        EXPECT_EQ(names[1], "../ (dot)") << pattern;
        EXPECT_EQ(Sorted(std::vector<std::string>(names.begin() + 2, names.end())), kOthers)
            << pattern;
    }
}

TEST_F(FinderInFolder, APatternThatMatchesNothingFailsWithFileNotFound) {
    IFileFind finder(native::FileSystem());
    EXPECT_FALSE(finder.StartSearch((folder / "*.none").c_str()));
    EXPECT_EQ(native::FileSystem().LastError(), kErrorFileNotFound);
    EXPECT_FALSE(finder.Advance());
    EXPECT_FALSE(finder.StartSearch((folder / "missing.txt").c_str()));
    EXPECT_EQ(native::FileSystem().LastError(), kErrorFileNotFound);
}

TEST_F(FinderInFolder, AMissingFolderFailsWithPathNotFound) {
    IFileFind finder(native::FileSystem());
    // The division binds tighter than the additions, so the separator and the star are appended to
    // the finished path of "missing". The folder itself is absent here, which gives a different
    // error from a name absent in an existing folder.
    EXPECT_FALSE(finder.StartSearch((folder / "missing" + testing::kSeparator + "*").c_str()));
    EXPECT_EQ(native::FileSystem().LastError(), kErrorPathNotFound);
}

TEST_F(FinderInFolder, NoPatternSearchesTheCurrentFolder) {
    const std::string before = testing::CurrentFolder();
    testing::ChangeFolder(folder.Path());
    IFileFind finder(native::FileSystem());
    // The current folder belongs to the whole process, and a failed ASSERT leaves the test at
    // once. Results are therefore gathered in locals, and asserted only after the old folder is
    // restored.
    const bool started = finder.StartSearch(nullptr);
    const MbString root = finder.SearchRoot();
    std::set<std::string> names;
    bool more = started;
    while (more) {
        more = finder.Advance();
        names.insert(finder.EntryName().Str());
    }
    testing::ChangeFolder(before);
    ASSERT_TRUE(started);
    EXPECT_EQ(root.Str(), folder.Path());
    EXPECT_TRUE(names.count("a.txt"));
    EXPECT_TRUE(names.count("sub"));
}

TEST_F(FinderInFolder, DotAndDotDotComponentsAreResolvedInTheRoot) {
    const std::string pattern =
        folder / ("sub" + std::string(1, testing::kSeparator) + ".." + testing::kSeparator + "." +
                  testing::kSeparator + "*.txt");
    IFileFind finder(native::FileSystem());
    ASSERT_TRUE(finder.StartSearch(pattern.c_str()));
    EXPECT_EQ(finder.SearchRoot().Str(), folder.Path());
}

// A pattern ending in "." or ".." names a folder: it is found by its own name, in its parent.
TEST_F(FinderInFolder, ADotComponentWithoutWildcardsFindsTheFolderItNames) {
    const std::string sep(1, testing::kSeparator);
    // "sub/.." is the temporary folder itself, so the name to expect is the last component of its
    // own path.
    const std::string parentName =
        folder.Path().substr(folder.Path().rfind(testing::kSeparator) + 1);
    const struct {
        std::string pattern;
        std::string name;
        std::string path;
    } cases[] = {
        {folder / ("sub" + sep + "."), "sub", folder / "sub"},
        {folder / ("sub" + sep + ".."), parentName, folder.Path()},
        {folder / ("sub" + sep + "." + sep + "."), "sub", folder / "sub"},
    };
    for (const auto& c : cases) {
        IFileFind finder(native::FileSystem());
        ASSERT_TRUE(finder.StartSearch(c.pattern.c_str())) << c.pattern;
        EXPECT_FALSE(finder.Advance()) << c.pattern;
        EXPECT_EQ(finder.EntryName().Str(), c.name) << c.pattern;
        EXPECT_EQ(finder.EntryPath().Str(), c.path) << c.pattern;
        EXPECT_TRUE(finder.HasAttributes(kAttributeDirectory)) << c.pattern;
        // The entry carries the resolved name, such as "sub" for "sub/.", so it is no dot entry
        // although the pattern ended in one.
        EXPECT_FALSE(finder.IsDotEntry()) << c.pattern;
    }
}

TEST_F(FinderInFolder, TimesAreTheFilesOwn) {
    const std::string path = folder / "a.txt";
    testing::SetWriteTime(path, 1000000000); // 2001-09-09 01:46:40 UTC
    IFileFind finder(native::FileSystem());
    ASSERT_TRUE(finder.StartSearch(path.c_str()));
    finder.Advance();
    FileTime raw{};
    ASSERT_TRUE(finder.WriteFileTime(&raw));
    // File times count 100 ns steps from 1601, and 11644473600 seconds lie between 1601 and 1970.
    // The sum is 12644473600 seconds, or 126444736000000000 steps.
    EXPECT_EQ(ToTicks(raw), (1000000000ull + 11644473600ull) * 10000000ull);
    TimeValue value = 0;
    ASSERT_TRUE(finder.WriteTimeValue(value));
    EXPECT_EQ(value, 1000000000);

    // Made by this test: created within the last minutes, never after now.
    const TimeValue now = std::time(nullptr);
    ASSERT_TRUE(finder.CreationTimeValue(value));
    EXPECT_LE(value, now + 2);
    // The lower bound equals the write time set above, so a creation time that is reported as no
    // later than that same second still passes.
    EXPECT_GE(value, 1000000000);
    ASSERT_TRUE(finder.AccessTimeValue(value));
    EXPECT_GT(value, 0);
}

} // namespace
} // namespace taxlink
