// The special-folder lookup's course over recording steps: what it asks of the library and in
// which order, for every way a step can go.
#include "platform/SpecialFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace taxlink {
namespace {

// Stands in for the system library: each step is logged as text in calls, arguments included, and
// answered from the public settings. One log for all steps lets a test compare their order as well
// as their number.
class RecordingLibrary final : public SpecialFolderSteps {
  public:
    // What each call of the folder-path function gives: its result and the text it leaves.
    std::vector<std::pair<HResult, std::string>> folderAnswers;
    bool libraryMissing = false;
    bool functionMissing = false;
    std::vector<std::string> calls;

    void SetLibraryFolder(const char* folder) override {
        calls.push_back(std::string("library folder [") + folder + "]");
    }
    bool OpenLibrary(const char* name) override {
        calls.push_back(std::string("open ") + name);
        return !libraryMissing;
    }
    bool FindFunction(const char* name) override {
        calls.push_back(std::string("function ") + name);
        return !functionMissing;
    }
    // Answers are used up in order, one per call, across lookups too. Once they run out the call
    // fails and leaves path untouched. The text is cut at 259 characters and the terminator goes
    // to path[259], so path must have room for 260 bytes.
    HResult CallFolderPath(std::int32_t folder, std::uint32_t type, char* path) override {
        calls.push_back("folder " + std::to_string(folder) + " type " + std::to_string(type));
        if (answer_ >= folderAnswers.size())
            return kEFail;
        const auto& [result, text] = folderAnswers[answer_++];
        std::strncpy(path, text.c_str(), 259);
        path[259] = '\0';
        return result;
    }
    void CloseLibrary() override { calls.push_back("close"); }

  private:
    std::size_t answer_ = 0;
};

// The folder number as it appears in the log: "folder 5" on the first attempt and "folder 32773"
// on the retry, which is 0x8000 + 5.
constexpr std::int32_t kDocuments = 5;

class SpecialFolderCourse : public ::testing::Test {
  protected:
    // Filled with X and without a terminator, so a test that finds an empty string knows that the
    // lookup itself wrote it.
    SpecialFolderCourse() { std::memset(buffer, 'X', sizeof buffer); }
    RecordingLibrary library;
    char buffer[4096];
};

TEST_F(SpecialFolderCourse, TheFirstAttemptAsksForTheCurrentPlace) {
    library.folderAnswers = {{kSOk, "C:\\users\\u\\Documents"}};
    EXPECT_TRUE(LookUpSpecialFolder(library, kDocuments, true, buffer));
    EXPECT_STREQ(buffer, "C:\\users\\u\\Documents");
    // The library folder is set to the empty string before the library is opened, and the close
    // comes last, after the path has been fetched.
    EXPECT_EQ(library.calls,
              (std::vector<std::string>{"library folder []", "open shfolder.dll",
                                        "function SHGetFolderPathA", "folder 5 type 0", "close"}));
}

TEST_F(SpecialFolderCourse, TheRetryCreatesTheFolderAtItsDefaultPlace) {
    // The first answer fails, so a second call follows on the same open library: the folder number
    // gains 0x8000 (5 becomes 32773) and the type changes from 0 to 1. There is still one open and
    // one close.
    library.folderAnswers = {{kEFail, ""}, {kSOk, "C:\\users\\u\\Documents"}};
    EXPECT_TRUE(LookUpSpecialFolder(library, kDocuments, true, buffer));
    EXPECT_STREQ(buffer, "C:\\users\\u\\Documents");
    EXPECT_EQ(library.calls,
              (std::vector<std::string>{"library folder []", "open shfolder.dll",
                                        "function SHGetFolderPathA", "folder 5 type 0",
                                        "folder 32773 type 1", "close"}));
}

TEST_F(SpecialFolderCourse, AnEmptyPathIsAFailureEvenWithASuccessResult) {
    // Two answers, because the empty path of the first attempt already counts as a failure and
    // brings on the retry.
    library.folderAnswers = {{kSOk, ""}, {kSOk, ""}};
    EXPECT_FALSE(LookUpSpecialFolder(library, kDocuments, true, buffer));
    EXPECT_STREQ(buffer, "");
}

// A failure result with a path left behind: the path is not taken.
TEST_F(SpecialFolderCourse, AFailureResultLeavesAnEmptyTextWhateverTheFunctionWrote) {
    library.folderAnswers = {{kEFail, "C:\\junk"}, {kEFail, "C:\\junk"}};
    EXPECT_FALSE(LookUpSpecialFolder(library, kDocuments, true, buffer));
    EXPECT_STREQ(buffer, "");
}

TEST_F(SpecialFolderCourse, WithoutRetryOneAttemptIsAll) {
    // The second answer would succeed, so a retry made by mistake would turn the result to true.
    // The five calls are library folder, open, function, folder and close; index 3 is the folder
    // call, with 0x1A logged as 26.
    library.folderAnswers = {{kEFail, "junk"}, {kSOk, "C:\\x"}};
    EXPECT_FALSE(LookUpSpecialFolder(library, 0x1A, false, buffer));
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(library.calls.size(), 5u);
    EXPECT_EQ(library.calls[3], "folder 26 type 0");
}

TEST_F(SpecialFolderCourse, AMissingLibraryGivesFalseAndAnEmptyBuffer) {
    library.libraryMissing = true;
    EXPECT_FALSE(LookUpSpecialFolder(library, kDocuments, true, buffer));
    EXPECT_STREQ(buffer, "");
    // Nothing was opened, so neither a function search nor a close may follow.
    EXPECT_EQ(library.calls, (std::vector<std::string>{"library folder []", "open shfolder.dll"}));
}

TEST_F(SpecialFolderCourse, AMissingFunctionUnloadsTheLibrary) {
    library.functionMissing = true;
    EXPECT_FALSE(LookUpSpecialFolder(library, kDocuments, true, buffer));
    EXPECT_STREQ(buffer, "");
    // The open succeeded here, so the close is owed even though no folder call was made.
    EXPECT_EQ(library.calls.back(), "close");
}

TEST_F(SpecialFolderCourse, TheLibraryIsLoadedAndUnloadedOnEveryCall) {
    // One answer for each lookup: the recorder's position carries over, so the second call gets
    // C:\b. Two opens and two closes show that no library stays open between calls.
    library.folderAnswers = {{kSOk, "C:\\a"}, {kSOk, "C:\\b"}};
    EXPECT_TRUE(LookUpSpecialFolder(library, kDocuments, true, buffer));
    EXPECT_TRUE(LookUpSpecialFolder(library, kDocuments, true, buffer));
    EXPECT_STREQ(buffer, "C:\\b");
    EXPECT_EQ(std::count(library.calls.begin(), library.calls.end(), "open shfolder.dll"), 2);
    EXPECT_EQ(std::count(library.calls.begin(), library.calls.end(), "close"), 2);
}

} // namespace
} // namespace taxlink
