// The logging bootstrap of the built program, with the sample engine's one INFO record as
// the witness that log4cxx was configured for the whole process.
#include "ChildProcess.h"
#include "tests/support/LogText.h"
#include "tests/support/ReadFile.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <regex>
#include <sstream>
#include <thread>

#ifdef _WIN32
#include "tests/support/SavedShellFolder.h"

#include <windows.h>
#else
#include <sys/stat.h>
#endif

namespace taxlink::testing {
namespace {

namespace fs = std::filesystem;

// Today's date as the log file names it; the day before too, for a run across midnight.
std::vector<std::string> RecentDates() {
    std::vector<std::string> dates;
    const std::time_t now = std::time(nullptr);
    for (std::time_t t : {now, now - 86400}) {
        char text[16];
        std::strftime(text, sizeof text, "%Y%m%d", std::localtime(&t));
        dates.push_back(text);
    }
    return dates;
}

// The engine's record, in the generated configuration's conversion pattern.
std::regex RecordOf(const std::string& mark) {
    return std::regex("(^|\n)\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d \\[ INFO\\] "
                      "AppRunEngine\\.cpp\\(\\d+\\) LogRun - Run: commandLine=[^\n]* " +
                      mark + " showCode=10\r?\n");
}

class LoggingEndToEnd : public ::testing::Test {
  protected:
    void SetUp() override {
        std::random_device random;
        id_ = std::to_string(random() % 1000000);
        documents_ = folder_ / "Documents";
#ifdef _WIN32
        UseDocumentsFolder(documents_.string());
#endif
    }

#ifdef _WIN32
    // `folder` in the ANSI code page, made when missing.
    void UseDocumentsFolder(const std::string& folder) {
        const std::wstring wide = FromAnsi(folder).wstring();
        CreateDirectoryW(wide.c_str(), nullptr);
        shellFolder_.Set(wide);
    }

    // The user's documents folder is the test's own for as long as it runs (these tests run
    // alone): the shell folder setting is what the lookup reads.
    SavedShellFolder shellFolder_{kUserShellFolders};
#endif

    fs::path LogRoot() const {
        return documents_ / "Talvo" / "SystemLog";
    }

    // The day's log file of the module, whichever of the recent dates it carries.
    fs::path LogFile(const std::string& module) const {
        for (const std::string& date : RecentDates()) {
            const fs::path file = LogRoot() / module / (module + ".1.0.0Log_" + date + ".txt");
            if (fs::exists(file))
                return file;
        }
        return LogRoot() / module / (module + ".1.0.0Log_" + RecentDates()[0] + ".txt");
    }

    ChildResult Start(const std::string& mark, const std::string& extra = {},
                      const Environment& environment = {},
                      const std::string& programFolder = ThisProgramFolder(),
                      const std::string& module = "TaxLink") const {
#ifdef _WIN32
        (void)environment;
        const std::string program = programFolder + "\\" + module + ".exe";
        return RunWithCommandLine(program, "\"" + program + "\" " + mark + extra, {});
#else
        Environment env = {{"HOME", folder_.string()},
                           {"XDG_CONFIG_HOME", (folder_ / ".config").string()},
                           {"LC_ALL", "C.UTF-8"}};
        for (const auto& entry : environment) {
            const auto same = std::find_if(env.begin(), env.end(),
                                           [&](const auto& e) { return e.first == entry.first; });
            if (same != env.end())
                same->second = entry.second;
            else
                env.push_back(entry);
        }
        // `extra` holds arguments behind a blank each, as the Windows line takes them.
        std::vector<std::string> arguments{programFolder + "/" + module, mark};
        std::istringstream words(extra);
        for (std::string word; words >> word;)
            arguments.push_back(word);
        return RunWithArguments(arguments, env);
#endif
    }

    // An override that sends every record to `target`, in the log root under `documents`.
    void WriteOverride(const fs::path& logRoot, const fs::path& target) const {
        fs::create_directories(logRoot);
        std::ofstream(logRoot / "TDefault.ini", std::ios::binary)
            << "log4j.rootLogger = Info, o\r\n"
               "log4j.appender.o = org.apache.log4j.FileAppender\r\n"
               "log4j.appender.o.File = "
            << Escaped(target.string())
            << "\r\n"
               "log4j.appender.o.layout = org.apache.log4j.PatternLayout\r\n"
               "log4j.appender.o.layout.ConversionPattern = OVERRIDE %m%n\r\n";
    }

