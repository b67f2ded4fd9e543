// The file-system operations at and past their limits: paths around the 260-byte buffer, parts
// around the 256-byte part buffers, a text that ends in a lead byte; and the platform failures
// no real disk gives on demand: file times that cannot be converted, a search that fails with
// each of its reasons.
#include "filesystem/FileFind.h"
#include "filesystem/Folders.h"
#include "filesystem/MbText.h"
#include "filesystem/SplitPath.h"

#include "FakeFileSystem.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace taxlink {
namespace {

constexpr LeadByteTable kCp932 = LeadByteTable::CodePage932();

// "C:\" and a 120-byte folder, then a name that brings the path to `size` bytes.
std::string PathOfSize(std::size_t size) {
    const std::string folder = "C:\\" + std::string(120, 'd') + "\\";
    return folder + std::string(size - folder.size(), 'n');
}

class PathSizes : public ::testing::TestWithParam<std::size_t> {};

// A path longer than 260 bytes is split as its first 260, and the parts put together again give
// exactly those bytes.
TEST_P(PathSizes, SplitAsTheirFirst260Bytes) {
    const std::string path = PathOfSize(GetParam());
    const std::string kept = path.substr(0, 260);
    const ISplitPath split(path.c_str(), PathStyle::Windows, kCp932);
    EXPECT_EQ(std::string(split.path), kept);
    EXPECT_STREQ(split.drive, "C:");
    EXPECT_EQ(std::string(split.dir), kept.substr(2, 122));
    EXPECT_EQ(std::string(split.fname), kept.substr(124));
    EXPECT_EQ(std::string(split.folderPath) + split.fileName, kept);
}

// The root must fit 260 bytes with its terminator: 259 bytes do, longer ones end the search that
// was opened, with "invalid name".
TEST_P(PathSizes, StartASearchOnlyWhenTheirFullPathFits) {
    testing::FakeFileSystem fs;
    const std::string path = PathOfSize(GetParam());
    fs.entries[path] = kAttributeArchive;
    IFileFind finder(fs);
    const bool fits = GetParam() <= 259;
    EXPECT_EQ(finder.StartSearch(path.c_str()), fits);
    EXPECT_EQ(fs.openSearches, fits ? 1 : 0);
    if (fits) {
        finder.Advance();
        EXPECT_EQ(std::string(finder.EntryPath().CStr()), path);
    } else {
        EXPECT_EQ(fs.LastError(), kErrorInvalidName);
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, PathSizes, ::testing::Values(259, 260, 261, 1000),
                         [](const auto& p) { return std::to_string(p.param) + "Bytes"; });

struct PartCase {
    std::string name;
    std::string path;
    std::size_t partSize;
};

class PartSizes : public ::testing::TestWithParam<PartCase> {};

// Each part holds 255 bytes; one byte more of any part leaves the whole split empty rather than
// a part cut short, which would name another file.
TEST_P(PartSizes, FitUpTo255Bytes) {
    const ISplitPath split(GetParam().path.c_str(), PathStyle::Windows, kCp932);
    const bool fits = GetParam().partSize <= 255;
    EXPECT_EQ(std::string(split.folderPath) + split.fileName, fits ? GetParam().path : "");
    EXPECT_EQ(std::strlen(split.dir) == GetParam().partSize ||
                  std::strlen(split.fname) == GetParam().partSize ||
                  std::strlen(split.ext) == GetParam().partSize,
              fits);
}

PartCase Folder(std::size_t size) {
    return {"", "\\" + std::string(size - 2, 'd') + "\\x", size};
}
PartCase Name(std::size_t size) {
    return {"", "\\" + std::string(size, 'n'), size};
}
PartCase Extension(std::size_t size) {
    return {"", "n." + std::string(size - 1, 'e'), size};
}

std::vector<PartCase> PartCases() {
    std::vector<PartCase> cases;
    for (std::size_t size : {255, 256, 300}) {
        for (auto [kind, make] : {std::pair{"Folder", &Folder}, std::pair{"Name", &Name},
                                  std::pair{"Extension", &Extension}}) {
            PartCase c = make(size);
            c.name = kind + std::to_string(size);
            cases.push_back(c);
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Cases, PartSizes, ::testing::ValuesIn(PartCases()),
                         [](const auto& p) { return p.param.name; });

// A text that ends in a lead byte, in a buffer of exactly its size: no walk reads past its end
// (the sanitizer build sees any byte beyond), and the lone lead byte is a character of its own.
struct LeadCase {
    const char* name;
    std::string text;
    std::int32_t lastBackslash;
    std::size_t characters;
    const char* fname;
};

class EndsInALeadByte : public ::testing::TestWithParam<LeadCase> {};

TEST_P(EndsInALeadByte, StaysInsideTheText) {
    const std::string& text = GetParam().text;
    const auto exact = std::make_unique<char[]>(text.size() + 1);
    std::memcpy(exact.get(), text.c_str(), text.size() + 1);
    const std::string_view view(exact.get(), text.size());

    EXPECT_EQ(FindLastChar(view, '\\', kCp932), GetParam().lastBackslash);
    EXPECT_EQ(CharCount(view, kCp932), GetParam().characters);
    for (std::int32_t count :
         {static_cast<std::int32_t>(text.size()) - 1, static_cast<std::int32_t>(text.size()),
          static_cast<std::int32_t>(text.size()) + 5})
        EXPECT_EQ(SafeLeft(view, count, kCp932).Str(), text.substr(0, std::max(0, count))) << count;

    char target[8];
    std::memset(target, '#', sizeof target);
    const std::size_t room = std::min<std::size_t>(text.size(), 6);
    const std::size_t copied = CopyBounded(target, view.substr(0, room), room, kCp932);
    EXPECT_LE(copied, room);
    EXPECT_EQ(std::string(target, copied), text.substr(0, copied));
    EXPECT_EQ(target[room], '#'); // nothing written past the limit

    const ISplitPath split(exact.get(), PathStyle::Windows, kCp932);
    EXPECT_STREQ(split.fname, GetParam().fname);
    EXPECT_EQ(std::string(split.folderPath) + split.fileName, text);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EndsInALeadByte,
    ::testing::Values(LeadCase{"Alone", "\x95", -1, 1, "\x95"},
                      LeadCase{"AfterAName", "C:\\dir\\na\x95", 6, 10, "na\x95"},
                      LeadCase{"AfterASeparator", "C:\\dir\\\x95", 6, 8, "\x95"},
                      LeadCase{"AfterADoubleByteCharacter", "a\\\x95\x5C\x95", 1, 4,
                               "\x95\x5C\x95"}),
    [](const auto& p) { return std::string(p.param.name); });

// File-time conversions that fail at each step: the time value is 0, except that the seconds
// step's own -1 is passed on, as are seconds outside the C runtime's range (1970 to 3000); the
// call still reports that there was an entry.
class FailingTimes final : public testing::FakeFileSystem {
  public:
    // 1: to local time, 2: to fields, 3: to seconds, 4: seconds past 3000, 5: before 1970
    int failingStep = 0;
    LocalTimeApi& LocalTime() override { return times_; }

  private:
    class Steps final : public LocalTimeApi {
      public:
        explicit Steps(const int& failing) : failing_(failing) {}
        bool UtcToLocal(const FileTime& utc, FileTime& local) override {
            return failing_ != 1 && host_.UtcToLocal(utc, local);
        }
        bool ToFields(const FileTime& time, TimeFields& fields) override {
            return failing_ != 2 && host_.ToFields(time, fields);
        }
        std::int64_t LocalToTimeValue(std::tm& fields) override {
            switch (failing_) {
            case 3:
                return -1;
            case 4:
                return 32535216000; // 3001-01-01 00:00:00 UTC
            case 5:
                return -2;
            default:
                return host_.LocalToTimeValue(fields);
            }
        }

      private:
        const int& failing_;
        LocalTimeApi& host_ = native::FileSystem().LocalTime();
    };
    Steps times_{failingStep};
};

class UnconvertibleTimes : public ::testing::TestWithParam<std::pair<int, TimeValue>> {};

TEST_P(UnconvertibleTimes, GiveZeroOrTheRuntimesMinusOne) {
    FailingTimes fs;
    fs.failingStep = GetParam().first;
    const FileTime write = FromTicks(133000000000000000ull); // in 2022
    fs.listing = {testing::FakeFileSystem::Record("a.txt", kAttributeArchive, write)};
    IFileFind finder(fs);
    ASSERT_TRUE(finder.StartSearch("C:\\*.txt"));
    finder.Advance();
    for (bool (IFileFind::*read)(TimeValue&) :
         {&IFileFind::WriteTimeValue, &IFileFind::AccessTimeValue, &IFileFind::CreationTimeValue}) {
        TimeValue value = 12345;
        EXPECT_TRUE((finder.*read)(value));
        EXPECT_EQ(value, GetParam().second);
    }
    FileTime raw{};
    EXPECT_TRUE(finder.WriteFileTime(&raw));
    EXPECT_EQ(ToTicks(raw), ToTicks(write));
}

INSTANTIATE_TEST_SUITE_P(Steps, UnconvertibleTimes,
                         ::testing::Values(std::pair{1, TimeValue{0}}, std::pair{2, TimeValue{0}},
                                           std::pair{3, TimeValue{-1}}, std::pair{4, TimeValue{-1}},
                                           std::pair{5, TimeValue{-1}}),
                         [](const auto& p) { return "Step" + std::to_string(p.param.first); });

// A search that fails leaves the platform's reason as the thread's error, whatever it is.
class FailedSearch : public ::testing::TestWithParam<std::uint32_t> {};

TEST_P(FailedSearch, KeepsThePlatformsReason) {
    testing::FakeFileSystem fs;
    fs.findError = GetParam();
    EXPECT_FALSE(PathExists("C:\\missing\\TDefault.ini", fs));
    EXPECT_EQ(fs.LastError(), GetParam());
    EXPECT_EQ(fs.openSearches, 0);
}

INSTANTIATE_TEST_SUITE_P(Reasons, FailedSearch,
                         ::testing::Values(kErrorFileNotFound, kErrorPathNotFound,
                                           kErrorAccessDenied, kErrorFilenameTooLong,
                                           kErrorNotEnoughMemory),
                         [](const auto& p) { return "Error" + std::to_string(p.param); });

} // namespace
} // namespace taxlink
