#include "logging/LogBootstrap.h"

#include "filesystem/Folders.h"
#include "logging/LogProperties.h"
#include "logging/OverrideCheck.h"
#include "platform/Native.h"
#include "tests/support/FixedClock.h"
#include "tests/support/ReadFile.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

namespace taxlink {
namespace {

namespace fs = std::filesystem;

#ifdef _WIN32
constexpr char kSep = '\\';
#else
constexpr char kSep = '/';
#endif

// The real file system, but with the documents folder the test chooses (or none).
class DocumentsAt final : public FileSystemApi {
  public:
    // An empty folder means that the platform has none: SpecialFolder then returns false, while
    // all other calls go to the native file system.
    explicit DocumentsAt(std::string folder) : folder_(std::move(folder)) {}

    PathStyle Style() const override { return real_.Style(); }
    std::unique_ptr<FolderListing> List(const char* p, std::error_code& e) override {
        return real_.List(p, e);
    }
    std::error_code Status(const char* p, EntryStatus& s) override { return real_.Status(p, s); }
    std::error_code MakeFolder(const char* p) override { return real_.MakeFolder(p); }
    // The kind of folder asked for is ignored, so each lookup gets the same answer.
    bool SpecialFolder(std::int32_t, bool, std::string& path) override {
        path = folder_;
        return !folder_.empty();
    }
    std::error_code AbsolutePath(const char* p, std::string& a) override {
        return real_.AbsolutePath(p, a);
    }
    LocalTimeApi& LocalTime() override { return real_.LocalTime(); }
    std::uint32_t LastError() const override { return real_.LastError(); }
    void SetLastError(std::uint32_t e) override { real_.SetLastError(e); }

  private:
    FileSystemApi& real_ = native::FileSystem();
    std::string folder_;
};

// Turns each byte into one UTF-16 unit, which is right for ASCII only. Names with other characters
// are checked with ExpectNamesFile instead.
std::u16string Widened(std::string_view ascii) {
    return {ascii.begin(), ascii.end()};
}

class RecordingConfigurator final : public LogConfigurator {
  public:
    void ConfigureFromFile(const std::u16string& name) override {
        ++calls;
        file = name;
    }
    void ConfigureFromProperties(const std::vector<LogProperty>& given) override {
        ++calls;
        properties = given;
    }
    void RefuseFile(const std::string& path, const std::string& why) override {
        ++calls;
        refused = path;
        reason = why;
    }
    std::string SystemValue(const std::string& name) override {
        const auto found = system.find(name);
        return found == system.end() ? std::string() : found->second;
    }
    void ConfigureWithoutOutput() override {
        ++calls;
        withoutOutput = true;
    }
    void EncodeUnsetAsUtf8() override { ++utf8; }
    std::map<std::string, std::string> system; // what log4cxx would find before the file's keys
    std::string refused;
    std::string reason;
    int calls = 0;
    std::u16string file;
    std::vector<LogProperty> properties;
    bool withoutOutput = false;
    int utf8 = 0;
};

class ModuleAt final : public LogPlatformApi {
  public:
    explicit ModuleAt(std::string path) : path_(std::move(path)) {}
    std::uint32_t ModuleFileName(char* buffer, std::uint32_t size) override {
        if (path_.empty() || path_.size() >= size)
            return 0;
        std::memcpy(buffer, path_.c_str(), path_.size() + 1);
        return static_cast<std::uint32_t>(path_.size());
    }
    void UseUserLocale() override { ++localeSet; }
    bool LocaleCarriesText() override { return localeCarriesText; }
    bool BelongsToUser(const char* path) override {
        std::string entry(path);
        if (entry.size() > 1 && entry.back() == kSep)
            entry.pop_back();
        return foreign.count(entry) == 0 && native::LogPlatform().BelongsToUser(path);
    }
    bool HoldLogTree(const char* folder) override {
        return BelongsToUser(folder) && native::LogPlatform().HoldLogTree(folder);
    }
    bool FileHolds(const char* path, std::string_view content) override {
        return native::LogPlatform().FileHolds(path, content);
    }
    SmallFile ReadSmallFile(const char* path, std::size_t maxBytes) override {
        return native::LogPlatform().ReadSmallFile(path, maxBytes);
    }
    bool ReplaceFileContent(const char* path, std::string_view content) override {
        ++replaced;
        return native::LogPlatform().ReplaceFileContent(path, content);
    }
    std::u16string Log4cxxName(const char* path) override {
        return native::LogPlatform().Log4cxxName(path);
    }
    int localeSet = 0;
    int replaced = 0;
    bool localeCarriesText = true;
    std::set<std::string> foreign; // paths that count as another user's