    // The documents folder becomes `folder` (bytes as the file system holds them on Linux, the
    // ANSI code page on Windows).
    void UseDocuments(const std::string& folder) {
#ifdef _WIN32
        UseDocumentsFolder(folder);
        std::wstring wide(folder.size(), L'\0');
        wide.resize(static_cast<std::size_t>(
            MultiByteToWideChar(CP_ACP, 0, folder.c_str(), static_cast<int>(folder.size()),
                                wide.data(), static_cast<int>(wide.size()))));
        documents_ = fs::path(wide);
        return;
#else
        fs::create_directories(folder);
        fs::create_directories(folder_ / ".config");
        std::ofstream(folder_ / ".config" / "user-dirs.dirs")
            << "XDG_DOCUMENTS_DIR=\"" << folder << "\"\n";
#endif
        documents_ = fs::u8path(folder);
    }

    // `count` starts released at the same moment, start i marked "--mark=<tag><i>e"; `logged()`
    // gives all that they logged, where a start's mark shows that it ran. One that wine could
    // not create is started once more (ChildProcess.h).
    std::vector<ChildResult> StartAtOnce(int count, const std::string& tag,
                                         const std::function<std::string()>& logged) const {
        return taxlink::testing::StartAtOnce(
            count, [&](int i) { return Start(Mark(tag, i)); },
            [&] {
                const std::string text = logged();
                std::vector<bool> ran;
                for (int i = 0; i < count; ++i)
                    ran.push_back(text.find(Mark(tag, i)) != std::string::npos);
                return ran;
            });
    }

  public:
    static std::string Mark(const std::string& tag, int i) {
        return "--mark=" + tag + std::to_string(i) + "e";
    }

