// The built program's log when logging goes wrong: a full disk, a device or a pipe named as the
// file, a lock the start cannot have, starts logging long records at once, text the code page
// lacks. Every start ends with the engine's code and the engine's work done (its record file
// written); no record is torn, and without the lock nothing is rolled.
#include "ChildProcess.h"
#include "tests/support/LogText.h"
#include "tests/support/ReadFile.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#ifdef _WIN32
#include "platform/Native.h"
#include "platform/SharedLogFile.h"
#include "platform/Windows/Owners.h"
#include "tests/support/SavedShellFolder.h"

#include <windows.h>
#else
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace taxlink::testing {
namespace {

namespace fs = std::filesystem;

// An exit code of the engine's, that the start must end with.
constexpr int kEngineCode = 7;

class LogFailure : public ::testing::Test {
  protected:
    void SetUp() override {
        documents_ = folder_ / "Documents";
        fs::create_directories(documents_);
#ifdef _WIN32
        UseDocuments(documents_);
#endif
    }

    fs::path LogRoot() const {
        return documents_ / "Talvo" / "SystemLog";
    }
    fs::path DayFile() const {
        return LogRoot() / "TaxLink" / ("TaxLink.1.0.0Log_" + Today() + ".txt");
    }
    fs::path RecordPath(const std::string& mark) const {
        return folder_ / (mark + ".record");
    }
    std::string Program() const {
#ifdef _WIN32
        return ThisProgramFolder() + "\\TaxLink.exe";
#else
        return ThisProgramFolder() + "/TaxLink";
#endif
    }
    // The engine's work: its record file, naming the start's mark.
    bool EngineDidItsWork(const std::string& mark) const {
        return ReadFile(RecordPath(mark)).find(mark) != std::string::npos;
    }

    // A start marked "--mark=<mark>" with `words` behind it, asking the engine for kEngineCode.
    ChildResult Start(const std::string& mark, const std::string& words = {}) const {
        const std::string arguments = "--mark=" + mark +
                                      " --exit-code=" + std::to_string(kEngineCode) +
                                      (words.empty() ? "" : " " + words);
#ifdef _WIN32
        return RunWithCommandLine(Program(), "\"" + Program() + "\" " + arguments,
                                  {{ "APPRUN_ENGINE_RECORD",
                                     RecordPath(mark).string() }});
#else
        std::vector<std::string> argv{Program()};
        std::istringstream split(arguments);
        for (std::string word; split >> word;)
            argv.push_back(word);
        return RunWithArguments(argv, EnvironmentFor(mark));
#endif
    }

#ifndef _WIN32
    // A start by way of `wrapper`, which is handed the program and its arguments.
    ChildResult StartUnder(const std::vector<std::string>& wrapper, const std::string& mark) const {
        std::vector<std::string> argv = wrapper;
        for (const std::string& word :
             {Program(), "--mark=" + mark, "--exit-code=" + std::to_string(kEngineCode)})
            argv.push_back(word);
        return RunProgram(argv[0], argv, EnvironmentFor(mark));
    }

    Environment EnvironmentFor(const std::string& mark) const {
        return {{"HOME", folder_.string()},
                {"XDG_CONFIG_HOME", (folder_ / ".config").string()},
                {"LC_ALL", "C.UTF-8"},
                { "APPRUN_ENGINE_RECORD",
                  RecordPath(mark).string() }};
    }
#endif

    // `count` starts released at the same moment, start i marked "<tag><i>e" with `words(i)`;
    // the engine's record shows that a start ran, and one that wine could not create is started
    // once more (ChildProcess.h).
    std::vector<ChildResult> StartAtOnce(int count, const std::string& tag,
                                         const std::function<std::string(int)>& words = {}) const {
        return taxlink::testing::StartAtOnce(
            count, [&](int i) { return Start(Mark(tag, i), words ? words(i) : std::string()); },
            [&] {
                std::vector<bool> ran;
                for (int i = 0; i < count; ++i)
                    ran.push_back(EngineDidItsWork(Mark(tag, i)));
                return ran;
            });
    }

    static std::string Mark(const std::string& tag, int i) {
        return tag + std::to_string(i) + "e";
    }

    // Every start ended with the engine's code, its work done.
    void ExpectEveryEngineDidItsWork(const std::vector<ChildResult>& results,
                                     const std::string& tag) const {
        for (std::size_t i = 0; i < results.size(); ++i) {
            const std::string mark = Mark(tag, static_cast<int>(i));
            EXPECT_TRUE(results[i].finished) << mark;
            EXPECT_EQ(results[i].exitCode, kEngineCode) << mark << results[i].errorOutput;
            EXPECT_TRUE(EngineDidItsWork(mark)) << mark;
        }
    }

    // An override that sends every record to `file` through appender class `className`.
    void WriteOverride(const std::string& className, const std::string& file,
                       const std::string& pattern = "OVERRIDE %m%n") const {
        fs::create_directories(LogRoot());
        std::ofstream(LogRoot() / "TDefault.ini", std::ios::binary)
            << "log4j.rootLogger = Info, o\r\n"
               "log4j.appender.o = "
            << className
            << "\r\n"
               "log4j.appender.o.MaxFileSize = 5MB\r\n"
               "log4j.appender.o.MaxBackupIndex = 1\r\n"
               "log4j.appender.o.File = "
            << Escaped(file)
            << "\r\n"
               "log4j.appender.o.layout = org.apache.log4j.PatternLayout\r\n"
               "log4j.appender.o.layout.ConversionPattern = "
            << pattern << "\r\n";
    }

#ifdef _WIN32
    // The user's documents folder becomes `folder`.
    void UseDocuments(const fs::path& folder) {
        documents_ = folder;
        shellFolder_.Set(folder.wstring());
    }

    // The user's documents folder is the test's own while it runs (these tests run alone).
    SavedShellFolder shellFolder_{kUserShellFolders};
#endif
    TempFolder temp_;
    fs::path folder_ = fs::path(temp_.Path());
    fs::path documents_;
};

// ---- The lock a start cannot have: it appends past the limit and never renames ----

// The day's file just short of 5 MB (the starts' records cross the limit) and an earlier
// roll's backup; gives the filler line and how many of them the file holds.
std::pair<std::string, std::size_t> NearlyFull(const fs::path& day, std::size_t shortBy) {
    const std::size_t size = 5 * 1024 * 1024 - shortBy;
    fs::create_directories(day.parent_path());
    const std::string filler =
        "2024-01-01 00:00:00 [ INFO] Filler.cpp(1) Fill - " + std::string(60, 'x') + "\r\n";
    std::string content;
    while (content.size() + filler.size() <= size)
        content += filler;
    const std::size_t lines = content.size() / filler.size();
    content.append(size - content.size(), '.');
    std::ofstream(day, std::ios::binary) << content;
    std::ofstream(fs::path(day.string() + ".1"), std::ios::binary) << "an older backup\r\n";
    return {filler, lines};
}

// `starts` starts cross the limit while `holder` keeps the lock from them: all records kept,
// nothing rolled. Once `release` has ended the hold, the next start rolls, once.
void ExpectNoRollWithoutTheLock(const fs::path& day, int starts,
                                const std::function<std::vector<ChildResult>()>& startAll,
                                const std::function<void()>& release,
                                const std::function<ChildResult()>& startAfter) {
    const auto [filler, lines] = NearlyFull(day, static_cast<std::size_t>(starts) * 40);
    const fs::path backup = day.string() + ".1";

    const std::vector<ChildResult> results = startAll();
    for (std::size_t i = 0; i < results.size(); ++i)
        EXPECT_EQ(results[i].exitCode, kEngineCode) << i << results[i].errorOutput;

    const std::string current = ReadFile(day);
    EXPECT_TRUE(ReadFile(backup) == "an older backup\r\n") << "rolled without the lock";
    EXPECT_EQ(Count(current, filler), lines);
    EXPECT_GT(current.size(), 5u * 1024 * 1024);
    for (int i = 0; i < starts; ++i)
        EXPECT_EQ(Count(current, "--mark=h" + std::to_string(i) + "e "), 1u) << i;

    release();
    const ChildResult after = startAfter();
    EXPECT_EQ(after.exitCode, kEngineCode) << after.errorOutput;
    const std::string rolled = ReadFile(backup);
    EXPECT_TRUE(rolled == current) << "the roll once the lock could be had: backup of "
                                   << rolled.size() << " bytes, " << current.size() << " before";
    EXPECT_NE(ReadFile(day).find("--mark=after "), std::string::npos);
    EXPECT_EQ(Count(ReadFile(day), filler), 0u);
}

#ifndef _WIN32

// A start that holds the day's lock and is stopped there (as Ctrl-Z stops it).
class StoppedHolder {
  public:
    explicit StoppedHolder(const fs::path& lockFile) {
        pid_ = fork();
        if (pid_ == 0) {
            const int fd = open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
            if (fd < 0 || flock(fd, LOCK_EX) != 0)
                _exit(1);
            raise(SIGSTOP);
            _exit(0);
        }
        int status = 0;
        waitpid(pid_, &status, WUNTRACED);
        stopped_ = WIFSTOPPED(status);
    }
    ~StoppedHolder() { End(); }
    StoppedHolder(const StoppedHolder&) = delete;
    StoppedHolder& operator=(const StoppedHolder&) = delete;

    bool Stopped() const { return stopped_; }
    void End() {
        if (pid_ <= 0)
            return;
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

  private:
    pid_t pid_ = -1;
    bool stopped_ = false;
};

TEST_F(LogFailure, AStoppedHolderOfTheLockCostsNoRecordAndNoBackup) {
    constexpr int kStarts = 8;
    fs::create_directories(DayFile().parent_path());
    StoppedHolder holder(DayFile().string() + ".lock");
    ASSERT_TRUE(holder.Stopped());
    ExpectNoRollWithoutTheLock(
        DayFile(), kStarts, [&] { return StartAtOnce(kStarts, "h"); }, [&] { holder.End(); },
        [&] { return Start("after"); });
}

// Another user planted the lock file in the sticky folder an override logs to: no start of this
// user's can ever have the lock there, and none rolls.
TEST_F(LogFailure, ALockFilePlantedByAnotherUserCostsNoRecordAndNoBackup) {
    if (geteuid() != 0)
        GTEST_SKIP() << "planting another user's file needs the superuser";
    constexpr int kStarts = 8;
    const fs::path shared = folder_ / "shared";
    fs::create_directories(shared);
    fs::permissions(shared, fs::perms::all | fs::perms::sticky_bit);
    const fs::path day = shared / "app.log";
    const fs::path planted = shared / "app.log.lock";
    std::ofstream(planted).close();
    ASSERT_EQ(chown(planted.c_str(), 54321, 54321), 0);
    WriteOverride("org.apache.log4j.RollingFileAppender", day.string(),
                  "%d [%5p] %f(%L) %M - %m%n");
    ExpectNoRollWithoutTheLock(
        day, kStarts, [&] { return StartAtOnce(kStarts, "h"); }, [&] { fs::remove(planted); },
        [&] { return Start("after"); });
}

#else

// Another process sits on the log's mutex while starts cross 5 MB: each waits the bound once and
// writes without it; none rolls.
TEST_F(LogFailure, ASquattedMutexCostsNoRecordAndNoBackup) {
    constexpr int kStarts = 20;
    std::unique_ptr<SharedFile> file = native::SharedLogFile().Open(DayFile().wstring());
    ASSERT_TRUE(file);
    ASSERT_TRUE(file->Lock().Acquire(std::chrono::milliseconds(0)));
    ExpectNoRollWithoutTheLock(
        DayFile(), kStarts, [&] { return StartAtOnce(kStarts, "h"); },
        [&] { file->Lock().Release(); }, [&] { return Start("after"); });
}

#endif

// ---- Long records from starts at once ----

// Start i's argument: its own number, length and checksum around a body of its own, so a record
// that another start's bytes cut into is told from a whole one.
std::string CheckedArgument(int i, std::size_t length) {
    std::string body;
    for (std::size_t k = 0; k < length; ++k)
        body += static_cast<char>('a' + (static_cast<std::size_t>(i) * 7 + k * 3) % 26);
    unsigned sum = 0;
    for (const char c : body)
        sum = sum * 31 + static_cast<unsigned char>(c);
    return "L" + std::to_string(i) + ":" + std::to_string(length) + ":" + body + ":" +
           std::to_string(sum);
}

TEST_F(LogFailure, LongRecordsOfStartsAtOnceArriveWhole) {
    constexpr int kStarts = 20;
    constexpr int kRecords = 25;
    constexpr std::size_t kLength = 8000;
    const std::vector<ChildResult> results = StartAtOnce(kStarts, "l", [&](int i) {
        return "--log-run=" + std::to_string(kRecords) + " " + CheckedArgument(i, kLength);
    });
    ExpectEveryEngineDidItsWork(results, "l");
    const std::string log = ReadFile(DayFile());
    std::size_t whole = 0;
    for (int i = 0; i < kStarts; ++i) {
        const std::size_t found =
            Count(log, " --mark=" + Mark("l", i) +
                           " --exit-code=7 --log-run=" + std::to_string(kRecords) + " " +
                           CheckedArgument(i, kLength) + " showCode=10");
        EXPECT_EQ(found, static_cast<std::size_t>(kRecords))
            << "start " << i << ": torn or missing";
        whole += found;
    }
    EXPECT_EQ(whole, static_cast<std::size_t>(kStarts * kRecords));
}

// ---- A file that cannot be written ----

#ifndef _WIN32

// The documents folder on a small file system that is full: the engine's record cannot be
// written, the start says so once and the engine's work is done.
TEST_F(LogFailure, AFullDiskCostsTheRecordsButNotTheEnginesWork) {
    if (geteuid() != 0 || RunProgram("/usr/bin/unshare", {"unshare", "-m", "true"}, {}).exitCode)
        GTEST_SKIP() << "mounting a file system needs the superuser's mount namespace";
    // In a mount namespace of its own: a start makes the day's log, the file system is filled,
    // and the start under test logs to it.
    // A file system hands out whole pages: the day's log is filled to its last one too.
    const std::string script =
        "mount -t tmpfs -o size=256k,mode=0700 taxlink-full \"$0\" || exit 90\n"
        "\"$@\" --mark=warm >/dev/null 2>&1\n"
        "dd if=/dev/zero of=\"$0/fill\" bs=1024 >/dev/null 2>&1\n"
        "for log in \"$0\"/Talvo/SystemLog/TaxLink/*.txt; do yes filler "
        ">>\"$log\"; done 2>/dev/null\n"
        "exec \"$@\"\n";
    const ChildResult result = StartUnder({"/usr/bin/unshare", "-m", "--propagation", "private",
                                           "/bin/sh", "-c", script, documents_.string()},
                                          "full");
    ASSERT_TRUE(result.finished);
    ASSERT_NE(result.exitCode, 90) << "no tmpfs";
    EXPECT_EQ(result.exitCode, kEngineCode) << result.errorOutput;
    EXPECT_TRUE(EngineDidItsWork("full"));
    EXPECT_EQ(Count(result.errorOutput, "could not be written"), 1u) << result.errorOutput;
}

struct PipeCase {
    const char* name;
    const char* className;
};

class PipeAsTheFile : public LogFailure, public ::testing::WithParamInterface<PipeCase> {};

// A FIFO nobody reads, as any file appender's file: the start neither waits on it nor fails.
TEST_P(PipeAsTheFile, NeverBlocksTheStart) {
    const fs::path pipe = folder_ / "pipe";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    WriteOverride(GetParam().className, pipe.string());
    const ChildResult result = Start("pipe");
    ASSERT_TRUE(result.finished) << "the start waited on the pipe";
    EXPECT_EQ(result.exitCode, kEngineCode) << result.errorOutput;
    EXPECT_TRUE(EngineDidItsWork("pipe"));
}

INSTANTIATE_TEST_SUITE_P(
    Classes, PipeAsTheFile,
    ::testing::Values(PipeCase{"FileAppender", "org.apache.log4j.FileAppender"},
                      PipeCase{"BareFileAppender", "FileAppender"},
                      PipeCase{"RollingFileAppender", "org.apache.log4j.RollingFileAppender"}),
    [](const ::testing::TestParamInfo<PipeCase>& param) { return param.param.name; });

#else

struct DeviceCase {
    const char* name;
    const char* file;
    const char* className;
};

class DeviceAsTheFile : public LogFailure, public ::testing::WithParamInterface<DeviceCase> {};

// A device's name as the file in an override: its records go nowhere, the engine's work is done.
TEST_P(DeviceAsTheFile, CostsNotTheEnginesWork) {
    WriteOverride(GetParam().className, GetParam().file);
    const ChildResult result = Start("device");
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, kEngineCode);
    EXPECT_TRUE(EngineDidItsWork("device"));
}

std::vector<DeviceCase> DeviceCases() {
    std::vector<DeviceCase> cases;
    const std::pair<const char*, const char*> files[] = {
        {"Nul", "NUL"},   {"NulTxt", "NUL.txt"},   {"DriveNul", "C:\\NUL"},
        {"Com1", "COM1"}, {"Com1Log", "COM1.log"}, {"DeviceCom1", "\\\\.\\COM1"},
        {"Aux", "AUX"}};
    for (const auto& [name, file] : files) {
        cases.push_back({name, file, "org.apache.log4j.RollingFileAppender"});
        cases.push_back({name, file, "org.apache.log4j.FileAppender"});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Names, DeviceAsTheFile, ::testing::ValuesIn(DeviceCases()),
                         [](const ::testing::TestParamInfo<DeviceCase>& param) {
                             return std::string(param.param.name) +
                                    (std::string(param.param.className).find("Rolling") !=
                                             std::string::npos
                                         ? "Rolling"
                                         : "Plain");
                         });

// Appends `piece` to `file` until the file system takes no more.
void FillUp(const fs::path& file, const std::string& piece) {
    const windows::UniqueHandle handle(CreateFileW(file.wstring().c_str(), FILE_APPEND_DATA,
                                                   FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                                   FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!handle)
        return;
    DWORD written = 0;
    while (::WriteFile(handle.Get(), piece.data(), static_cast<DWORD>(piece.size()), &written,
                       nullptr) &&
           written == piece.size()) {
    }
}

// The documents folder on a small file system that is full (full-personal-folder.sh mounts it
// and names it): the engine's record cannot be written, and the engine's work is done.
TEST_F(LogFailure, AFullPersonalFolderCostsTheRecordsButNotTheEnginesWork) {
    const char* full = std::getenv("TAXLINK_FULL_FOLDER");
    if (!full || !*full)
        GTEST_SKIP() << "run by full-personal-folder.sh, which mounts the small file system";
    UseDocuments(full);
    ASSERT_EQ(Start("warm").exitCode, kEngineCode);
    ASSERT_TRUE(fs::exists(DayFile()));
    FillUp(documents_ / "fill", std::string(1024, '0'));
    // A file system hands out whole pages: the day's log is filled to its last one too.
    FillUp(DayFile(), "filler\r\n");
    FillUp(DayFile(), "f");
    const ChildResult result = Start("full");
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, kEngineCode);
    EXPECT_TRUE(EngineDidItsWork("full"));
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(documents_, ignored))
        fs::remove_all(entry.path(), ignored);
}

// ---- Text the code page lacks ----

struct LackingCase {
    const char* name;
    const wchar_t* words;
    const char* logged; // in code page 932
};

class TextBeyondTheCodePage : public LogFailure,
                              public ::testing::WithParamInterface<LackingCase> {};

// A character code page 932 lacks becomes its default character; nothing around it changes.
TEST_P(TextBeyondTheCodePage, ChangesOnlyTheLackingCharacters) {
    const std::wstring program = ThisProgramFolderWide() + L"\\TaxLink.exe";
    const ChildResult result =
        RunWide(program, L"\"" + program + L"\" --mark=text " + GetParam().words,
                {{"APPRUN_ENGINE_RECORD", RecordPath("text").string()}});
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_TRUE(EngineDidItsWork("text"));
    const std::string expected = "Run: commandLine=\"" + Program() + "\" --mark=text " +
                                 GetParam().logged + " showCode=10\r\n";
    const std::string log = ReadFile(DayFile());
    EXPECT_NE(log.find(expected), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, TextBeyondTheCodePage,
    ::testing::Values(LackingCase{"EAcute", L"ABCDEFGHIJKLMNOPQRSTUVWXYZ \u00E9",
                                  "ABCDEFGHIJKLMNOPQRSTUVWXYZ ?"},
                      LackingCase{"Hangul", L"Jos\u00E9 \uD55C\uAD6D", "Jos? ??"},
                      LackingCase{"BesideJapanese", L"\u8868\u793A\u00E9\u8868\u793A",
                                  "\x95\x5C\x8E\xA6?\x95\x5C\x8E\xA6"}),
    [](const ::testing::TestParamInfo<LackingCase>& param) { return param.param.name; });

#endif

} // namespace
} // namespace taxlink::testing