  private:
    std::string path_;
};

using testing::ReadFile;

// The moment the bootstrap's clock shows, unless a test sets another, and its date text.
constexpr LocalTime kNow{2024, 1, 15, 9, 30, 0, 0};
std::string Today() {
    return "20240115";
}

// Whether log4cxx's name for a file is the file the configuration means: on Linux a folder
// descriptor's name stands for the folder, on Windows the path decoded from the code page.
void ExpectNamesFile(const std::u16string& name, const std::string& file) {
#ifdef _WIN32
    // Twice the byte count is ample room, as a character of one or two bytes gives one UTF-16 unit
    // here. The string is then cut to the number of units the conversion returns.
    std::u16string expected(file.size() * 2, u'\0');
    expected.resize(static_cast<std::size_t>(
        native::Text().MultiByteToWide(file.c_str(), static_cast<int>(file.size()), expected.data(),
                                       static_cast<int>(expected.size()))));
    EXPECT_EQ(name, expected);
#else
    const std::string ascii(name.begin(), name.end());
    // ASSERT_TRUE returns from this helper only, and the calling test goes on. It stands before
    // the name is used as a path, since the narrowing above keeps a unit's value only below 0x80.
    ASSERT_TRUE(std::all_of(name.begin(), name.end(), [](char16_t c) { return c < 0x80; }));
    const fs::path given(ascii);
    // The last part must match as text, but the folder may be spelled in another way, so its
    // identity is compared on disk instead of its characters.
    EXPECT_EQ(given.filename(), fs::path(file).filename());
    EXPECT_TRUE(fs::equivalent(given.parent_path(), fs::path(file).parent_path())) << ascii;
#endif
}

// The generated configuration as log4cxx gets it: the file itself where log4cxx reads it as
// written and reaches the log by its path; on Linux, where log4cxx reaches the log through the
// checked folder's descriptor, the same table naming the log so.
void ExpectGenerated(const RecordingConfigurator& configurator, const std::string& ini,
                     const std::string& logFile) {
#ifdef _WIN32
    (void)logFile;
    EXPECT_EQ(configurator.file, Widened(ini));
#else
    (void)ini;
    EXPECT_TRUE(configurator.file.empty());
    ASSERT_EQ(configurator.properties.size(), 7u);
    EXPECT_EQ(configurator.properties[4].key, "log4j.appender.tAppender.File");
    ExpectNamesFile(configurator.properties[4].value, logFile);
#endif
}

class LogBootstrap : public ::testing::Test {
  protected:
    std::string Under(std::string_view a, std::string_view b = {}, std::string_view c = {},
                      std::string_view d = {}) const {
        std::string path = root_.Path();
        for (std::string_view part : {a, b, c, d})
            if (!part.empty())
                path.append(1, kSep).append(part);
        return path;
    }
    std::string LogRoot(std::string_view documents) const {
        return Under(documents, "Talvo", "SystemLog");
    }
    void Configure(const std::string& documents, const char* module = "Sample") {
        ConfigureAt(clock, documents, module);
    }
    void ConfigureAt(ClockApi& at, const std::string& documents, const char* module = "Sample") {
        DocumentsAt fileSystem(documents);
        const LoggingServices services{platform, fileSystem, at, configurator};
        ConfigureLogging(module, 1, 0, 0, 0, services);
    }