  protected:
    std::string id_;
    testing::TempFolder temp_;
    fs::path folder_ = fs::path(temp_.Path());
    fs::path documents_;
    const std::string module_ = "TaxLink";
};

TEST_F(LoggingEndToEnd, WritesTheModulesConfigurationAndTheEnginesRecordLandsInTheDaysFile) {
    const ChildResult result = Start("--mark=first");
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, 0);
    const std::string ini = ReadFile(LogRoot() / (module_ + ".ini"));
    EXPECT_EQ(std::count(ini.begin(), ini.end(), '\n'), 7);
    EXPECT_EQ(ini.rfind("\r\n"), ini.size() - 2);
    EXPECT_TRUE(fs::is_directory(LogRoot() / module_));
    const std::string log = ReadFile(LogFile(module_));
    EXPECT_TRUE(std::regex_search(log, RecordOf("--mark=first"))) << log;
}

struct EndCase {
    const char* name;
    const char* switches;
    std::int64_t exitCode;  // all 32 bits; Linux keeps the low 8
    const char* lastRecord; // the engine's record just before it ended, or none
};

class ProcessEnd : public LoggingEndToEnd, public ::testing::WithParamInterface<EndCase> {};

// An engine that leaves a thread logging, ends the process itself or throws out of Run: every
// start still ends (the old end hung in log4cxx's teardown in most runs), with the engine's
// code, and the records it wrote before are in the log. Three starts each, as a hang came in
// most starts but not all.
TEST_P(ProcessEnd, EndsWithTheEnginesCodeAndKeepsItsRecords) {
#ifdef _WIN32
    const std::int64_t expected = GetParam().exitCode;
#else
    const std::int64_t expected = GetParam().exitCode & 0xFF;
#endif
    for (int start = 0; start < 3; ++start) {
        const std::string mark = "--mark=end" + std::to_string(start);
        const ChildResult result = Start(mark, GetParam().switches);
        ASSERT_TRUE(result.finished) << "start " << start << " did not end";
        EXPECT_EQ(result.exitCode, expected) << "start " << start;
        const std::string log = ReadFile(LogFile(module_));
        EXPECT_TRUE(std::regex_search(log, RecordOf(mark + GetParam().switches))) << log;
        if (GetParam().lastRecord) {
            EXPECT_NE(log.find(GetParam().lastRecord), std::string::npos) << log;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProcessEnd,
    ::testing::Values(
        EndCase{"ThreadLoggingWhenRunReturns", " --log-thread --exit-code=5", 5,
                "LogReturn - Run: returning 5"},
        EndCase{"ThreadLoggingAtExitProcess", " --log-thread --exit-process=6", 6,
                "LogReturn - Run: returning 6"},
        EndCase{"ThreadLoggingAtExit", " --log-thread --exit=8", 8, "LogReturn - Run: returning 8"},
        EndCase{"ExitProcess", " --exit-process=9", 9, "LogReturn - Run: returning 9"},
        EndCase{"ThreadLoggingAtExitProcessFromAnotherThread",
                " --log-thread --exit-process-on-thread=7", 7, "LogReturn - Run: returning 7"},
        EndCase{"ExceptionOutOfRun", " --throw", 0x80010105, nullptr},
        EndCase{"ExceptionWithThreadLogging", " --log-thread --throw", 0x80010105, "tick 0"}),
    [](const auto& p) { return std::string(p.param.name); });

// An override whose appender keeps records in a buffer: what it holds when the process ends
// must be written out, while the engine's thread still logs or as it calls exit.
TEST_P(ProcessEnd, WritesOutABufferingAppender) {
#ifdef _WIN32
    if (std::string(GetParam().switches).find("--exit-process") != std::string::npos)
        GTEST_SKIP() << "ExitProcess stops the threads first: a buffer is lost there";
#endif
    const fs::path target = folder_ / "buffered.log";
    std::string escaped;
    for (char c : target.string())
        escaped += c == '\\' ? std::string("\\\\") : std::string(1, c);
    fs::create_directories(LogRoot());
    std::ofstream(LogRoot() / "TDefault.ini", std::ios::binary)
        << "log4j.rootLogger = Info, o\r\n"
           "log4j.appender.o = org.apache.log4j.FileAppender\r\n"
           "log4j.appender.o.File = "
        << escaped
        << "\r\n"
           "log4j.appender.o.ImmediateFlush = false\r\n"
           "log4j.appender.o.BufferedIO = true\r\n"
           "log4j.appender.o.BufferSize = 65536\r\n"
           "log4j.appender.o.layout = org.apache.log4j.PatternLayout\r\n"
           "log4j.appender.o.layout.ConversionPattern = %M - %m%n\r\n";
    const ChildResult result = Start("--mark=buffered", GetParam().switches);
    ASSERT_TRUE(result.finished);
    const std::string log = ReadFile(target);
    EXPECT_NE(log.find("LogRun - Run: commandLine="), std::string::npos) << log.substr(0, 500);
    if (GetParam().lastRecord) {
        EXPECT_NE(log.find(GetParam().lastRecord), std::string::npos) << log.substr(0, 500);
    }
}

#ifndef _WIN32
// Without a terminal or a display the notice of the broken-off engine goes to stderr.
TEST_F(LoggingEndToEnd, AnExceptionOutOfRunGivesItsNotice) {
    const ChildResult result = Start("--mark=thrown", " --throw");
    ASSERT_TRUE(result.finished);
    EXPECT_NE(result.errorOutput.find("AppRunの実行中にエラーが発生しました。"), std::string::npos)
        << result.errorOutput;
    EXPECT_EQ(result.errorOutput.find("terminate called"), std::string::npos);
}
#endif

TEST_F(LoggingEndToEnd, AnUnwritableLogRootLeavesTheEngineToRunAndItsExitCodeStands) {
    fs::create_directories(documents_);
    std::ofstream(documents_ / "Talvo") << "a file where the log folder should be";
    const ChildResult result = Start("--mark=blocked", " --exit-code=7");
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, 7);
    EXPECT_FALSE(fs::is_directory(documents_ / "Talvo"));
}

TEST_F(LoggingEndToEnd, TheOverrideDecidesWhereRecordsGoAndNothingIsGenerated) {
    fs::create_directories(LogRoot());
    const fs::path overrideFile = LogRoot() / "TDefault.ini";
    const fs::path target = folder_ / "override.log";
    std::string targetText = target.string();
    std::string escaped;
    for (char c : targetText)
        escaped += c == '\\' ? std::string("\\\\") : std::string(1, c);
    std::ofstream(overrideFile, std::ios::binary)
        << "log4j.rootLogger = Info, o\r\n"
           "log4j.appender.o = org.apache.log4j.FileAppender\r\n"
           "log4j.appender.o.File = "
        << escaped
        << "\r\n"
           "log4j.appender.o.layout = org.apache.log4j.PatternLayout\r\n"
           "log4j.appender.o.layout.ConversionPattern = OVERRIDE %m%n\r\n";
    const ChildResult result = Start("--mark=override");
    std::error_code ignored;
    fs::remove(overrideFile, ignored);
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_NE(ReadFile(target).find("OVERRIDE Run: commandLine="), std::string::npos);
    EXPECT_FALSE(fs::exists(LogRoot() / (module_ + ".ini")));
    EXPECT_FALSE(fs::exists(LogRoot() / module_));
}

// Variables nested `levels` deep, each naming the one below ten times: 10^(levels+1)
// characters for `name`.
std::string ExpansionBomb(const std::string& name, int levels) {
    std::string lines = "b0 = xxxxxxxxxx\r\n";
    for (int i = 1; i <= levels; ++i) {
        lines += (i == levels ? name : "b" + std::to_string(i)) + " = ";
        for (int j = 0; j < 10; ++j)
            lines += "${b" + std::to_string(i - 1) + "}";
        lines += "\r\n";
    }
    return lines;
}

struct RefusedOverride {
    const char* name;
    std::string lines; // after a configuration that would log to the test's file
    const char* reason;
};

void PrintTo(const RefusedOverride& c, std::ostream* os) {
    *os << c.name;
}

class OverrideRefused : public LoggingEndToEnd,
                        public ::testing::WithParamInterface<RefusedOverride> {};

// An override that would crash log4cxx (a variable that refers to itself) or stall it (its size,
// nested expansions) is refused as an unreadable one is: nothing is logged or generated, the
// engine runs and its code stands, and stderr says which file and why.
TEST_P(OverrideRefused, LeavesTheEngineToRunAndSaysWhy) {
    const fs::path target = folder_ / "override.log";
    WriteOverride(LogRoot(), target);
    std::ofstream(LogRoot() / "TDefault.ini", std::ios::binary | std::ios::app) << GetParam().lines;
    const ChildResult result = Start("--mark=refused", " --exit-code=7");
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, 7) << result.errorOutput;
    EXPECT_FALSE(fs::exists(target) && ReadFile(target).find("refused") != std::string::npos);
    EXPECT_FALSE(fs::exists(LogRoot() / (module_ + ".ini")));
    EXPECT_FALSE(fs::exists(LogRoot() / module_));
#ifndef _WIN32 // the Windows child's stderr is not the test's to read
    // The file as its user knows it, not as log4cxx reaches it (a descriptor's path on Linux).
    EXPECT_NE(result.errorOutput.find("[" + (LogRoot() / "TDefault.ini").string() + "]: "),
              std::string::npos)
        << result.errorOutput;
    EXPECT_NE(result.errorOutput.find(GetParam().reason), std::string::npos) << result.errorOutput;
#endif
}

#ifdef _WIN32
constexpr int kBombLevels = 6; // 10^7 wide characters: a 32-bit process can hold them
#else
constexpr int kBombLevels = 7;
#endif

INSTANTIATE_TEST_SUITE_P(
    Cases, OverrideRefused,
    ::testing::Values(
        RefusedOverride{"OwnVariable", "dir = ${dir}\r\nlog4j.appender.o.Header = ${dir}\r\n",
                        "refers to itself"},
        RefusedOverride{"RootLogger", "log4j.rootLogger = ${log4j.rootLogger}\r\n",
                        "refers to itself"},
        RefusedOverride{"AppendersFile", "log4j.appender.o.File = ${log4j.appender.o.File}\r\n",
                        "refers to itself"},
        RefusedOverride{"Cycle", "a = ${b}\r\nb = ${a}\r\nlog4j.appender.o.Header = ${a}\r\n",
                        "refers to itself"},
        RefusedOverride{"Oversized", "# " + std::string(70000, '-') + "\r\n",
                        "holds more than 65536 bytes"},
        RefusedOverride{"ExpansionBomb", ExpansionBomb("log4j.appender.o.Header", kBombLevels),
                        "expand to more than"}),
    [](const auto& p) { return std::string(p.param.name); });

// A non-ASCII documents folder: log4cxx must still be handed the right folder.
TEST_F(LoggingEndToEnd, ANonAsciiDocumentsFolderReceivesTheRecord) {
    // 表: 0x95 0x5C in code page 932, whose second byte is the backslash's.
    const fs::path documents = folder_ / fs::u8path("\xE8\xA1\xA8");
#ifdef _WIN32
    UseDocumentsFolder(folder_.string() + "\\\x95\x5C");
#else
    fs::create_directories(documents);
    fs::create_directories(folder_ / ".config");
    std::ofstream(folder_ / ".config" / "user-dirs.dirs")
        << "XDG_DOCUMENTS_DIR=\"$HOME/\xE8\xA1\xA8\"\n";
#endif
    documents_ = documents;
    const ChildResult result = Start("--mark=kanji");
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, 0);
    ASSERT_TRUE(fs::is_directory(documents / "Talvo" / "SystemLog" / module_));
    const std::string log = ReadFile(LogFile(module_));
    EXPECT_TRUE(std::regex_search(log, RecordOf("--mark=kanji"))) << log;
    EXPECT_FALSE(fs::exists(folder_ / "Documents" / "Talvo"));
}

