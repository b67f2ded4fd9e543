// Path text of the Windows layer: which names the ANSI code page carries exactly, and the
// UTF-8 file system that reaches the others.
#include "platform/Native.h"
#include "platform/Windows/PathText.h"
#include "tests/support/SavedShellFolder.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <shlobj.h>
#include <string>

namespace taxlink::windows {
namespace {

namespace fs = std::filesystem;

// Converts wide paths to narrow text and back, in the ANSI code page and in UTF-8, and then uses
// the UTF-8 text to make, list and query a real folder. A conversion that cannot be exact has to
// report failure and leave an empty string, so no caller goes on with a path to some other file.
// The last test compares the results with std::filesystem, which works on the wide names and so
// checks the layer from outside.
struct CarryCase {
    const char* name;
    const wchar_t* text;
    bool carried;
};

class AnsiCodePage : public ::testing::TestWithParam<CarryCase> {};

// Best-fit mapping would turn the uncarried ones into look-alikes (é→e, ¥→\, the rest ?).
TEST_P(AnsiCodePage, CarriesOnlyWhatComesBackUnchanged) {
    if (GetACP() != 932)
        GTEST_SKIP() << "the cases are code page 932's";
    EXPECT_EQ(AnsiCarries(GetParam().text), GetParam().carried);
    char buffer[64];
    // The buffer starts uninitialised, so the empty string expected below for an uncarried name
    // must have been written by NarrowPath itself.
    EXPECT_EQ(NarrowPath(GetParam().text, CP_THREAD_ACP, buffer, sizeof buffer),
              GetParam().carried);
    if (GetParam().carried)
        EXPECT_EQ(WidePath(buffer, CP_THREAD_ACP), GetParam().text);
    else
        EXPECT_STREQ(buffer, "");
}

// The kanji is 0x95 0x5C in code page 932, so its second byte looks like a backslash and must
// still come back as part of the character.
INSTANTIATE_TEST_SUITE_P(Cases, AnsiCodePage,
                         ::testing::Values(CarryCase{"Ascii", L"C:\\Users\\u\\Documents", true},
                                           CarryCase{"Kanji", L"C:\\\u8868", true},
                                           CarryCase{"AccentedLetter", L"Jos\u00E9", false},
                                           CarryCase{"YenSign", L"a\u00A5b", false},
                                           CarryCase{"Hangul", L"\uD55C\uAD6D", false},
                                           CarryCase{"Emoji", L"\U0001F600", false}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(PathText, Utf8IsExactAndStaysWithinTheRoom) {
    const std::wstring wide = L"C:\\\uD55C\U0001F600";
    char buffer[16];
    ASSERT_TRUE(NarrowPath(wide, CP_UTF8, buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "C:\\\xED\x95\x9C\xF0\x9F\x98\x80");
    EXPECT_EQ(WidePath(buffer, CP_UTF8), wide);
    // The text takes 3 bytes for the drive and backslash, 3 for the Hangul syllable and 4 for the
    // emoji, so 11 with the terminator.
    char small[10]; // 10 bytes and the terminator do not fit
    EXPECT_FALSE(NarrowPath(wide, CP_UTF8, small, sizeof small));
    EXPECT_STREQ(small, "");
    // Invalid bytes give an empty path and not replacement characters, which could name a
    // different file.
    EXPECT_EQ(WidePath("\xFF\xFE", CP_UTF8), L""); // not UTF-8
}

// Folders that the code page cannot name are made and found under their real names.
TEST(PathText, TheUtf8FileSystemReachesNamesOutsideTheCodePage) {
    const testing::TempFolder temp;
    const fs::path root(temp.Path());
    const fs::path folder = root / L"docs-Jos\u00E9-\uD55C";
    char path[MAX_PATH * 3];
    ASSERT_TRUE(NarrowPath(folder.wstring(), CP_UTF8, path, sizeof path));
    FileSystemApi& fileSystem = Utf8FileSystem();
    EXPECT_EQ(fileSystem.MakeFolder(path), std::error_code());
    EXPECT_TRUE(fs::is_directory(folder));
    std::error_code error;
    std::unique_ptr<FolderListing> search = fileSystem.List(path, error);
    ASSERT_NE(search, nullptr);
    ListedEntry record{};
    ASSERT_TRUE(search->Next(record));
    EXPECT_EQ(WidePath(record.name, CP_UTF8), folder.filename().wstring());
    EXPECT_EQ(record.status.kind, EntryKind::Folder);
    search.reset();
    EntryStatus status;
    EXPECT_EQ(fileSystem.Status(path, status), std::error_code());
    EXPECT_EQ(status.kind, EntryKind::Folder);
    std::string full;
    ASSERT_EQ(fileSystem.AbsolutePath(path, full), std::error_code());
    EXPECT_EQ(fs::path(WidePath(full.c_str(), CP_UTF8)), folder);
}

// The logging bootstrap is given the documents folder that the start looked up to choose its
// path text, in its own text, instead of loading the special-folder library a second time: a
// setting changed after that first lookup does not reach it; any other lookup still asks the
// system.
TEST(LoggingFileSystem, AnswersTheDocumentsFolderWithTheStartsOneLookup) {
    std::string startUtf8;
    std::string startAnsi;
    ASSERT_TRUE(Utf8FileSystem().SpecialFolder(CSIDL_PERSONAL, true, startUtf8));
    ASSERT_TRUE(native::FileSystem().SpecialFolder(CSIDL_PERSONAL, true, startAnsi));
    std::string given;
    ASSERT_TRUE(
        native::LoggingFileSystem().SpecialFolder(CSIDL_PERSONAL, true, given)); // the start's

    const testing::TempFolder elsewhere;
    testing::SavedShellFolder setting(testing::kUserShellFolders);
    setting.Set(fs::path(elsewhere.Path()).wstring());
    std::string moved;
    ASSERT_TRUE(Utf8FileSystem().SpecialFolder(CSIDL_PERSONAL, true, moved));
    ASSERT_NE(moved, startUtf8) << "the changed setting does not reach the system's lookup";

    const struct {
        bool utf8;
        const std::string& start;
    } texts[] = {{true, startUtf8}, {false, startAnsi}};
    for (const auto& text : texts) {
        SCOPED_TRACE(text.utf8 ? "UTF-8" : "ANSI");
        FileSystemApi& logging = LoggingFileSystem(text.utf8);
        ASSERT_TRUE(logging.SpecialFolder(CSIDL_PERSONAL, true, given));
        EXPECT_EQ(given, text.start);
        // Without the retry, and for another folder, the system is asked as ever.
        std::string asked;
        std::string plain;
        FileSystemApi& system = text.utf8 ? Utf8FileSystem() : native::FileSystem();
        EXPECT_EQ(logging.SpecialFolder(CSIDL_PERSONAL, false, asked),
                  system.SpecialFolder(CSIDL_PERSONAL, false, plain));
        EXPECT_EQ(asked, plain);
        EXPECT_EQ(logging.SpecialFolder(CSIDL_APPDATA, true, asked),
                  system.SpecialFolder(CSIDL_APPDATA, true, plain));
        EXPECT_EQ(asked, plain);
    }
    ASSERT_TRUE(native::LoggingFileSystem().SpecialFolder(CSIDL_PERSONAL, true, given));
    EXPECT_NE(given, moved);
}

} // namespace
} // namespace taxlink::windows