    testing::TempFolder root_;
    testing::FixedClock clock{kNow};
    // No module path is needed here, as Configure passes the module's name itself; the ModuleName
    // tests use an instance of their own.
    ModuleAt platform{""};
    RecordingConfigurator configurator;
};

TEST_F(LogBootstrap, WithoutOverrideWritesTheModulesFileAndConfiguresFromIt) {
    Configure(Under("Docs"));
    const std::string ini = LogRoot("Docs") + kSep + "Sample.ini";
    EXPECT_EQ(configurator.calls, 1);
    ExpectGenerated(configurator, ini,
                    LogRoot("Docs") + kSep + "Sample" + kSep + "Sample.1.0.0Log_" + Today() +
                        ".txt");
    EXPECT_TRUE(fs::is_directory(LogRoot("Docs") + kSep + "Sample"));
    EXPECT_EQ(platform.localeSet, 1);
    const LogPropertiesFile expected = ComposeLogProperties(
        "Sample", LogRoot("Docs").c_str(), 1, 0, 0, 0, IDate(2024, 1, 15), kSep, AnsiLeadBytes());
    EXPECT_EQ(ReadFile(ini), expected.content.Str());
    // Nothing but the file and the folder: no temporary file is left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(LogRoot("Docs")), fs::directory_iterator()), 2);
}

struct DayCase {
    const char* name;
    std::optional<LocalTime> now;
    const char* logFile; // the name line 5 ends in
};

class DayOfTheFile : public LogBootstrap, public ::testing::WithParamInterface<DayCase> {};

// The day's file is named after the date the clock shows when the file is written, to its last
// millisecond; a clock that cannot tell gives the empty date text.
TEST_P(DayOfTheFile, IsTheDateTheClockShows) {
    testing::FixedClock at(GetParam().now);
    ConfigureAt(at, Under("Docs"));
    EXPECT_EQ(at.reads, 1);
    const std::string content = ReadFile(LogRoot("Docs") + kSep + "Sample.ini");
    const std::string line5 = std::string(GetParam().logFile) + "\r\n";
    EXPECT_NE(content.find(kSep == '\\' ? std::string("\\\\") + line5 : "/" + line5),
              std::string::npos)
        << content;
}

const DayCase kDayCases[] = {
    {"LastMillisecondOfTheDay", LocalTime{2024, 1, 15, 23, 59, 59, 999},
     "Sample.1.0.0Log_20240115.txt"},
    {"FirstMillisecondOfTheNext", LocalTime{2024, 1, 16, 0, 0, 0, 0},
     "Sample.1.0.0Log_20240116.txt"},
    {"LastMillisecondOfTheYear", LocalTime{2024, 12, 31, 23, 59, 59, 999},
     "Sample.1.0.0Log_20241231.txt"},
    {"LastMillisecondOfALeapDay", LocalTime{2024, 2, 29, 23, 59, 59, 999},
     "Sample.1.0.0Log_20240229.txt"},
    {"EarlyInTheYearAndMonth", LocalTime{2024, 1, 5, 0, 0, 0, 1}, "Sample.1.0.0Log_20240105.txt"},
    {"NoTimeToBeHad", std::nullopt, "Sample.1.0.0Log_.txt"},
};

INSTANTIATE_TEST_SUITE_P(Clocks, DayOfTheFile, ::testing::ValuesIn(kDayCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(LogBootstrap, AnExistingFileWithOtherContentIsReplacedWhole) {
    fs::create_directories(LogRoot("Docs"));
    const std::string ini = LogRoot("Docs") + kSep + "Sample.ini";
    // Longer than the seven generated lines, so a write that did not cut the old file off would
    // leave a tail of '#' behind.
    std::ofstream(ini, std::ios::binary) << std::string(2000, '#');
    Configure(Under("Docs"));
    const std::string content = ReadFile(ini);
    EXPECT_EQ(content.find('#'), std::string::npos);
    EXPECT_LT(content.size(), 2000u);
    EXPECT_NE(content.find("Sample.1.0.0Log_" + Today() + ".txt\r\n"), std::string::npos);
}

// A folder under the override's name counts as an override just as a file does.
struct OverrideCase {
    const char* name;
    bool asFolder;
};

class OverrideFile : public LogBootstrap, public ::testing::WithParamInterface<OverrideCase> {};

// The override wins as it stands: nothing is written or created, the locale is left alone.
TEST_P(OverrideFile, WinsAndNothingIsWritten) {
    fs::create_directories(LogRoot("Docs"));
    const std::string overridePath = LogRoot("Docs") + kSep + "TDefault.ini";
    if (GetParam().asFolder)
        fs::create_directory(overridePath);
    else
        std::ofstream(overridePath) << "anything at all";
    Configure(Under("Docs"));
    EXPECT_EQ(configurator.calls, 1);
    ExpectNamesFile(configurator.file, overridePath);
    EXPECT_FALSE(fs::exists(LogRoot("Docs") + kSep + "Sample.ini"));
    EXPECT_FALSE(fs::exists(LogRoot("Docs") + kSep + "Sample"));
    EXPECT_EQ(platform.localeSet, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, OverrideFile,
                         ::testing::Values(OverrideCase{"File", false},
                                           OverrideCase{"Folder", true}),
                         [](const auto& p) { return std::string(p.param.name); });

struct CheckedOverride {
    const char* name;
    std::string content;
    const char* reason; // empty: handed to log4cxx
};

void PrintTo(const CheckedOverride& c, std::ostream* os) {
    *os << c.name;
}

class OverrideCheck : public LogBootstrap, public ::testing::WithParamInterface<CheckedOverride> {};

// The override is read first: one log4cxx could not survive is refused, with the reason, and
// configures as an unreadable one does; the system's values are log4cxx's, as it would find them.
TEST_P(OverrideCheck, RefusesWhatLog4cxxCouldNotSurvive) {
    fs::create_directories(LogRoot("Docs"));
    const std::string overridePath = LogRoot("Docs") + kSep + "TDefault.ini";
    std::ofstream(overridePath, std::ios::binary) << GetParam().content;
    configurator.system = {{"SELF", "${SELF}"}, {"HOME", "/home/u"}};
    Configure(Under("Docs"));
    EXPECT_EQ(configurator.calls, 1);
    if (*GetParam().reason == '\0') {
        ExpectNamesFile(configurator.file, overridePath);
        EXPECT_TRUE(configurator.refused.empty());
    } else {
        EXPECT_TRUE(configurator.file.empty());
        EXPECT_EQ(configurator.refused, overridePath); // as the user knows it, not log4cxx
        EXPECT_NE(configurator.reason.find(GetParam().reason), std::string::npos)
            << configurator.reason;
    }
    EXPECT_FALSE(fs::exists(LogRoot("Docs") + kSep + "Sample.ini"));
    EXPECT_EQ(platform.localeSet, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OverrideCheck,
    ::testing::Values(CheckedOverride{"Sound", "a = ${HOME}/x\r\nb = ${a}\r\n", ""},
                      CheckedOverride{"SelfReference", "a = ${a}\r\n", "${a} refers to itself"},
                      CheckedOverride{"ThroughTheSystem", "a = ${SELF}\r\n",
                                      "${SELF} refers to itself"},
                      CheckedOverride{"AtTheBound", std::string(kOverrideMaxBytes, '#'), ""},
                      CheckedOverride{"PastTheBound", std::string(kOverrideMaxBytes + 1, '#'),
                                      "more than 65536 bytes"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(LogBootstrap, AnUnwritableLogRootStillConfiguresTheSamePath) {
    fs::create_directories(Under("Docs"));
    std::ofstream(Under("Docs", "Talvo")) << "a file where the folder should be";
    Configure(Under("Docs"));
    EXPECT_EQ(configurator.calls, 1);
#ifdef _WIN32
    EXPECT_EQ(configurator.file, Widened(LogRoot("Docs") + kSep + "Sample.ini"));
#else
    // Through the documents folder's descriptor, since the folders below it cannot be there.
    ASSERT_EQ(configurator.properties.size(), 7u);
    const std::u16string& named = configurator.properties[4].value;
    const std::string below = "/Talvo/SystemLog/Sample/Sample.1.0.0Log_" + Today() + ".txt";
    EXPECT_EQ(named.substr(0, 14), u"/proc/self/fd/");
    ASSERT_GT(named.size(), below.size());
    EXPECT_EQ(named.substr(named.size() - below.size()), Widened(below));
#endif
    EXPECT_FALSE(fs::exists(LogRoot("Docs") + kSep + "Sample.ini"));
}

struct ForeignCase {
    const char* name;
    // The entries under the documents folder that exist, the last of them another user's.
    std::vector<const char*> made;
    // Makes the last entry a file holding one property line; the entries before it are folders in
    // any case.
    bool lastIsFile;
};

class ForeignTree : public LogBootstrap, public ::testing::WithParamInterface<ForeignCase> {};

// Any part of the tree that another user owns: no override read, nothing written, and the start
// counts as configured so that log4cxx does not configure itself.
TEST_P(ForeignTree, NothingIsReadOrWritten) {
    // The path grows by one entry per round and ends at the one to be declared foreign. For
    // "Override" the rounds make two folders and then the file TDefault.ini; with no entries the
    // path stays the documents folder itself.
    std::string path = Under("Docs");
    fs::create_directories(path);
    for (std::size_t i = 0; i < GetParam().made.size(); ++i) {
        path.append(1, kSep).append(GetParam().made[i]);
        if (i + 1 == GetParam().made.size() && GetParam().lastIsFile)
            std::ofstream(path) << "log4j.rootLogger = Info\r\n";
        else
            fs::create_directory(path);
    }
    platform.foreign.insert(path);
    // The tree is counted before and after the call, at all depths, so a file or folder made
    // anywhere below the documents folder shows as a difference.
    const auto before = fs::recursive_directory_iterator(Under("Docs"));
    const std::size_t entries = std::distance(before, fs::recursive_directory_iterator());
    Configure(Under("Docs"));
    EXPECT_EQ(configurator.calls, 1);
    EXPECT_TRUE(configurator.withoutOutput);
    EXPECT_TRUE(configurator.file.empty());
    EXPECT_EQ(std::distance(fs::recursive_directory_iterator(Under("Docs")),
                            fs::recursive_directory_iterator()),
              static_cast<std::ptrdiff_t>(entries));
}

// One case per level, from the documents folder down to the files, so an ownership check left out
// at one level fails under that level's name.
INSTANTIATE_TEST_SUITE_P(
    Cases, ForeignTree,
    ::testing::Values(ForeignCase{"DocumentsFolder", {}, false},
                      ForeignCase{"Talvo", {"Talvo"}, false},
                      ForeignCase{"LogRoot", {"Talvo", "SystemLog"}, false},
                      ForeignCase{"Override", {"Talvo", "SystemLog", "TDefault.ini"}, true},
                      ForeignCase{"ModuleFolder", {"Talvo", "SystemLog", "Sample"}, false},
                      ForeignCase{"PropertiesFile", {"Talvo", "SystemLog", "Sample.ini"}, true}),
    [](const auto& p) { return std::string(p.param.name); });

// Without a module name the files would be hidden and nameless: no logging then.
TEST_F(LogBootstrap, AnEmptyModuleNameLogsNowhere) {
    Configure(Under("Docs"), "");
    EXPECT_EQ(configurator.calls, 1);
    EXPECT_TRUE(configurator.withoutOutput);
    EXPECT_FALSE(fs::exists(LogRoot("Docs") + kSep + ".ini"));
    // Even the log root is absent, so the name has to be judged before any folder is made.
    EXPECT_FALSE(fs::exists(LogRoot("Docs")));
}

// log4cxx would read a non-ASCII folder in a properties file as ISO-8859-1; it gets the same
// configuration directly, with the file named so that it reaches that very file.
TEST_F(LogBootstrap, ANonAsciiFolderIsHandedOverAsPropertiesNamingTheSameFile) {
#ifdef _WIN32
    // The second byte equals a backslash. Code that looked at single bytes would take it for a
    // separator and split the folder's name in two.
    const std::string documents = "\x95\x5C"; // 表 in code page 932, trail byte 0x5C
#else
    const std::string documents = "\xE8\xA1\xA8"; // 表 in UTF-8
#endif
    Configure(Under(documents));
    ASSERT_EQ(configurator.calls, 1);
    EXPECT_TRUE(configurator.file.empty());
    // The whole table of seven lines is handed over, in file order, which is why the appender's
    // file is found at index 4.
    ASSERT_EQ(configurator.properties.size(), 7u);
    const std::string logFile =
        LogRoot(documents) + kSep + "Sample" + kSep + "Sample.1.0.0Log_" + Today() + ".txt";
    EXPECT_EQ(configurator.properties[4].key, "log4j.appender.tAppender.File");
    ExpectNamesFile(configurator.properties[4].value, logFile);
    EXPECT_EQ(configurator.properties[0].value, u"Info, tAppender");
    // The file is written all the same, as it always is.
    // Through the project's own check: the name is in the ANSI code page.
    EXPECT_TRUE(
        PathExists((LogRoot(documents) + kSep + "Sample.ini").c_str(), native::FileSystem()));
}

TEST_F(LogBootstrap, AnOverrideInANonAsciiFolderIsNamedSoThatLog4cxxReachesIt) {
#ifdef _WIN32
    const std::string documents = "\x95\x5C";
#else
    const std::string documents = "\xE8\xA1\xA8";
#endif
    // Folder and file are made through the project's own functions, so the bytes of the name are
    // read here as they are in the code under test.
    ASSERT_TRUE(CreateFolderTree(LogRoot(documents).c_str(), native::FileSystem()));
    const std::string overridePath = LogRoot(documents) + kSep + "TDefault.ini";
    ASSERT_TRUE(native::LogPlatform().ReplaceFileContent(overridePath.c_str(), "x=y\r\n"));
    Configure(Under(documents));
    ASSERT_EQ(configurator.calls, 1);
    ExpectNamesFile(configurator.file, overridePath);
}

struct RouteCase {
    const char* name;
    const char* documents;
    const char* module;
    // Says which way the configuration must reach log4cxx; the properties file is written in both
    // cases.
    bool fromFile; // else as properties
};

class Route : public LogBootstrap, public ::testing::WithParamInterface<RouteCase> {};

// The file goes to log4cxx when it reads back as written; otherwise the same table does, and
// the file still holds its seven lines.
TEST_P(Route, TheFileWhenLog4cxxReadsItAsWrittenElseTheProperties) {
    const RouteCase& c = GetParam();
    Configure(Under(c.documents), c.module);
    ASSERT_EQ(configurator.calls, 1);
    const std::string ini = LogRoot(c.documents) + kSep + c.module + ".ini";
    const std::string logFile =
        LogRoot(c.documents) + kSep + c.module + kSep + c.module + ".1.0.0Log_" + Today() + ".txt";
    if (c.fromFile) {
        ExpectGenerated(configurator, ini, logFile);
    } else {
        ASSERT_EQ(configurator.properties.size(), 7u);
        ExpectNamesFile(configurator.properties[4].value, logFile);
    }
    const std::string content = ReadFile(ini);
    EXPECT_EQ(std::count(content.begin(), content.end(), '\n'), 7) << content;
    EXPECT_TRUE(fs::is_directory(LogRoot(c.documents) + kSep + c.module));
}

// log4cxx replaces "${HOME}" by a variable's value when it reads a file, so that folder cannot go
// through the file. A backslash in a name is doubled on writing and reads back as one, so it can.
// The last two names need a system that allows line breaks in file names and does not take a
// backslash for a separator.
const RouteCase kRouteCases[] = {
    {"Plain", "Docs", "Sample", true},
    {"DollarBrace", "a${HOME}b", "Sample", false},
#ifndef _WIN32
    {"LineBreaksInTheName", "Docs", "X\nlog4j.rootLogger=OFF\n", false},
    {"BackslashInTheName", "Docs", "Tax\\Link", true},
#endif
};

INSTANTIATE_TEST_SUITE_P(Cases, Route, ::testing::ValuesIn(kRouteCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(LogBootstrap, AFileThatHoldsTodaysContentIsNotRewritten) {
    Configure(Under("Docs"));
    EXPECT_EQ(platform.replaced, 1);
    const std::string ini = LogRoot("Docs") + kSep + "Sample.ini";
    // Two days back, so that a rewrite would show in the file's time however coarsely the file
    // system keeps it.
    const auto old = fs::last_write_time(ini) - std::chrono::hours(48);
    fs::last_write_time(ini, old);
    Configure(Under("Docs"));
    EXPECT_EQ(platform.replaced, 1);
    EXPECT_EQ(fs::last_write_time(ini), old);
    // Another day's content (one byte differs) is replaced.
    std::string content = ReadFile(ini);
    // Flips the lowest bit of the date's first digit, so that a '2' (0x32) would become a '3'
    // (0x33). The length stays the same, so only a comparison of the contents can notice it.
    content[content.find("Log_") + 4] ^= 1;
    // The unnamed stream closes at the end of the statement, so the changed content is in the file
    // before the next call reads it.
    std::ofstream(ini, std::ios::binary) << content;
    Configure(Under("Docs"));
    EXPECT_EQ(platform.replaced, 2);
    // The count shows that a replacement was tried, this line that it took effect.
    EXPECT_NE(ReadFile(ini), content);
}

struct LocaleCase {
    const char* name;
    bool withOverride;
    bool localeCarriesText;
    // How often the configurator must be asked for UTF-8: once or not at all.
    int utf8Calls;
};

class Encoding : public LogBootstrap, public ::testing::WithParamInterface<LocaleCase> {};

// With the locale left alone (the override) or a plain one, appenders write UTF-8, so that
// the engine's text is not lost.
TEST_P(Encoding, IsUtf8OnlyWhereTheLocaleCannotCarryText) {
    if (GetParam().withOverride) {
        fs::create_directories(LogRoot("Docs"));
        std::ofstream(LogRoot("Docs") + kSep + "TDefault.ini") << "x";
    }
    platform.localeCarriesText = GetParam().localeCarriesText;
    Configure(Under("Docs"));
    EXPECT_EQ(configurator.utf8, GetParam().utf8Calls);
}

// The two generated cases differ only in the platform's answer about the locale, so 0 against 1
// pins the decision to that answer.
INSTANTIATE_TEST_SUITE_P(Cases, Encoding,
                         ::testing::Values(LocaleCase{"OverrideLocaleUntouched", true, false, 1},
                                           LocaleCase{"GeneratedUserLocale", false, true, 0},
                                           LocaleCase{"GeneratedPlainLocale", false, false, 1}),
                         [](const auto& p) { return std::string(p.param.name); });

// A log root below no documents folder would be made at the file-system root (on Windows the
// current drive's), and an override planted there would be obeyed.
TEST_F(LogBootstrap, WithoutADocumentsFolderNothingIsCreatedAndNothingLogged) {
    // The empty string is passed as it is. Under("") would name the temporary root, and that would
    // count as a documents folder.
    Configure("");
    EXPECT_EQ(configurator.calls, 1);
    EXPECT_TRUE(configurator.withoutOutput);
    EXPECT_EQ(platform.localeSet, 0);
    EXPECT_EQ(platform.replaced, 0);
}

struct ModuleCase {
    const char* name;
    std::string path;
    const char* ini; // null: no logging
};

// Here the bootstrap finds the module's name itself, through ModuleFileName. The paths need not
// exist on disk, as only their text is used.
class ModuleName : public LogBootstrap, public ::testing::WithParamInterface<ModuleCase> {};

TEST_P(ModuleName, IsTheExecutablesNameWithoutFolderAndExtension) {
    ModuleAt module(GetParam().path);
    DocumentsAt fileSystem(Under("Docs"));
    SetupProcessLogging({module, fileSystem, clock, configurator});
    if (GetParam().ini) {
        ExpectGenerated(configurator, LogRoot("Docs") + kSep + GetParam().ini,
                        LogRoot("Docs") + kSep + "Sample" + kSep + "Sample.1.0.0Log_" + Today() +
                            ".txt");
    } else { // nameless, hidden files would be all it could write
        EXPECT_TRUE(configurator.withoutOutput);
        EXPECT_FALSE(fs::exists(LogRoot("Docs")));
    }
}

#ifdef _WIN32
const ModuleCase kModuleCases[] = {
    {"Executable", "C:\\Program Files\\Talvo\\Sample.exe", "Sample.ini"},
    {"FillsThePathsRoom", "C:\\" + std::string(245, 'a') + "\\Sample.exe", "Sample.ini"},
    {"LongerThanThePathsRoom", "C:\\" + std::string(246, 'a') + "\\Sample.exe", nullptr},
    {"Unobtainable", "", nullptr}};
#else
// A program may sit deeper than Windows' 260 bytes; its name is still its own.
const ModuleCase kModuleCases[] = {
    {"Executable", "/opt/talvo/bin/Sample", "Sample.ini"},
    {"WithDot", "/opt/talvo/bin/Sample.bin", "Sample.ini"},
    {"DeeperThan260Bytes", "/opt/" + std::string(300, 'a') + "/bin/Sample", "Sample.ini"},
    {"Unobtainable", "", nullptr}};
#endif

// Outside Windows the deep path has 5 + 300 + 11 = 316 bytes and must still give "Sample.ini". As
// ModuleAt returns 0 for a buffer too small, the code under test has to offer at least 317 bytes
// there.
INSTANTIATE_TEST_SUITE_P(Cases, ModuleName, ::testing::ValuesIn(kModuleCases),
                         [](const auto& p) { return std::string(p.param.name); });

} // namespace
} // namespace taxlink