// 表 in code page 932 has the backslash's value as its second byte.
#ifdef _WIN32
const char kKanjiFolder[] = "\\\x95\x5C";
#else
const char kKanjiFolder[] = "/\xE8\xA1\xA8";
#endif

TEST_F(LoggingEndToEnd, AnOverrideInANonAsciiDocumentsFolderIsRead) {
    UseDocuments(folder_.string() + kKanjiFolder);
    const fs::path target = folder_ / "override.log";
    WriteOverride(LogRoot(), target);
    const ChildResult result = Start("--mark=kanji-override");
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_NE(ReadFile(target).find("OVERRIDE Run: commandLine="), std::string::npos)
        << result.errorOutput;
    EXPECT_EQ(result.errorOutput.find("log4cxx:"), std::string::npos) << result.errorOutput;
}

// With the locale left alone, the engine's text still reaches the record whole.
TEST_F(LoggingEndToEnd, WithTheOverrideTheRecordKeepsItsNonAsciiText) {
    const fs::path target = folder_ / "override.log";
    WriteOverride(LogRoot(), target);
#ifdef _WIN32
    const ChildResult result = Start("--mark=text \x95\x5C\x8E\xA6"); // 表示 in code page 932
#else
    const ChildResult result = Start("--mark=text", " \xE8\xA1\xA8\xE7\xA4\xBA");
#endif
    ASSERT_TRUE(result.finished);
    const std::string log = ReadFile(target);
    EXPECT_NE(log.find("TaxLink"), std::string::npos) << log;
    EXPECT_NE(log.find("--mark=text \xE8\xA1\xA8\xE7\xA4\xBA showCode=10"), std::string::npos)
        << log;
}

