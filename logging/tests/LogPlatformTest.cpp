// The logging platform's whole-file operations on the real file system.
#include "platform/LogPlatform.h"
#include "platform/Native.h"
#include "tests/support/ReadFile.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace taxlink {
namespace {

namespace fs = std::filesystem;

using testing::ReadFile;

// Counts the folder's direct entries, subfolders included, so a leftover temporary file shows up
// as a second entry. A missing folder makes it throw.
std::size_t EntriesIn(const fs::path& folder) {
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

class LogPlatformFiles : public ::testing::Test {
  protected:
    void SetUp() override { file_ = folder_ / "TaxLink.ini"; }
    void TearDown() override {
        std::error_code ignored;
        fs::permissions(file_, fs::perms::owner_all, ignored);
#ifdef _WIN32
        SetFileAttributesA(file_.string().c_str(), FILE_ATTRIBUTE_NORMAL);
#endif
    }
    void MakeReadOnly() {
#ifdef _WIN32
        SetFileAttributesA(file_.string().c_str(), FILE_ATTRIBUTE_READONLY);
#else
        fs::permissions(file_,
                        fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
#endif
    }

    LogPlatformApi& platform_ = native::LogPlatform();
    testing::TempFolder temp_;
    fs::path folder_ = fs::path(temp_.Path());
    fs::path file_;
};

// The first call finds no file and creates it, the second replaces it. The single entry at the end
// shows that neither left a temporary file behind.
TEST_F(LogPlatformFiles, ReplaceCreatesOrReplacesAndLeavesNothingBeside) {
    ASSERT_TRUE(platform_.ReplaceFileContent(file_.string().c_str(), "first\r\n"));
    ASSERT_TRUE(platform_.ReplaceFileContent(file_.string().c_str(), "second\r\n"));
    EXPECT_EQ(ReadFile(file_), "second\r\n");
    EXPECT_EQ(EntriesIn(folder_), 1u);
}

// The user's own read-only file keeps its content and its mode.
TEST_F(LogPlatformFiles, AReadOnlyFileIsLeftAlone) {
    // The unnamed stream closes the file at the end of this statement, so the content is written
    // before the mode changes.
    std::ofstream(file_, std::ios::binary) << "the user's own";
    MakeReadOnly();
    const fs::perms before = fs::status(file_).permissions();
    // On POSIX, renaming another file over this one needs write permission only on the folder, so
    // mode 0444 alone would not make that fail.
    EXPECT_FALSE(platform_.ReplaceFileContent(file_.string().c_str(), "generated\r\n"));
    EXPECT_EQ(ReadFile(file_), "the user's own");
    EXPECT_EQ(fs::status(file_).permissions(), before);
    EXPECT_EQ(EntriesIn(folder_), 1u);
}

// A link planted where a temporary file could be named is never written through.
TEST_F(LogPlatformFiles, ALinkAtTheOldTemporaryNameIsNotWrittenThrough) {
    const fs::path victim = folder_ / "victim";
    std::ofstream(victim, std::ios::binary) << "precious";
#ifdef _WIN32
    const std::string pid = std::to_string(GetCurrentProcessId());
#else
    const std::string pid = std::to_string(getpid());
#endif
    std::error_code linked;
    // A hard link is a second name for the same content, so a write through it would change
    // victim. For process 4711 the name is TaxLink.ini.4711.tmp.
    fs::create_hard_link(victim, file_.string() + "." + pid + ".tmp", linked);
    if (linked)
        GTEST_SKIP() << "no hard links here: " << linked.message();
    ASSERT_TRUE(platform_.ReplaceFileContent(file_.string().c_str(), "generated\r\n"));
    EXPECT_EQ(ReadFile(victim), "precious");
    EXPECT_EQ(ReadFile(file_), "generated\r\n");
}

struct HoldsCase {
    const char* name;
    const char* onDisk;
    const char* asked;
    bool holds;
};

class FileHolds : public LogPlatformFiles, public ::testing::WithParamInterface<HoldsCase> {};

TEST_P(FileHolds, OnlyExactlyTheSameBytes) {
    // Null stands for no file at all, unlike an empty string, which would create an empty file.
    if (GetParam().onDisk)
        std::ofstream(file_, std::ios::binary) << GetParam().onDisk;
    EXPECT_EQ(platform_.FileHolds(file_.string().c_str(), GetParam().asked), GetParam().holds);
}

INSTANTIATE_TEST_SUITE_P(Cases, FileHolds,
                         ::testing::Values(HoldsCase{"Same", "a = b\r\n", "a = b\r\n", true},
                                           HoldsCase{"OneByteOff", "a = c\r\n", "a = b\r\n", false},
                                           HoldsCase{"Longer", "a = b\r\nx", "a = b\r\n", false},
                                           HoldsCase{"Shorter", "a = b", "a = b\r\n", false},
                                           HoldsCase{"Missing", nullptr, "a = b\r\n", false}),
                         [](const auto& p) { return std::string(p.param.name); });

struct SmallFileCase {
    const char* name;
    std::function<void(const fs::path&)> make;
    SmallFile::Outcome outcome;
    std::string content;
};

class ReadSmallFile : public LogPlatformFiles,
                      public ::testing::WithParamInterface<SmallFileCase> {};

// A file within the bound is read whole; a larger one is told apart from one that cannot be
// read, and neither a folder nor (Linux) a FIFO holds the reader up.
TEST_P(ReadSmallFile, ReadsWithinTheBoundOnly) {
    GetParam().make(file_);
    const SmallFile read = platform_.ReadSmallFile(file_.string().c_str(), 8);
    EXPECT_EQ(read.outcome, GetParam().outcome);
    EXPECT_EQ(read.content, GetParam().content);
}

void Write(const fs::path& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
}

const SmallFileCase kSmallFileCases[] = {
    {"Empty", [](const fs::path& p) { Write(p, ""); }, SmallFile::Outcome::Read, ""},
    {"AtTheBound", [](const fs::path& p) { Write(p, std::string("a = b\r\n\0", 8)); },
     SmallFile::Outcome::Read, std::string("a = b\r\n\0", 8)},
    {"PastTheBound", [](const fs::path& p) { Write(p, "a = bcd\r\n"); },
     SmallFile::Outcome::TooLarge, ""},
    {"Missing", [](const fs::path&) {}, SmallFile::Outcome::Unreadable, ""},
    {"Folder", [](const fs::path& p) { fs::create_directory(p); }, SmallFile::Outcome::Unreadable,
     ""},
#ifndef _WIN32
    {"Fifo", [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); },
     SmallFile::Outcome::Unreadable, ""},
#endif
};

INSTANTIATE_TEST_SUITE_P(Cases, ReadSmallFile, ::testing::ValuesIn(kSmallFileCases),
                         [](const auto& p) { return std::string(p.param.name); });

#ifndef _WIN32
// A FIFO at the name must not hold the start up.
TEST_F(LogPlatformFiles, AFifoDoesNotHoldAndDoesNotBlock) {
    ASSERT_EQ(mkfifo(file_.c_str(), 0600), 0);
    EXPECT_FALSE(platform_.FileHolds(file_.c_str(), "a"));
}
#endif

// What stands at a name of the held tree; only a name with nothing at all there (not even a
// dangling link) is absent, and (Linux) a path outside the tree is left to a search. Windows
// holds no tree: it looks at the path's attributes alone.
struct AbsentCase {
    const char* name;
    std::function<void(const fs::path& tree)> make;
    const char* path; // below the tree; null: beside it
    bool absent;
};

class KnownAbsent : public LogPlatformFiles, public ::testing::WithParamInterface<AbsentCase> {};

TEST_P(KnownAbsent, OnlyWhereNothingStands) {
    const fs::path tree = folder_ / "Documents";
    fs::create_directory(tree);
    fs::permissions(tree, fs::perms::owner_all);
    GetParam().make(tree);
    ASSERT_TRUE(platform_.HoldLogTree(tree.string().c_str()));
    const std::string path =
        (GetParam().path ? tree / GetParam().path : folder_ / "Elsewhere" / "TDefault.ini")
            .string();
    EXPECT_EQ(platform_.KnownAbsent(path.c_str()), GetParam().absent);
    // What the start later makes there is seen, though the folder was looked at before.
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path).put('x');
    EXPECT_FALSE(platform_.KnownAbsent(path.c_str()));
}

const AbsentCase kAbsentCases[] = {
    {"NothingThere", [](const fs::path&) {}, "TDefault.ini", true},
    {"NoFolderAbove", [](const fs::path&) {}, "Talvo/SystemLog/TDefault.ini", true},
    {"AFile", [](const fs::path& t) { std::ofstream(t / "TDefault.ini").put('x'); }, "TDefault.ini",
     false},
    {"AFolder", [](const fs::path& t) { fs::create_directory(t / "TDefault.ini"); }, "TDefault.ini",
     false},
#ifndef _WIN32
    {"ADanglingLink",
     [](const fs::path& t) { fs::create_symlink(t / "nowhere", t / "TDefault.ini"); },
     "TDefault.ini", false},
    {"OutsideTheTree", [](const fs::path&) {}, nullptr, false},
#else
    // The name is looked for without regard to case, as a search finds it.
    {"AFileInOtherCase", [](const fs::path& t) { std::ofstream(t / "TDEFAULT.INI").put('x'); },
     "TDefault.ini", false},
#endif
};

INSTANTIATE_TEST_SUITE_P(Cases, KnownAbsent, ::testing::ValuesIn(kAbsentCases),
                         [](const auto& p) { return std::string(p.param.name); });

#ifndef _WIN32
// A folder of the held tree is judged as BelongsToUser judges its entry, whatever stands there.
struct FolderCase {
    const char* name;
    std::function<void(const fs::path& tree)> make;
    const char* path; // below the tree
    bool belongs;
};

class FolderBelongsToUser : public LogPlatformFiles,
                            public ::testing::WithParamInterface<FolderCase> {
  protected:
    // The answer of `judge` for the case's path, the tree held afresh.
    bool Judged(bool (LogPlatformApi::*judge)(const char*)) {
        EXPECT_TRUE(platform_.HoldLogTree(tree_.c_str()));
        return (platform_.*judge)((tree_ / GetParam().path).c_str());
    }
    fs::path tree_ = folder_ / "Documents";
};

TEST_P(FolderBelongsToUser, AsTheEntryIsJudged) {
    fs::create_directory(tree_);
    fs::permissions(tree_, fs::perms::owner_all);
    GetParam().make(tree_);
    EXPECT_EQ(Judged(&LogPlatformApi::FolderBelongsToUser), GetParam().belongs);
    EXPECT_EQ(Judged(&LogPlatformApi::BelongsToUser), GetParam().belongs);
}

void OwnFolder(const fs::path& folder) {
    fs::create_directories(folder);
    fs::permissions(folder, fs::perms::owner_all);
}

const FolderCase kFolderCases[] = {
    {"AFolderOfTheUsers", [](const fs::path& t) { OwnFolder(t / "Talvo"); }, "Talvo", true},
    {"NothingThere", [](const fs::path&) {}, "Talvo", true},
    {"NoFolderAbove", [](const fs::path&) {}, "Talvo/SystemLog", true},
    {"OneLevelDown", [](const fs::path& t) { OwnFolder(t / "Talvo" / "SystemLog"); },
     "Talvo/SystemLog", true},
    {"AFileOfTheUsers",
     [](const fs::path& t) {
         std::ofstream(t / "Talvo").put('x');
         fs::permissions(t / "Talvo", fs::perms::owner_read | fs::perms::owner_write);
     },
     "Talvo", true},
    {"OthersMayWriteIt",
     [](const fs::path& t) {
         OwnFolder(t / "Talvo");
         fs::permissions(t / "Talvo", fs::perms::group_write, fs::perm_options::add);
     },
     "Talvo", false},
    {"AnotherUsersFolder",
     [](const fs::path& t) {
         OwnFolder(t / "Talvo");
         ASSERT_EQ(chown((t / "Talvo").c_str(), 61998, 61998), 0);
     },
     "Talvo", false},
    {"ALinkToAFolderOfTheUsers",
     [](const fs::path& t) {
         OwnFolder(t / "Elsewhere");
         fs::create_directory_symlink(t / "Elsewhere", t / "Talvo");
     },
     "Talvo", true},
    {"ALinkToAnotherUsersFolder",
     [](const fs::path& t) {
         OwnFolder(t / "Elsewhere");
         ASSERT_EQ(chown((t / "Elsewhere").c_str(), 61998, 61998), 0);
         fs::create_directory_symlink(t / "Elsewhere", t / "Talvo");
     },
     "Talvo", false},
    {"BelowALink",
     [](const fs::path& t) {
         OwnFolder(t / "Elsewhere" / "SystemLog");
         fs::create_directory_symlink(t / "Elsewhere", t / "Talvo");
     },
     "Talvo/SystemLog", false},
};

INSTANTIATE_TEST_SUITE_P(Cases, FolderBelongsToUser, ::testing::ValuesIn(kFolderCases),
                         [](const auto& p) { return std::string(p.param.name); });

// The folder judged is the one the later steps below it use: exchanged for a link to another
// folder after its check, it still leads to the folder checked.
TEST_F(LogPlatformFiles, AFolderJudgedIsTheFolderUsedBelowIt) {
    const fs::path tree = folder_ / "Documents";
    OwnFolder(tree / "Talvo");
    OwnFolder(tree / "Planted");
    ASSERT_TRUE(platform_.HoldLogTree(tree.c_str()));
    ASSERT_TRUE(platform_.FolderBelongsToUser((tree / "Talvo").c_str()));
    fs::rename(tree / "Talvo", tree / "Checked");
    fs::create_directory_symlink(tree / "Planted", tree / "Talvo");
    const std::u16string name = platform_.Log4cxxName((tree / "Talvo" / "TaxLink.ini").c_str());
    const fs::path named(std::string(name.begin(), name.end()));
    EXPECT_TRUE(fs::equivalent(named.parent_path(), tree / "Checked")) << named;
}
#endif

#ifndef _WIN32
TEST_F(LogPlatformFiles, AnAsciiNameIsLog4cxxsNameAsItIs) {
    EXPECT_EQ(platform_.Log4cxxName("/tmp/a b/c.ini"), u"/tmp/a b/c.ini");
}
#endif

} // namespace
} // namespace taxlink
