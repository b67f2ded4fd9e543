#include "filesystem/Folders.h"
#include "platform/CodePage.h"
#include "platform/Native.h"

#include "filesystem/tests/FakeFileSystem.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace taxlink {
namespace {

using testing::FakeFileSystem;
using testing::TempFolder;

// ---- The special folders as the platform gives them (its course: platform/SpecialFolder.h).

class SpecialFolders : public ::testing::Test {
  protected:
    SpecialFolders() { std::memset(buffer, 'X', sizeof buffer); }
    FakeFileSystem fs;
    char buffer[300];
};

TEST_F(SpecialFolders, TheDocumentsFolderIsFolder5AskedForAgainWhenMissing) {
    fs.specialFolders[kCsidlPersonal] = "C:\\users\\u\\Documents";
    EXPECT_TRUE(GetDocumentsFolder(buffer, fs));
    EXPECT_STREQ(buffer, "C:\\users\\u\\Documents");
    EXPECT_EQ(fs.calls, std::vector<std::string>{"special 5 retry"});
}

TEST_F(SpecialFolders, AnEmptyPathIsAFailure) {
    fs.specialFolders[kCsidlPersonal] = "";
    EXPECT_FALSE(GetDocumentsFolder(buffer, fs));
    EXPECT_STREQ(buffer, "");
}

TEST_F(SpecialFolders, AMissingFolderLeavesAnEmptyBuffer) {
    EXPECT_FALSE(GetSpecialFolder(buffer, 0x1A, false, fs));
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(fs.calls, std::vector<std::string>{"special 26"});
}

// ---- The recursive creation's course in Windows style, over a fake, on every host.

class TreeCourse : public ::testing::Test {
  protected:
    std::vector<std::string> Made() const {
        std::vector<std::string> made;
        for (const std::string& call : fs.calls)
            if (call.rfind("make ", 0) == 0)
                made.push_back(call.substr(5));
        return made;
    }
    FakeFileSystem fs;
};

TEST_F(TreeCourse, MissingParentsAreMadeFromTheTopDown) {
    fs.entries["C:\\a"] = kAttributeDirectory;
    EXPECT_TRUE(CreateFolderTree("C:\\a\\b\\c", fs));
    EXPECT_EQ(Made(), (std::vector<std::string>{"C:\\a\\b", "C:\\a\\b\\c"}));
    EXPECT_EQ(fs.calls.front(), "find C:\\a\\b");
}

TEST_F(TreeCourse, OneTrailingSeparatorIsDroppedForTheSplitButKeptForTheCall) {
    fs.entries["C:\\a"] = kAttributeDirectory;
    EXPECT_TRUE(CreateFolderTree("C:\\a\\b\\", fs));
    EXPECT_EQ(Made(), (std::vector<std::string>{"C:\\a\\b\\"}));
}

TEST_F(TreeCourse, AFolderUnderARootIsMadeWithoutLookingForItsParent) {
    EXPECT_TRUE(CreateFolderTree("C:\\x", fs));
    EXPECT_EQ(fs.calls, (std::vector<std::string>{"make C:\\x"}));
}

TEST_F(TreeCourse, AFileInTheWayStopsBeforeAnythingIsMade) {
    fs.entries["C:\\a"] = kAttributeArchive;
    EXPECT_FALSE(CreateFolderTree("C:\\a\\b\\c", fs));
    EXPECT_TRUE(Made().empty());
}

TEST_F(TreeCourse, AForwardSlashBetweenComponentsFindsTheParent) {
    fs.entries["C:\\a"] = kAttributeDirectory;
    EXPECT_TRUE(CreateFolderTree("C:\\a/b", fs));
    EXPECT_EQ(fs.calls, (std::vector<std::string>{"find C:\\a", "end", "make C:\\a/b"}));
}

TEST_F(TreeCourse, ANetworkShareEndsTheRecursion) {
    EXPECT_FALSE(CreateFolderTree("\\\\srv\\share\\x", fs));
    EXPECT_EQ(Made(), (std::vector<std::string>{"\\\\srv\\share"}));
}

// ---- The course on a system whose creation says why it refused (Linux): a level is made first
// and looked at only when making it failed for another reason than a missing parent.

struct MakeFirstCase {
    const char* name;
    std::vector<std::string> folders, files; // there beforehand
    const char* path;
    bool created;
    std::vector<std::string> calls; // every call the course makes, in order
    std::uint32_t error;            // the error left when it failed; 0: whatever the look left
};

void PrintTo(const MakeFirstCase& c, std::ostream* os) {
    *os << c.name;
}

class MakeFirstCourse : public ::testing::TestWithParam<MakeFirstCase> {
  protected:
    FakeFileSystem fs{PathStyle::Posix};
};

TEST_P(MakeFirstCourse, MakesEachLevelWithoutLookingFirst) {
    const MakeFirstCase& c = GetParam();
    for (const std::string& folder : c.folders)
        fs.entries[folder] = kAttributeDirectory;
    for (const std::string& file : c.files)
        fs.entries[file] = kAttributeArchive;
    fs.SetLastError(0);
    EXPECT_EQ(CreateFolderTree(c.path, fs), c.created);
    EXPECT_EQ(fs.calls, c.calls);
    if (!c.created && c.error != 0) {
        EXPECT_EQ(fs.LastError(), c.error);
    }
    for (const std::string& file : c.files)
        EXPECT_EQ(fs.entries[file], kAttributeArchive) << file;
    EXPECT_EQ(fs.openSearches, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MakeFirstCourse,
    ::testing::Values(
        MakeFirstCase{"ThereAlreadyIsOneCall",
                      {"/w", "/w/a"},
                      {},
                      "/w/a",
                      false,
                      {"make /w/a"},
                      kErrorAlreadyExists},
        MakeFirstCase{"ParentThereIsOneCall", {"/w"}, {}, "/w/a/", true, {"make /w/a/"}, 0},
        MakeFirstCase{"MissingLevelsFromTheTopDown",
                      {"/w"},
                      {},
                      "/w/a/b/c",
                      true,
                      {"make /w/a/b/c", "make /w/a/b", "make /w/a", "make /w/a/b", "make /w/a/b/c"},
                      0},
        MakeFirstCase{
            "FileAsTheTarget", {"/w"}, {"/w/f"}, "/w/f", false, {"make /w/f"}, kErrorAlreadyExists},
        // The fake refuses a level under a file as Windows does, as if it were missing: the
        // parent's creation says it is there, and the look finds a file.
        MakeFirstCase{"FileInTheWayIsLookedAt",
                      {"/w"},
                      {"/w/f"},
                      "/w/f/x",
                      false,
                      {"make /w/f/x", "make /w/f", "find /w/f", "end"},
                      0}),
    [](const auto& p) { return std::string(p.param.name); });

// Inputs at the edges of the split: each must end, with what it returned and made.
struct EndCase {
    const char* name;
    const char* path;
    bool created;
    std::vector<std::string> made; // the folder creations asked for, in order
};

void PrintTo(const EndCase& c, std::ostream* os) {
    *os << c.name;
}

class TreeInputsThatMustEnd : public TreeCourse, public ::testing::WithParamInterface<EndCase> {};

TEST_P(TreeInputsThatMustEnd, EndWithTheResultOfTheirLastCreation) {
    fs.entries["a"] = kAttributeDirectory;
    EXPECT_EQ(CreateFolderTree(GetParam().path, fs), GetParam().created);
    EXPECT_EQ(Made(), GetParam().made);
    EXPECT_EQ(fs.openSearches, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TreeInputsThatMustEnd,
    ::testing::Values(
        EndCase{"Empty", "", false, {""}}, EndCase{"Backslash", "\\", false, {"\\"}},
        EndCase{"Slash", "/", false, {"/"}}, EndCase{"DoubleSlash", "a//b", true, {"a//b"}},
        EndCase{"SlashRun", "C:\\a///", true, {"C:\\a", "C:\\a///"}},
        EndCase{"TwoBackslashes", "\\\\", false, {"\\\\"}},
        EndCase{"DriveOnly", "C:", false, {"C:"}},
        EndCase{"DriveTwoSlashes", "C://x", true, {"C:/", "C://x"}},
        EndCase{"MixedRun", "a\\/\\/b", true, {"a\\/\\/b"}},
        EndCase{"MissingParentBehindARun", "b\\\\c", true, {"b", "b\\\\c"}},
        EndCase{"NetworkServerOnly", "\\\\srv\\", false, {"\\\\srv\\"}},
        EndCase{"NetworkRunAfterServer", "\\\\srv\\\\x", false, {"\\\\srv\\", "\\\\srv\\\\x"}},
        // A lead byte before the last backslash takes it as its second byte: no separator.
        EndCase{"LeadByteBeforeTheEnd", "a\\\x95\\", true, {"a\\\x95\\"}}),
    [](const auto& p) { return std::string(p.param.name); });

// ---- The real file system, in a temporary folder.

class FoldersOnDisk : public ::testing::Test {
  protected:
    TempFolder folder;
};

TEST_F(FoldersOnDisk, PathExistsForFilesFoldersAndMatchingWildcards) {
    testing::WriteFile(folder / "a.txt");
    testing::MakeFolderOrFail(folder / "sub");
    EXPECT_TRUE(PathExists((folder / "a.txt").c_str(), native::FileSystem()));
    EXPECT_TRUE(PathExists((folder / "sub").c_str(), native::FileSystem()));
    EXPECT_FALSE(PathExists((folder / "missing").c_str(), native::FileSystem()));
    EXPECT_EQ(native::FileSystem().LastError(), kErrorFileNotFound);
    EXPECT_TRUE(PathExists((folder / "*.txt").c_str(), native::FileSystem()));
    EXPECT_FALSE(PathExists((folder / "*.log").c_str(), native::FileSystem()));
}

TEST_F(FoldersOnDisk, CreateFolderTreeMakesTheMissingParents) {
    const std::string path = folder / "a" + testing::kSeparator + "b" + testing::kSeparator + "c";
    EXPECT_TRUE(CreateFolderTree(path.c_str(), native::FileSystem()));
    EXPECT_TRUE(testing::IsFolder(path));
}

TEST_F(FoldersOnDisk, CreateFolderTreeTakesOneTrailingSeparator) {
    const std::string path = folder / "a" + testing::kSeparator + "b";
    EXPECT_TRUE(CreateFolderTree((path + testing::kSeparator).c_str(), native::FileSystem()));
    EXPECT_TRUE(testing::IsFolder(path));
}

TEST_F(FoldersOnDisk, AnExistingFolderIsNotCreatedAgain) {
    EXPECT_FALSE(CreateFolderTree(folder.Path().c_str(), native::FileSystem()));
    EXPECT_TRUE(testing::IsFolder(folder.Path()));
}

TEST_F(FoldersOnDisk, AFileInTheWayGivesFalseAndNothingIsCreated) {
    testing::WriteFile(folder / "a");
    const std::string path = folder / "a" + testing::kSeparator + "b" + testing::kSeparator + "c";
    EXPECT_FALSE(CreateFolderTree(path.c_str(), native::FileSystem()));
    EXPECT_FALSE(testing::Exists(folder / "a" + testing::kSeparator + "b"));
}

TEST_F(FoldersOnDisk, DoubledSeparatorsStillReachTheParent) {
    const std::string sep(1, testing::kSeparator);
    testing::MakeFolderOrFail(folder / "a");
    EXPECT_TRUE(CreateFolderTree((folder / "a" + "//b").c_str(), native::FileSystem()));
    EXPECT_TRUE(testing::IsFolder(folder / "a" + sep + "b"));
    EXPECT_TRUE(CreateFolderTree((folder / "x" + "//y").c_str(), native::FileSystem()));
    EXPECT_TRUE(testing::IsFolder(folder / "x" + sep + "y"));
}

TEST_F(FoldersOnDisk, TheRootAndTheEmptyPathGiveFalse) {
    EXPECT_FALSE(CreateFolderTree("/", native::FileSystem()));
    EXPECT_FALSE(CreateFolderTree("", native::FileSystem()));
    EXPECT_FALSE(CreateFolderTree(nullptr, native::FileSystem()));
}

TEST_F(FoldersOnDisk, APathOf259BytesEndsAndReportsWhatHappened) {
    std::string path = folder.Path();
    while (path.size() + 1 + 50 < 259)
        path += testing::kSeparator + std::string(50, 'd');
    path += testing::kSeparator;
    path += std::string(259 - path.size(), 'e');
    ASSERT_EQ(path.size(), 259u);
    const bool made = CreateFolderTree(path.c_str(), native::FileSystem());
    // Linux takes it; Windows refuses a folder path that long. Either way the result says so.
    EXPECT_EQ(made, testing::IsFolder(path));
}

// Folders whose paths pass the 260 bytes of a split or whose names pass a part's 255: every level
// the file system takes is made, from the top down, and the first it refuses ends the course.
struct LongTreeCase {
    const char* name;
    std::size_t baseLength;          // an existing folder of this many bytes
    std::vector<std::size_t> levels; // the name lengths of the levels below it
};

void PrintTo(const LongTreeCase& c, std::ostream* os) {
    *os << c.name;
}

class LongFolderTrees : public FoldersOnDisk, public ::testing::WithParamInterface<LongTreeCase> {
  protected:
    // A folder of exactly `length` bytes under the temporary folder.
    std::string MakeBase(std::size_t length) {
        std::string base = folder.Path();
        while (base.size() + 1 + 200 < length) {
            base += testing::kSeparator + std::string(200, 'b');
            testing::MakeFolderOrFail(base);
        }
        base += testing::kSeparator;
        base += std::string(length - base.size(), 'c');
        testing::MakeFolderOrFail(base);
        return base;
    }
};

TEST_P(LongFolderTrees, MakeEveryLevelTheFileSystemTakes) {
    const std::string base = MakeBase(GetParam().baseLength);
    if (::testing::Test::HasFatalFailure())
        return;
    ASSERT_EQ(base.size(), GetParam().baseLength);
    std::vector<std::string> levels;
    std::string path = base;
    char letter = 'k';
    for (const std::size_t length : GetParam().levels) {
        path += testing::kSeparator + std::string(length, letter++);
        levels.push_back(path);
    }

    const bool created = CreateFolderTree(path.c_str(), native::FileSystem());
    // The levels made are the top ones: none below one that is missing.
    std::size_t made = 0;
    while (made < levels.size() && testing::IsFolder(levels[made]))
        ++made;
    for (std::size_t i = made; i < levels.size(); ++i)
        EXPECT_FALSE(testing::Exists(levels[i])) << "level " << i;
    EXPECT_EQ(created, made == levels.size());
#if !defined(_WIN32)
    // Linux takes paths of any length here and names of up to 255 bytes.
    std::size_t takes = 0;
    while (takes < levels.size() && GetParam().levels[takes] <= 255)
        ++takes;
    EXPECT_EQ(made, takes);
#endif

    if (created) {
        // Again, with the parents there: the folder itself exists, so nothing is made.
        EXPECT_FALSE(CreateFolderTree(path.c_str(), native::FileSystem()));
        // With the last level gone: it is made again under parents the finder cannot root.
        ASSERT_TRUE(std::filesystem::remove(levels.back()));
        EXPECT_TRUE(CreateFolderTree(path.c_str(), native::FileSystem()));
        EXPECT_TRUE(testing::IsFolder(path));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, LongFolderTrees,
                         ::testing::Values(
                             // The log root under documents folders of 249 to 259 bytes.
                             LongTreeCase{"LogRootUnder249", 249, {5, 9}},
                             LongTreeCase{"LogRootUnder255", 255, {5, 9}},
                             LongTreeCase{"LogRootUnder259", 259, {5, 9}},
                             LongTreeCase{"DeepUnderAShortFolder", 40, {100, 100, 100, 100}},
                             LongTreeCase{"ANameOf255", 40, {255, 3}},
                             LongTreeCase{"ANameOf256StopsThere", 40, {10, 256, 3}}),
                         [](const auto& p) { return std::string(p.param.name); });

#if defined(_WIN32)
TEST_F(FoldersOnDisk, CreateFolderTreeForTheMixedSeparatorPath) {
    testing::MakeFolderOrFail(folder / "a");
    EXPECT_TRUE(CreateFolderTree((folder / "a" + "/b").c_str(), native::FileSystem()));
    EXPECT_TRUE(testing::IsFolder(folder / "a\\b"));
}
#endif

#if !defined(_WIN32)
// The platform's own layer, counted: ten missing levels are made with one mkdir each, plus one
// refused for each level below the first, and never a look at a folder.
class CountingFileSystem final : public FileSystemApi {
  public:
    PathStyle Style() const override { return real_.Style(); }
    const LeadByteTable& LeadBytes() const override { return real_.LeadBytes(); }
    std::unique_ptr<FolderListing> List(const char* pattern, std::error_code& error) override {
        ++looks;
        return real_.List(pattern, error);
    }
    std::error_code Status(const char* path, EntryStatus& status) override {
        ++looks;
        return real_.Status(path, status);
    }
    std::error_code MakeFolder(const char* path) override {
        const std::error_code error = real_.MakeFolder(path);
        ++(error ? refused : made);
        return error;
    }
    bool SpecialFolder(std::int32_t folder, bool retry, std::string& path) override {
        return real_.SpecialFolder(folder, retry, path);
    }
    std::error_code AbsolutePath(const char* path, std::string& absolute) override {
        return real_.AbsolutePath(path, absolute);
    }
    LocalTimeApi& LocalTime() override { return real_.LocalTime(); }
    std::uint32_t LastError() const override { return real_.LastError(); }
    void SetLastError(std::uint32_t error) override { real_.SetLastError(error); }

    int looks = 0, made = 0, refused = 0;

  private:
    FileSystemApi& real_ = native::FileSystem();
};

TEST_F(FoldersOnDisk, EachMissingLevelIsMadeWithoutALook) {
    std::string path = folder.Path();
    for (int level = 0; level < 10; ++level)
        path += "/l" + std::to_string(level);
    CountingFileSystem counted;
    EXPECT_TRUE(CreateFolderTree(path.c_str(), counted));
    EXPECT_TRUE(testing::IsFolder(path));
    EXPECT_EQ(counted.made, 10);
    EXPECT_EQ(counted.refused, 9);
    EXPECT_EQ(counted.looks, 0);

    CountingFileSystem again;
    EXPECT_FALSE(CreateFolderTree(path.c_str(), again));
    EXPECT_EQ(again.LastError(), kErrorAlreadyExists);
    EXPECT_EQ(again.made + again.refused + again.looks, 1);
}
#endif

// 表 is 0x95 0x5C in code page 932: its trail byte must not pass for a trailing separator.
TEST_F(FoldersOnDisk, AFolderNamedWithATrailByte5CUnderCodePage932) {
    if (!AnsiLeadBytes().IsLead(static_cast<unsigned char>(0x95)))
        GTEST_SKIP() << "the ANSI code page is not 932";
    const std::string kanji = "\x95\x5C";
    EXPECT_TRUE(CreateFolderTree((folder / kanji).c_str(), native::FileSystem()));
    EXPECT_TRUE(testing::IsFolder(folder / kanji));
    const std::string sub = folder / kanji + testing::kSeparator + "sub";
    EXPECT_TRUE(CreateFolderTree(sub.c_str(), native::FileSystem()));
    EXPECT_TRUE(testing::IsFolder(sub));
    const std::string deep = folder / "x" + kanji + testing::kSeparator + kanji;
    EXPECT_TRUE(CreateFolderTree(deep.c_str(), native::FileSystem()));
    EXPECT_TRUE(testing::IsFolder(deep));
    EXPECT_TRUE(PathExists((folder / kanji).c_str(), native::FileSystem()));
}

} // namespace
} // namespace taxlink