// A TaxLink.ini that its owner made read-only keeps its content (and on Linux its mode).
TEST_F(LoggingEndToEnd, AReadOnlyPropertiesFileIsLeftAsItIs) {
    fs::create_directories(LogRoot());
    const fs::path ini = LogRoot() / (module_ + ".ini");
    std::ofstream(ini, std::ios::binary) << "# the user's own\r\n";
#ifdef _WIN32
    SetFileAttributesA(ini.string().c_str(), FILE_ATTRIBUTE_READONLY);
#else
    fs::permissions(ini, fs::perms::owner_read | fs::perms::group_read);
#endif
    const ChildResult result = Start("--mark=readonly", " --exit-code=3");
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, 3);
    EXPECT_EQ(ReadFile(ini), "# the user's own\r\n");
#ifdef _WIN32
    EXPECT_NE(GetFileAttributesA(ini.string().c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
    SetFileAttributesA(ini.string().c_str(), FILE_ATTRIBUTE_NORMAL);
#else
    EXPECT_EQ(fs::status(ini).permissions(), fs::perms::owner_read | fs::perms::group_read);
#endif
}

// log4cxx expands "${...}" wherever it reads properties; the record must land in the folder
// that is literally named so.
TEST_F(LoggingEndToEnd, ADollarBraceInTheDocumentsFolderIsTakenLiterally) {
#ifdef _WIN32
    UseDocuments(folder_.string() + "\\a${TEMP}b");
#else
    UseDocuments(folder_.string() + "/a${HOME}b");
#endif
    const ChildResult result = Start("--mark=dollar");
    ASSERT_TRUE(result.finished);
    const std::string log = ReadFile(LogFile(module_));
    EXPECT_TRUE(std::regex_search(log, RecordOf("--mark=dollar"))) << log << result.errorOutput;
    const std::string ini = ReadFile(LogRoot() / (module_ + ".ini"));
    EXPECT_EQ(std::count(ini.begin(), ini.end(), '\n'), 7);
}

#ifndef _WIN32
struct FolderCase {
    const char* name;
    const char* locale;
    const char* folder; // under the home folder
};

class UndecodableFolder : public LoggingEndToEnd,
                          public ::testing::WithParamInterface<FolderCase> {};

// Bytes that the locale cannot decode still name the folder the record goes to, and no
// second, differently named tree appears.
TEST_P(UndecodableFolder, StillReceivesTheRecord) {
    UseDocuments(folder_.string() + "/" + GetParam().folder);
    const ChildResult result = Start("--mark=bytes", {}, {{"LC_ALL", GetParam().locale}});
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, 0);
    const std::string log = ReadFile(LogFile(module_));
    EXPECT_TRUE(std::regex_search(log, RecordOf("--mark=bytes"))) << log << result.errorOutput;
    std::vector<std::string> entries;
    for (const auto& entry : fs::directory_iterator(folder_))
        entries.push_back(entry.path().filename().string());
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, (std::vector<std::string>{".config", GetParam().folder}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UndecodableFolder,
    ::testing::Values(FolderCase{"Utf8UnderC", "C", "\xE3\x83\x89\xE3\x82\xAD\xE3\x83\xA5"},
                      FolderCase{"InvalidUtf8", "C.UTF-8", "\xFF\xFE\x80"},
                      FolderCase{"ShiftJisBytes", "C.UTF-8", "\x83\x68\x83\x4C\x83\x85"}),
    [](const auto& p) { return std::string(p.param.name); });

struct ProgramCase {
    const char* name;
    const char* file;   // the program file's name
    const char* module; // the name without extension
};

class ProgramName : public LoggingEndToEnd, public ::testing::WithParamInterface<ProgramCase> {};

// A program file name cannot add lines to the properties file or lose a byte of the log's name.
TEST_P(ProgramName, KeepsThePropertiesFileAtSevenLinesAndNamesTheLog) {
    const fs::path programs = folder_ / "programs";
    fs::create_directories(programs);
    fs::copy_file(ThisProgramFolder() + "/TaxLink", programs / GetParam().file);
    fs::copy_file(ThisProgramFolder() + "/libAppRunEngine.so", programs / "libAppRunEngine.so");
    const ChildResult result = Start("--mark=named", {}, {}, programs.string(), GetParam().file);
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, 0) << result.errorOutput;
    const std::string ini = ReadFile(LogRoot() / (std::string(GetParam().module) + ".ini"));
    EXPECT_EQ(std::count(ini.begin(), ini.end(), '\n'), 7) << ini;
    // The command line holds the name too, line breaks included: look for the record's end.
    const std::string log = ReadFile(LogFile(GetParam().module));
    EXPECT_NE(log.find("[ INFO] AppRunEngine.cpp("), std::string::npos) << log;
    EXPECT_NE(log.find(" --mark=named showCode=10\n"), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(Cases, ProgramName,
                         ::testing::Values(ProgramCase{"LineBreaks",
                                                       "X\nlog4j.rootLogger=OFF\n.bin",
                                                       "X\nlog4j.rootLogger=OFF\n"},
                                           ProgramCase{"Backslash", "Tax\\Link", "Tax\\Link"}),
                         [](const auto& p) { return std::string(p.param.name); });

struct LengthCase {
    const char* name;
    std::size_t documentsBytes;
};

class LongDocumentsFolder : public LoggingEndToEnd,
                            public ::testing::WithParamInterface<LengthCase> {};

// Linux limits paths by its file system (4096 bytes, 255 per name), not by 260.
TEST_P(LongDocumentsFolder, StillGetsItsLog) {
    std::string folder = folder_.string();
    while (folder.size() + 101 < GetParam().documentsBytes)
        folder += "/" + std::string(100, 'd');
    folder += "/" + std::string(GetParam().documentsBytes - folder.size() - 1, 'e');
    ASSERT_EQ(folder.size(), GetParam().documentsBytes);
    UseDocuments(folder);
    const ChildResult result = Start("--mark=long");
    ASSERT_TRUE(result.finished);
    const std::string log = ReadFile(LogFile(module_));
    EXPECT_TRUE(std::regex_search(log, RecordOf("--mark=long"))) << result.errorOutput;
}

INSTANTIATE_TEST_SUITE_P(Cases, LongDocumentsFolder,
                         ::testing::Values(LengthCase{"Bytes248", 248}, LengthCase{"Bytes249", 249},
                                           LengthCase{"Bytes259", 259},
                                           LengthCase{"Bytes300", 300}),
                         [](const auto& p) { return std::string(p.param.name); });

struct NoDocumentsCase {
    const char* name;
    const char* home; // null: the test's own
    bool documentsIsAFile;
};

class NoDocumentsFolder : public LoggingEndToEnd,
                          public ::testing::WithParamInterface<NoDocumentsCase> {};

// Without a documents folder nothing is made at the file-system root; the engine runs as ever.
TEST_P(NoDocumentsFolder, CreatesNothingAtTheRoot) {
    ASSERT_FALSE(fs::exists("/Talvo")) << "left over from elsewhere";
    if (GetParam().documentsIsAFile)
        std::ofstream(folder_ / "Documents") << "a file";
    Environment environment;
    if (GetParam().home)
        environment.emplace_back("HOME", GetParam().home);
    const ChildResult result = Start("--mark=nowhere", " --exit-code=5", environment);
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, 5);
    EXPECT_FALSE(fs::exists("/Talvo"));
    std::error_code ignored;
    fs::remove_all("/Talvo", ignored);
    EXPECT_EQ(result.errorOutput.find("log4cxx:"), std::string::npos) << result.errorOutput;
}

INSTANTIATE_TEST_SUITE_P(Cases, NoDocumentsFolder,
                         ::testing::Values(NoDocumentsCase{"RelativeHome", "relative/home", false},
                                           NoDocumentsCase{"DocumentsIsAFile", nullptr, true}),
                         [](const auto& p) { return std::string(p.param.name); });

// A start that finds the day's file as it would write it leaves it alone.
TEST_F(LoggingEndToEnd, AnUnchangedPropertiesFileKeepsItsTimeStamp) {
    ASSERT_EQ(Start("--mark=one").exitCode, 0);
    const fs::path ini = LogRoot() / (module_ + ".ini");
    const auto old = fs::last_write_time(ini) - std::chrono::hours(30);
    fs::last_write_time(ini, old);
    struct stat before;
    ASSERT_EQ(stat(ini.c_str(), &before), 0);
    ASSERT_EQ(Start("--mark=two").exitCode, 0);
    struct stat after;
    ASSERT_EQ(stat(ini.c_str(), &after), 0);
    EXPECT_EQ(fs::last_write_time(ini), old);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_TRUE(std::regex_search(ReadFile(LogFile(module_)), RecordOf("--mark=two")));
}
#endif

// Many starts of one module rewrite its configuration together; none may configure from a
// partial file, or its record would be lost.
TEST_F(LoggingEndToEnd, StartsAtOnceAllReachTheLogFile) {
#ifdef _WIN32
    constexpr int kStarts = 10;
#else
    constexpr int kStarts = 50;
#endif
    const std::vector<ChildResult> results =
        StartAtOnce(kStarts, "s", [&] { return ReadFile(LogFile(module_)); });
    const std::string log = ReadFile(LogFile(module_));
    for (int i = 0; i < kStarts; ++i) {
        EXPECT_TRUE(results[i].finished) << i;
        EXPECT_EQ(results[i].exitCode, 0) << "start " << i << " " << results[i].errorOutput;
        EXPECT_EQ(results[i].errorOutput, "") << "start " << i;
        EXPECT_TRUE(std::regex_search(log, RecordOf(Mark("s", i))))
            << "start " << i << " " << results[i].errorOutput;
        EXPECT_EQ(results[i].errorOutput.find("log4cxx:"), std::string::npos)
            << results[i].errorOutput;
    }
}

#ifdef _WIN32
constexpr int kRollingStarts = 24;
#else
constexpr int kRollingStarts = 200;
#endif

// How far the day's file is short of 5 MB when the starts come. Each record is over 100 bytes,
// so 40 bytes a start puts the limit among the starts (8 KB for 200).
struct NearTheLimit {
    const char* name;
    std::size_t shortBy;
};

class RolloverEndToEnd : public LoggingEndToEnd,
                         public ::testing::WithParamInterface<NearTheLimit> {};

// What the day's file and its backup hold.
std::function<std::string()> BothOf(const fs::path& day) {
    return [day] {
        fs::path backup = day;
        backup += ".1";
        return ReadFile(backup) + ReadFile(day);
    };
}

// Starts of one module that cross the 5 MB limit together roll the day's file once: the earlier
// content goes whole to the backup, and every start's record is kept in one of the two files.
void ExpectOneRollThatLosesNothing(const fs::path& day, std::size_t shortBy, int starts,
                                   const std::function<std::vector<ChildResult>()>& startAll) {
    const std::size_t size = 5 * 1024 * 1024 - shortBy;
    fs::path backup = day;
    backup += ".1";
    fs::create_directories(day.parent_path());
    const std::string filler =
        "2024-01-01 00:00:00 [ INFO] Filler.cpp(1) Fill - " + std::string(60, 'x') + "\r\n";
    const std::size_t fillerLines = size / filler.size();
    {
        std::string content;
        for (std::size_t i = 0; i < fillerLines; ++i)
            content += filler;
        content.append(size - content.size(), '.');
        std::ofstream(day, std::ios::binary) << content;
        // An earlier roll's backup, which this roll replaces.
        std::ofstream(backup, std::ios::binary) << "an older backup\r\n";
    }

    const std::vector<ChildResult> results = startAll();

    const std::string current = ReadFile(day);
    const std::string previous = ReadFile(backup);
    const std::string both = previous + current;
    int kept = 0;
    for (int i = 0; i < starts; ++i) {
        EXPECT_TRUE(results[i].finished) << i;
        EXPECT_EQ(results[i].exitCode, 0) << i << " " << results[i].errorOutput;
        EXPECT_EQ(results[i].errorOutput, "") << i;
        const std::size_t found = Count(both, LoggingEndToEnd::Mark("r", i) + " showCode=");
        EXPECT_EQ(found, 1u) << "start " << i << " " << results[i].errorOutput;
        kept += found == 1;
    }
    EXPECT_EQ(kept, starts);
    // One roll: the earlier content moved whole, and the current file began afresh.
    EXPECT_EQ(previous.rfind(filler, 0), 0u) << previous.substr(0, 200);
    EXPECT_EQ(Count(previous, filler), fillerLines);
    EXPECT_GE(previous.size(), size);
    EXPECT_EQ(Count(current, filler), 0u);
    EXPECT_EQ(Count(both, "an older backup"), 0u);
    EXPECT_LT(current.size(), previous.size());
#ifndef _WIN32
    // The file the roll began is the user's alone, as the first one was.
    struct stat status;
    ASSERT_EQ(stat(day.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
#endif
}

TEST_P(RolloverEndToEnd, StartsAtOnceLoseNoRecordAndKeepTheFullBackup) {
    const fs::path day = LogRoot() / module_ / (module_ + ".1.0.0Log_" + RecentDates()[0] + ".txt");
    ExpectOneRollThatLosesNothing(day, GetParam().shortBy, kRollingStarts,
                                  [&] { return StartAtOnce(kRollingStarts, "r", BothOf(day)); });
}

INSTANTIATE_TEST_SUITE_P(DaysFile, RolloverEndToEnd,
                         ::testing::Values(NearTheLimit{"ShortOfIt", kRollingStarts * 40},
                                           NearTheLimit{"AtIt", 0}),
                         [](const ::testing::TestParamInfo<NearTheLimit>& param) {
                             return param.param.name;
                         });

#ifdef _WIN32
constexpr int kOverrideRollingStarts = 16;
#else
constexpr int kOverrideRollingStarts = kRollingStarts;
#endif

class RollingClassName : public LoggingEndToEnd,
                         public ::testing::WithParamInterface<const char*> {};

// An override may name log4cxx's size-rolled appender by any of its names: each keeps the
// guarantee of the generated configuration.
TEST_P(RollingClassName, StartsAtOnceLoseNoRecordAndKeepTheFullBackup) {
    const fs::path day = folder_ / "override" / "day.txt";
    fs::create_directories(LogRoot());
    std::string escaped;
    for (char c : day.string())
        escaped += c == '\\' ? std::string("\\\\") : std::string(1, c);
    std::ofstream(LogRoot() / "TDefault.ini", std::ios::binary)
        << "log4j.rootLogger = Info, r\r\n"
           "log4j.appender.r = "
        << GetParam()
        << "\r\n"
           "log4j.appender.r.MaxFileSize = 5MB\r\n"
           "log4j.appender.r.MaxBackupIndex = 1\r\n"
           "log4j.appender.r.File = "
        << escaped
        << "\r\n"
           "log4j.appender.r.layout = org.apache.log4j.PatternLayout\r\n"
           "log4j.appender.r.layout.ConversionPattern = %m%n\r\n";
    ExpectOneRollThatLosesNothing(day, kOverrideRollingStarts * 40, kOverrideRollingStarts, [&] {
        return StartAtOnce(kOverrideRollingStarts, "r", BothOf(day));
    });
}

INSTANTIATE_TEST_SUITE_P(Override, RollingClassName,
                         ::testing::Values("org.apache.log4j.RollingFileAppender",
                                           "org.apache.log4j.rolling.RollingFileAppender",
                                           "RollingFileAppender"),
                         [](const ::testing::TestParamInfo<const char*>& param) {
                             std::string name = param.param;
                             std::replace(name.begin(), name.end(), '.', '_');
                             return name;
                         });

#ifndef _WIN32
// A '%' in the program's name is part of the backup's name, not a conversion of log4cxx's.
TEST_F(LoggingEndToEnd, APercentInTheProgramNameRollsBesideTheLog) {
    const std::string module = "T%iL";
    const fs::path programs = folder_ / "programs";
    fs::create_directories(programs);
    fs::copy_file(ThisProgramFolder() + "/TaxLink", programs / module);
    fs::copy_file(ThisProgramFolder() + "/libAppRunEngine.so", programs / "libAppRunEngine.so");
    const fs::path day = LogRoot() / module / (module + ".1.0.0Log_" + RecentDates()[0] + ".txt");
    fs::create_directories(day.parent_path());
    std::ofstream(day, std::ios::binary) << std::string(5 * 1024 * 1024, 'x') << "\n";
    const ChildResult result = Start("--mark=percent", {}, {}, programs.string(), module);
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, 0) << result.errorOutput;
    fs::path backup = day;
    backup += ".1";
    EXPECT_TRUE(fs::exists(backup));
    EXPECT_FALSE(fs::exists(LogRoot() / "T1L"));
    EXPECT_NE(ReadFile(day).find(" --mark=percent showCode=10"), std::string::npos);
}
#endif

} // namespace
} // namespace taxlink::testing
