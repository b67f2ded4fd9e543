// The bootstrap over an in-memory file system that fails where it is told to: no documents
// folder, folders that cannot be made, a properties file that cannot be written, an override
// that log4cxx must not be handed. None of it stops the bootstrap from configuring log4cxx once.
#include "logging/LogBootstrap.h"

#include "filesystem/tests/FakeFileSystem.h"
#include "platform/Native.h"
#include "tests/support/FixedClock.h"
#include "tests/support/LogText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace taxlink {
namespace {

constexpr char kSep = kNativePathStyle == PathStyle::Windows ? '\\' : '/';

std::string Path(std::initializer_list<std::string_view> parts) {
    std::string path;
    bool first = true;
    for (std::string_view part : parts) {
        if (!first)
            path += kSep;
        path += part;
        first = false;
    }
    return path;
}

#ifdef _WIN32
const std::string kDocuments = "C:\\Users\\u\\Documents";
#else
const std::string kDocuments = "/home/u/Documents";
#endif

// Folder creation that the platform refuses, every time.
class RefusingFolders final : public testing::FakeFileSystem {
  public:
    using FakeFileSystem::FakeFileSystem;
    std::error_code MakeFolder(const char* path) override {
        calls.push_back(std::string("refused ") + path);
        return WindowsError(kErrorAccessDenied);
    }
};

class RecordingLogPlatform final : public LogPlatformApi {
  public:
    std::uint32_t ModuleFileName(char*, std::uint32_t) override { return 0; }
    void UseUserLocale() override { ++localeSet; }
    bool LocaleCarriesText() override { return true; }
    bool BelongsToUser(const char*) override { return true; }
    bool FileHolds(const char*, std::string_view) override { return false; }
    SmallFile ReadSmallFile(const char*, std::size_t) override { return {}; }
    bool ReplaceFileContent(const char* path, std::string_view content) override {
        written.emplace_back(path, content);
        return replaceWorks;
    }
    std::u16string Log4cxxName(const char* path) override { // the paths here are ASCII
        return {path, path + std::char_traits<char>::length(path)};
    }
    bool replaceWorks = true;
    int localeSet = 0;
    std::vector<std::pair<std::string, std::string>> written;
};

class RecordingConfigurator final : public LogConfigurator {
  public:
    void ConfigureFromFile(const std::u16string& name) override {
        files.emplace_back(name.begin(), name.end());
    }
    void ConfigureFromProperties(const std::vector<LogProperty>& given) override {
        propertySets.push_back(given);
    }
    void RefuseFile(const std::string& path, const std::string&) override {
        refused.push_back(path);
    }
    std::string SystemValue(const std::string&) override { return {}; }
    void ConfigureWithoutOutput() override { ++withoutOutput; }
    void EncodeUnsetAsUtf8() override {}
    std::vector<std::string> refused;
    int withoutOutput = 0;
    std::vector<std::string> files;
    std::vector<std::vector<LogProperty>> propertySets;
};

bool Called(const testing::FakeFileSystem& fs, const std::string& call) {
    return std::find(fs.calls.begin(), fs.calls.end(), call) != fs.calls.end();
}

std::string FileLine(const std::string& content) {
    const std::string key = "log4j.appender.tAppender.File = ";
    const std::size_t at = content.find(key);
    if (at == std::string::npos)
        return {};
    return content.substr(at + key.size(), content.find("\r\n", at) - at - key.size());
}

struct LookupCase {
    const char* name;
    std::map<std::int32_t, std::string> specialFolders; // what the platform has
    std::string documents;                              // what the log root is formed from
};

class DocumentsLookup : public ::testing::TestWithParam<LookupCase> {};

// A found folder is the log root's base. Without one the log root would be the bare
// "\Talvo\SystemLog" on the root of the file system (the current drive's on Windows), a place
// other users can write: nothing is made or looked for there and nothing is logged.
TEST_P(DocumentsLookup, FormsTheLogRootFromWhateverItGave) {
    const LookupCase& c = GetParam();
    testing::FakeFileSystem fs(kNativePathStyle);
    fs.specialFolders = c.specialFolders;
    RecordingLogPlatform platform;
    RecordingConfigurator configurator;
    testing::FixedClock clock(LocalTime{2024, 1, 15, 9, 30, 0, 0});
    ConfigureLogging("Sample", 1, 0, 0, 0, {platform, fs, clock, configurator});
    if (c.documents.empty()) {
        EXPECT_EQ(configurator.withoutOutput, 1);
        EXPECT_TRUE(platform.written.empty());
        EXPECT_TRUE(configurator.files.empty());
        EXPECT_TRUE(configurator.propertySets.empty());
        for (const char* kind : {"make ", "find "})
            EXPECT_EQ(std::count_if(fs.calls.begin(), fs.calls.end(),
                                    [&](const std::string& call) {
                                        return call.rfind(kind, 0) == 0 &&
                                               call.find("Talvo") != std::string::npos;
                                    }),
                      0)
                << kind;
        return;
    }

    const std::string logRoot = Path({c.documents, "Talvo", "SystemLog"});
    EXPECT_TRUE(Called(fs, "find " + Path({logRoot, "TDefault.ini"})));
    EXPECT_TRUE(Called(fs, "make " + logRoot));
    EXPECT_TRUE(Called(fs, "make " + Path({logRoot, "Sample", ""})));
    ASSERT_EQ(platform.written.size(), 1u);
    EXPECT_EQ(platform.written[0].first, Path({logRoot, "Sample.ini"}));
    const std::string folder = Path({logRoot, "Sample", ""});
    EXPECT_EQ(FileLine(platform.written[0].second)
                  .rfind(testing::Escaped(folder) + "Sample.1.0.0Log_", 0),
              0u)
        << platform.written[0].second;
    EXPECT_EQ(configurator.files, std::vector<std::string>{Path({logRoot, "Sample.ini"})});
    EXPECT_TRUE(configurator.propertySets.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DocumentsLookup,
    ::testing::Values(
        LookupCase{"Found", {{kCsidlPersonal, kDocuments}}, kDocuments},
        // The lookup's own failures (platform/tests/SpecialFolderTest.cpp) all come to none.
        LookupCase{"None", {}, ""},
        // A success that leaves no path is no folder.
        LookupCase{"SuccessWithoutAPath", {{kCsidlPersonal, ""}}, ""},
        LookupCase{"AnotherFolderOnly", {{0x1A, kDocuments}}, ""}),
    [](const auto& p) { return std::string(p.param.name); });

struct WriteCase {
    const char* name;
    bool foldersRefused;
    bool replaceWorks;
};

class RefusedWrites : public ::testing::TestWithParam<WriteCase> {};

// Folders that cannot be made and a file that cannot be written change nothing of the course:
// the file is still attempted and its path still goes to log4cxx, which reads what is there.
TEST_P(RefusedWrites, StillHandTheSamePathToLog4cxxOnce) {
    std::unique_ptr<testing::FakeFileSystem> fs =
        GetParam().foldersRefused ? std::make_unique<RefusingFolders>(kNativePathStyle)
                                  : std::make_unique<testing::FakeFileSystem>(kNativePathStyle);
    fs->specialFolders = {{kCsidlPersonal, kDocuments}};
    RecordingLogPlatform platform;
    platform.replaceWorks = GetParam().replaceWorks;
    RecordingConfigurator configurator;
    testing::FixedClock clock(LocalTime{2024, 1, 15, 9, 30, 0, 0});
    ConfigureLogging("Sample", 1, 0, 0, 0, {platform, *fs, clock, configurator});

    const std::string ini = Path({kDocuments, "Talvo", "SystemLog", "Sample.ini"});
    ASSERT_EQ(platform.written.size(), 1u);
    EXPECT_EQ(platform.written[0].first, ini);
    EXPECT_EQ(platform.localeSet, 1);
    EXPECT_EQ(configurator.files, std::vector<std::string>{ini});
    EXPECT_TRUE(configurator.propertySets.empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, RefusedWrites,
                         ::testing::Values(WriteCase{"FoldersRefused", true, true},
                                           WriteCase{"FileUnwritable", false, false},
                                           WriteCase{"Both", true, false}),
                         [](const auto& p) { return std::string(p.param.name); });

struct OverrideCase {
    const char* name;
    std::uint32_t attributes;
    bool handedOver; // as the file, else as an empty configuration
};

class OverrideKinds : public ::testing::TestWithParam<OverrideCase> {};

// Any override wins, so nothing is generated; only one that log4cxx can read to its end (a
// file, or a folder it fails on at once) is handed to it.
TEST_P(OverrideKinds, WinAndOnlyReadableOnesReachLog4cxx) {
    testing::FakeFileSystem fs(kNativePathStyle);
    fs.specialFolders = {{kCsidlPersonal, kDocuments}};
    const std::string overridePath = Path({kDocuments, "Talvo", "SystemLog", "TDefault.ini"});
    fs.entries[overridePath] = GetParam().attributes;
    RecordingLogPlatform platform;
    RecordingConfigurator configurator;
    testing::FixedClock clock(LocalTime{2024, 1, 15, 9, 30, 0, 0});
    ConfigureLogging("Sample", 1, 0, 0, 0, {platform, fs, clock, configurator});

    EXPECT_TRUE(platform.written.empty());
    EXPECT_EQ(platform.localeSet, 0);
    EXPECT_EQ(std::count_if(fs.calls.begin(), fs.calls.end(),
                            [](const std::string& call) { return call.rfind("make ", 0) == 0; }),
              0);
    EXPECT_EQ(fs.openSearches, 0);
    if (GetParam().handedOver) {
        EXPECT_EQ(configurator.files, std::vector<std::string>{overridePath});
        EXPECT_TRUE(configurator.propertySets.empty());
    } else {
        EXPECT_TRUE(configurator.files.empty());
        ASSERT_EQ(configurator.propertySets.size(), 1u);
        EXPECT_TRUE(configurator.propertySets[0].empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OverrideKinds,
    ::testing::Values(OverrideCase{"File", kAttributeArchive, true},
                      OverrideCase{"ReadOnlyFile", kAttributeArchive | kAttributeReadOnly, true},
                      OverrideCase{"Folder", kAttributeDirectory, true},
                      OverrideCase{"PipeOrDevice", kAttributeDevice, false}),
    [](const auto& p) { return std::string(p.param.name); });

} // namespace
} // namespace taxlink
