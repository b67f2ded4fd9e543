// The Linux file-system layer: its lexical full path and file times alone, and its listing, status
// and folder creation under the finder and the folder operations above them.
#include "platform/Native.h"
#include "platform/Unix/FileTimes.h"
#include "platform/Unix/FullPath.h"

#include "filesystem/FileFind.h"
#include "filesystem/Folders.h"
#include "tests/support/Printable.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace taxlink {
namespace {

// A path, the current folder it is taken from, and the full path expected.
struct FullPathCase {
    const char* path;
    const char* current;
    const char* full;
};

// GoogleTest uses this to show both inputs of a failed case.
void PrintTo(const FullPathCase& c, std::ostream* os) {
    *os << testing::Printable(c.path) << " in " << c.current;
}

class FullPaths : public ::testing::TestWithParam<FullPathCase> {};

// Only text is worked on, so none of these folders has to exist. The 260 counts bytes, with one
// for the terminator.
TEST_P(FullPaths, ResolveDotsLexically) {
    std::string full;
    ASSERT_TRUE(posix::LexicalFullPath(GetParam().path, GetParam().current, 260, full));
    EXPECT_EQ(full, GetParam().full);
}

// Surplus ".." parts stop at the root, repeated slashes become one, and a slash at the end of the
// input is kept. In /a/./b/../c the dot vanishes and b goes with the ".." after it, leaving /a/c.
// Wildcards pass through as ordinary characters.
INSTANTIATE_TEST_SUITE_P(Cases, FullPaths,
                         ::testing::Values(FullPathCase{"*.*", "/home/u", "/home/u/*.*"},
                                           FullPathCase{"", "/home/u", "/home/u"},
                                           FullPathCase{"/a/./b/../c", "/x", "/a/c"},
                                           FullPathCase{"../../../..", "/home/u", "/"},
                                           FullPathCase{"a//b///c", "/", "/a/b/c"},
                                           FullPathCase{"a/b/", "/h", "/h/a/b/"},
                                           FullPathCase{"/", "/h", "/"},
                                           FullPathCase{"..", "/", "/"}));

TEST(FullPaths, AResultThatDoesNotFitIn260BytesFails) {
    std::string full;
    // The slash is what tips it: 259 letters under the root make 260 characters and leave no room
    // for the terminator, while a slash and 258 letters make 259 and fit. The last check fails for
    // another reason: the current folder must be absolute.
    const std::string name(259, 'n');
    EXPECT_TRUE(posix::LexicalFullPath("/" + std::string(258, 'n'), "/", 260, full));
    EXPECT_FALSE(posix::LexicalFullPath(name, "/", 260, full));
    EXPECT_FALSE(posix::LexicalFullPath("x", "relative", 260, full));
}

TEST(FileTimes, TheUnixEpochAnd1601) {
    const FileTime epoch = posix::FileTimeFromUnix(0, 0);
    // File times count steps of 100 nanoseconds from 1601, and 1970 is 11644473600 seconds later.
    // One second and 500 nanoseconds more add 10000000 + 5 ticks.
    EXPECT_EQ(ToTicks(epoch), 116444736000000000ull);
    EXPECT_EQ(ToTicks(posix::FileTimeFromUnix(1, 500)), 116444736010000005ull);
    // This moment lies before 1601, which the unsigned count cannot express, so it becomes 0 and
    // does not wrap round to a huge value.
    EXPECT_EQ(ToTicks(posix::FileTimeFromUnix(-20000000000, 0)), 0u);
    TimeFields fields{};
    ASSERT_TRUE(posix::FileTimeToFields(epoch, fields));
    EXPECT_EQ(fields.year, 1970);
    EXPECT_EQ(fields.month, 1);
    EXPECT_EQ(fields.day, 1);
    EXPECT_EQ(fields.dayOfWeek, 4); // a Thursday
    ASSERT_TRUE(posix::FileTimeToFields(FromTicks(0), fields));
    EXPECT_EQ(fields.year, 1601);
    EXPECT_EQ(fields.dayOfWeek, 1); // a Monday
    // A count with its top bit set is refused, as Windows does in its own conversion.
    EXPECT_FALSE(posix::FileTimeToFields(FromTicks(1ull << 63), fields));
}

TEST(FileTimes, FieldsOfALeapDayAndAMoment) {
    // 2000-02-29 12:34:56.789 UTC is 951827696 seconds after 1970.
    TimeFields fields{};
    // The second argument is in nanoseconds, so 789000000 must come out as 789 milliseconds.
    ASSERT_TRUE(posix::FileTimeToFields(posix::FileTimeFromUnix(951827696, 789000000), fields));
    EXPECT_EQ(fields.year, 2000);
    EXPECT_EQ(fields.month, 2);
    EXPECT_EQ(fields.day, 29);
    EXPECT_EQ(fields.hour, 12);
    EXPECT_EQ(fields.minute, 34);
    EXPECT_EQ(fields.second, 56);
    EXPECT_EQ(fields.milliseconds, 789);
    EXPECT_EQ(fields.dayOfWeek, 2); // a Tuesday
    // 1900-03-01: the turn of a century without a leap day.
    ASSERT_TRUE(posix::FileTimeToFields(posix::FileTimeFromUnix(-2203891200, 0), fields));
    // 1900 divides by 100 but not by 400, so the day after February 28 is March 1. Treating it as
    // a leap year would give February 29 here.
    EXPECT_EQ(fields.year, 1900);
    EXPECT_EQ(fields.month, 3);
    EXPECT_EQ(fields.day, 1);
}

TEST(FileTimes, SecondsFromLocalFieldsStayInTheRuntimesRange) {
    // 1960-01-01 and 3001-01-02 UTC: local years after 1900 whose seconds the runtime refuses.
    FileSystemApi& fs = native::FileSystem();
    // The two moments lie ten years before 1970 and a day past the year 3000, far enough that the
    // local time zone cannot bring them into range.
    EXPECT_EQ(FileTimeToTimeValue(posix::FileTimeFromUnix(-315619200, 0), fs), -1);
    EXPECT_EQ(FileTimeToTimeValue(posix::FileTimeFromUnix(32535302400, 0), fs), -1);
}

TEST(LastError, IsTheCallingThreadsOwn) {
    FileSystemApi& fs = native::FileSystem();
    fs.SetLastError(kErrorPathNotFound);
    // Starts at a value that is neither 0 nor one of the codes used, so the 0 checked below must
    // have been read by the thread.
    std::uint32_t seen = 99;
    std::thread([&] {
        seen = fs.LastError();
        // Set in the other thread to show that it does not replace the code this thread stored
        // earlier. The join makes both the write to seen and this call finish before the checks.
        fs.SetLastError(kErrorInvalidName);
    }).join();
    EXPECT_EQ(seen, 0u);
    EXPECT_EQ(fs.LastError(), kErrorPathNotFound);
}

TEST(DirectorySearch, AtTheRootThereAreNoDotEntries) {
    IFileFind finder(native::FileSystem());
    ASSERT_TRUE(finder.StartSearch("/*"));
    bool more = true;
    // Advance moves to the next entry and returns whether another follows. False therefore still
    // comes with a valid last entry, so the entry is looked at after the call and before the loop
    // condition.
    while (more) {
        more = finder.Advance();
        EXPECT_NE(finder.EntryName().Str(), ".");
        EXPECT_NE(finder.EntryName().Str(), "..");
    }
}

TEST(DirectorySearch, ReadOnlyFilesAndBrokenLinksAreReported) {
    const testing::TempFolder folder;
    testing::WriteFile(folder / "ro");
    ASSERT_EQ(chmod((folder / "ro").c_str(), 0444), 0);
    // The target does not exist, so a status that follows the link fails; the entry must be listed
    // all the same.
    ASSERT_EQ(symlink("missing-target", (folder / "link").c_str()), 0);
    IFileFind finder(native::FileSystem());
    ASSERT_TRUE(finder.StartSearch((folder / "ro").c_str()));
    // StartSearch only finds the first match; its name and attributes can be read after an
    // Advance.
    finder.Advance();
    // Exactly these two bits.
    EXPECT_TRUE(finder.HasAttributes(kAttributeArchive));
    EXPECT_TRUE(finder.HasAttributes(kAttributeReadOnly));
    EXPECT_FALSE(finder.HasAttributes(~(kAttributeArchive | kAttributeReadOnly)));
    // The same finder takes a new search, which replaces the earlier one.
    ASSERT_TRUE(finder.StartSearch((folder / "li?k").c_str()));
    finder.Advance();
    EXPECT_EQ(finder.EntryName().Str(), "link");
}

// A listing gives names and entry types; the rest of an entry's status is read when it is
// first asked for, from the folder of the search that listed it.
TEST(DirectorySearch, ListedEntriesGetTheirStatusWhenFirstRead) {
    const testing::TempFolder folder;
    testing::WriteFile(folder / "a-file");
    ASSERT_EQ(chmod((folder / "a-file").c_str(), 0444), 0);
    testing::SetWriteTime(folder / "a-file", 1000000000);
    testing::MakeFolderOrFail(folder / "b-folder");
    ASSERT_EQ(symlink("b-folder", (folder / "c-link").c_str()), 0);

    IFileFind finder(native::FileSystem());
    // The pattern wants one character before the dash, so it matches a-file, b-folder and c-link
    // in one listing.
    ASSERT_TRUE(finder.StartSearch((folder / "?-*").c_str()));
    std::map<std::string, std::uint32_t> attributes;
    std::map<std::string, std::int64_t> written;
    bool more = true;
    while (more) {
        more = finder.Advance();
        const std::string name = finder.EntryName().Str();
        // Asked bit by bit, so that the map holds the exact set for each name. A new name starts
        // at 0.
        for (std::uint32_t bit : {kAttributeReadOnly, kAttributeDirectory, kAttributeArchive})
            if (finder.HasAttributes(bit))
                attributes[name] |= bit;
        TimeValue seconds = 0;
        // Read for every entry while the listing is still going on, so each status must belong to
        // the entry just reached and not to a neighbour.
        ASSERT_TRUE(finder.WriteTimeValue(seconds));
        written[name] = seconds;
    }
    EXPECT_EQ(attributes["a-file"], kAttributeArchive | kAttributeReadOnly);
    EXPECT_EQ(attributes["b-folder"], kAttributeDirectory);
    EXPECT_EQ(attributes["c-link"], kAttributeDirectory); // a link counts as what it points to
    EXPECT_EQ(written["a-file"], 1000000000);
}

TEST(DirectorySearch, AnEntryRemovedBeforeItsStatusIsReadHasNone) {
    const testing::TempFolder folder;
    testing::WriteFile(folder / "gone.txt");
    IFileFind finder(native::FileSystem());
    ASSERT_TRUE(finder.StartSearch((folder / "*.txt").c_str()));
    // Removed after the listing gave the name but before anything asked for its status.
    std::remove((folder / "gone.txt").c_str());
    EXPECT_FALSE(finder.Advance());
    EXPECT_EQ(finder.EntryName(), MbString("gone.txt"));
    // Without a status the entry has neither bit, though it was a plain file when listed.
    EXPECT_FALSE(finder.HasAttributes(kAttributeArchive | kAttributeReadOnly));
    // Starts at a time other than zero, so the zero below shows that the call wrote it. The call
    // reports success even though there was no status to read.
    FileTime time{1, 1};
    EXPECT_TRUE(finder.WriteFileTime(&time));
    EXPECT_EQ(ToTicks(time), 0u);
}

// The root is formed by text, so ".." after a link goes back to the link's folder: the listing
// must be of that folder too, or the entries' paths name files that are not there.
TEST(DirectorySearch, TheFolderListedIsTheOneTheRootNames) {
    const testing::TempFolder folder;
    testing::MakeFolderOrFail(folder / "A");
    testing::MakeFolderOrFail(folder / "B");
    testing::MakeFolderOrFail(folder / "B/real");
    testing::WriteFile(folder / "A/in-a.txt");
    testing::WriteFile(folder / "B/in-b.txt");
    // The disk and the text disagree here: followed on the disk, A/link/.. is the parent of B/real
    // and so B, while by text it is A.
    ASSERT_EQ(symlink((folder / "B/real").c_str(), (folder / "A/link").c_str()), 0);
    // Once with a wildcard and once with a plain name. A search that went to B would list in-b.txt
    // for the first and find nothing for the second.
    for (const std::string& pattern : {folder / "A/link/../*.txt", folder / "A/link/../in-a.txt"}) {
        IFileFind finder(native::FileSystem());
        ASSERT_TRUE(finder.StartSearch(pattern.c_str())) << pattern;
        EXPECT_EQ(finder.SearchRoot().Str(), folder / "A") << pattern;
        std::vector<std::string> names;
        bool more = true;
        while (more) {
            more = finder.Advance();
            names.push_back(finder.EntryName().Str());
            // The entry's path is joined from the search root and the name, so it exists only if
            // the folder listed is the one the root names.
            EXPECT_TRUE(testing::Exists(finder.EntryPath().Str())) << finder.EntryPath().Str();
        }
        EXPECT_EQ(names, std::vector<std::string>{"in-a.txt"}) << pattern;
    }
}

// Once an entry has answered whether it is a folder, it keeps that answer, whatever happens to it
// on the disk before its status is read.
TEST(DirectorySearch, AListedEntryGivesOneAnswerWhateverHappensToItLater) {
    const struct {
        const char* name;
        bool replaceByFile;
    } cases[] = {{"removed", false}, {"replaced by a file", true}};
    for (const auto& c : cases) {
        const testing::TempFolder folder;
        testing::MakeFolderOrFail(folder / "d");
        IFileFind finder(native::FileSystem());
        ASSERT_TRUE(finder.StartSearch((folder / "d*").c_str()));
        EXPECT_FALSE(finder.Advance());
        ASSERT_EQ(finder.EntryName().Str(), "d");
        // Asked while the folder is still there; this is the answer the entry has to keep.
        const bool before = finder.HasAttributes(kAttributeDirectory);
        ASSERT_EQ(rmdir((folder / "d").c_str()), 0);
        if (c.replaceByFile)
            testing::WriteFile(folder / "d");
        TimeValue time = 7;
        // Asking for the time comes after the folder is gone or replaced, so the status is fetched
        // too late to match the listing. The call must succeed all the same.
        EXPECT_TRUE(finder.WriteTimeValue(time)) << c.name;
        EXPECT_TRUE(before) << c.name;
        EXPECT_EQ(finder.HasAttributes(kAttributeDirectory), before) << c.name;
        // In the second case a plain file now has this name, but its archive bit must not be mixed
        // into an entry already known as a folder. The folder bit is asked again afterwards, in
        // case this question changed it.
        EXPECT_FALSE(finder.HasAttributes(kAttributeArchive)) << c.name;
        EXPECT_EQ(finder.HasAttributes(kAttributeDirectory), before) << c.name;
    }
}

TEST(DirectorySearch, ErrorCodesAsWindowsGivesThem) {
    const testing::TempFolder folder;
    testing::WriteFile(folder / "file");
    FileSystemApi& fs = native::FileSystem();
    const struct {
        std::string pattern;
        std::uint32_t error;
    } cases[] = {{"", kErrorPathNotFound},
                 {folder / "", kErrorFileNotFound},
                 {folder / "missing", kErrorFileNotFound},
                 {folder / "missing/x", kErrorPathNotFound},
                 {folder / "missing/*", kErrorPathNotFound},
                 {folder / "file/x", kErrorPathNotFound},
                 {folder / "*.none", kErrorFileNotFound}};
    for (const auto& c : cases) {
        IFileFind finder(fs);
        EXPECT_FALSE(finder.StartSearch(c.pattern.c_str())) << c.pattern;
        // Read directly after the failed search, as a later file-system call on this thread may
        // store another code.
        EXPECT_EQ(fs.LastError(), c.error) << c.pattern;
    }
}

// The folders made hold the user's log: owner-only whatever the umask lets through.
TEST(MakeFolder, IsOwnerOnly) {
    const testing::TempFolder folder;
    // With this mask a folder asked for with mode 0777 would come out as 0755, so the 0700 below
    // must be the function's own choice.
    const mode_t old = umask(022);
    const bool made = CreateFolder((folder / "d").c_str(), native::FileSystem());
    // Put back before the assertion, which leaves the test on failure: the mask belongs to the
    // whole process and would carry over to later tests.
    umask(old);
    ASSERT_TRUE(made);
    struct stat status;
    ASSERT_EQ(stat((folder / "d").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    // A second creation fails and does not count the existing folder as a success; the error code
    // tells the caller why.
    EXPECT_FALSE(CreateFolder((folder / "d").c_str(), native::FileSystem()));
    EXPECT_EQ(native::FileSystem().LastError(), kErrorAlreadyExists);
}

} // namespace
} // namespace taxlink
