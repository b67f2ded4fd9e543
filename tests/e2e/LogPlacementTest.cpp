// Where the built program's log goes and who decides it: only the program's own configuration,
// only in the user's real documents folder under the program's real name, or nowhere; and no
// other process can hold a start back. The sample engine's INFO record is the witness.
#include "ChildProcess.h"
#include "tests/support/LogText.h"
#include "tests/support/ReadFile.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <cwctype>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#include "tests/support/SavedShellFolder.h"
#include "platform/Windows/Owners.h"

#include <windows.h>
#endif

namespace taxlink::testing {
namespace {

namespace fs = std::filesystem;

// Properties that send every record to `target`.
std::string PropertiesTo(const fs::path& target) {
    return "log4j.rootLogger = Info, stray\r\n"
           "log4j.appender.stray = org.apache.log4j.FileAppender\r\n"
           "log4j.appender.stray.File = " +
           Escaped(target.string()) +
           "\r\n"
           "log4j.appender.stray.layout = org.apache.log4j.PatternLayout\r\n"
           "log4j.appender.stray.layout.ConversionPattern = STRAY %m%n\r\n";
}

#ifdef _WIN32
std::wstring Wide(const std::string& utf8) {
    std::wstring wide(utf8.size(), L'\0');
    wide.resize(static_cast<std::size_t>(
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(),
                            static_cast<int>(wide.size()))));
    return wide;
}

#endif

class LogPlacement : public ::testing::Test {
  protected:
    void SetUp() override { UseDocuments(fs::u8path("Documents")); }

    // The documents folder becomes `name` under the test's folder.
    void UseDocuments(const fs::path& name) {
        documents_ = folder_ / name;
        fs::create_directories(documents_);
#ifdef _WIN32
        // The lookup reads the user's setting; wine keeps a copy of its answer beside it.
        userSetting_.Set(documents_.wstring());
        answerCopy_.Set(documents_.wstring());
#else
        fs::create_directories(folder_ / ".config");
        std::ofstream(folder_ / ".config" / "user-dirs.dirs")
            << "XDG_DOCUMENTS_DIR=\"" << documents_.string() << "\"\n";
#endif
    }

    fs::path LogRoot() const {
        return documents_ / "Talvo" / "SystemLog";
    }

    fs::path LogFile(const fs::path& module) const {
        fs::path name = module;
        name += fs::u8path(".1.0.0Log_" + Today() + ".txt");
        return LogRoot() / module / name;
    }

    // A copy of the program and what it loads, named `file`, in a folder of the test's.
    fs::path ProgramCopy(const fs::path& file) const {
        const fs::path programs = folder_ / "programs";
        fs::create_directories(programs);
        const fs::path from = ProgramFolderPath();
#ifdef _WIN32
        for (const char* name : {"AppRunEngine.dll", "SampleComponent.dll", "liblog4cxx.dll"})
            fs::copy_file(from / name, programs / name, fs::copy_options::overwrite_existing);
        fs::copy_file(from / "TaxLink.exe", programs / file);
#else
        fs::copy_file(from / "libAppRunEngine.so", programs / "libAppRunEngine.so",
                      fs::copy_options::overwrite_existing);
        fs::copy_file(from / "TaxLink", programs / file);
#endif
        return programs / file;
    }

    ChildResult Start(const std::string& arguments, const Environment& environment = {},
                      const fs::path& workingFolder = {}, fs::path program = {}) const {
#ifdef _WIN32
        if (program.empty())
            program = ProgramFolderPath() / "TaxLink.exe";
        return RunWide(program.wstring(), L"\"" + program.wstring() + L"\" " + Wide(arguments),
                       environment, workingFolder.wstring());
#else
        if (program.empty())
            program = ProgramFolderPath() / "TaxLink";
        Environment env = {{"HOME", folder_.string()},
                           {"XDG_CONFIG_HOME", (folder_ / ".config").string()},
                           {"LC_ALL", "C.UTF-8"}};
        env.insert(env.end(), environment.begin(), environment.end());
        std::vector<std::string> argv{program.string()};
        std::size_t at = 0;
        while (at < arguments.size()) {
            const std::size_t space = std::min(arguments.find(' ', at), arguments.size());
            argv.push_back(arguments.substr(at, space - at));
            at = space + 1;
        }
        return RunProgramIn(workingFolder.string(), program.string(), argv, env);
#endif
    }

    static bool HoldsRecord(const std::string& log, const std::string& mark) {
        return log.find("[ INFO] AppRunEngine.cpp(") != std::string::npos &&
               log.find(" " + mark + " showCode=10") != std::string::npos;
    }

    testing::TempFolder temp_;
    fs::path folder_ = fs::path(temp_.Path());
    fs::path documents_;
#ifdef _WIN32
    SavedShellFolder userSetting_{kUserShellFolders};
    SavedShellFolder answerCopy_{kShellFolders};
#endif
};

struct SelfConfigurationCase {
    const char* name;
    const char* documents; // under the test's folder
    const char* program;   // the program file's name; null: the built one
    bool variableSet;      // LOG4CXX_CONFIGURATION names a file of its own
};

class NoSelfConfiguration : public LogPlacement,
                            public ::testing::WithParamInterface<SelfConfigurationCase> {};

// log4cxx configures itself from the working folder or LOG4CXX_CONFIGURATION when asked for a
// logger before it counts as configured; whatever the names, only the program's configuration
// may decide where records go.
TEST_P(NoSelfConfiguration, OnlyTheProgramsConfigurationReceivesRecords) {
    const SelfConfigurationCase& c = GetParam();
    UseDocuments(fs::u8path(c.documents));
    const fs::path work = folder_ / "work";
    fs::create_directories(work);
    for (const char* name : {"log4j.properties", "log4cxx.properties"})
        std::ofstream(work / name, std::ios::binary) << PropertiesTo(folder_ / "stray-work.log");
    const fs::path named = folder_ / "named.properties";
    std::ofstream(named, std::ios::binary) << PropertiesTo(folder_ / "stray-named.log");
    Environment environment;
    if (c.variableSet)
        environment.emplace_back("LOG4CXX_CONFIGURATION", named.string());
    const fs::path program = c.program ? ProgramCopy(fs::u8path(c.program)) : fs::path();
    const ChildResult result = Start("--exit-code=9 --mark=self", environment, work, program);
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, 9);
    EXPECT_FALSE(fs::exists(folder_ / "stray-work.log")) << ReadFile(folder_ / "stray-work.log");
    EXPECT_FALSE(fs::exists(folder_ / "stray-named.log")) << ReadFile(folder_ / "stray-named.log");
    const fs::path module = c.program ? fs::u8path(c.program).stem() : fs::u8path("TaxLink");
    const std::string log = ReadFile(LogFile(module));
    EXPECT_TRUE(HoldsRecord(log, "--mark=self")) << LogFile(module) << "\n" << log;
}

#ifdef _WIN32
constexpr const char* kDollarBraceProgram = "Tax${a}.exe";
#else
constexpr const char* kDollarBraceProgram = "Tax${a}";
#endif

INSTANTIATE_TEST_SUITE_P(
    Cases, NoSelfConfiguration,
    ::testing::Values(
        SelfConfigurationCase{"Plain", "Documents", nullptr, false},
        SelfConfigurationCase{"PlainWithVariable", "Documents", nullptr, true},
        SelfConfigurationCase{"DollarBraceFolder", "d${x}", nullptr, false},
        SelfConfigurationCase{"DollarBraceFolderWithVariable", "d${x}", nullptr, true},
        SelfConfigurationCase{"DollarBraceProgram", "Documents", kDollarBraceProgram, false},
        SelfConfigurationCase{"DollarBraceProgramWithVariable", "Documents", kDollarBraceProgram,
                              true}),
    [](const auto& p) { return std::string(p.param.name); });

#ifdef _WIN32
// UTF-8 spellings: the ANSI code page (932) maps é to e and ¥ to \ and has no Hangul or emoji.
struct NameCase {
    const char* name;
    const char* text;
};

const NameCase kNamesOutsideTheCodePage[] = {{"AccentedLetter", "Jos\xC3\xA9"},
                                             {"YenSign", "a\xC2\xA5"
                                                         "b"},
                                             {"Hangul", "\xED\x95\x9C\xEA\xB5\xAD"},
                                             {"Emoji", "\xF0\x9F\x98\x80"}};

std::vector<fs::path> Entries(const fs::path& folder) {
    std::vector<fs::path> entries;
    for (const auto& entry : fs::directory_iterator(folder))
        entries.push_back(entry.path().filename());
    std::sort(entries.begin(), entries.end());
    return entries;
}

class DocumentsOutsideTheCodePage : public LogPlacement,
                                    public ::testing::WithParamInterface<NameCase> {};

// The log lands in the user's real folder, never in a look-alike one that best-fit mapping makes
// of it (which may be another user's).
TEST_P(DocumentsOutsideTheCodePage, GetTheLogInTheRealFolder) {
    const fs::path name = fs::u8path(std::string("docs-") + GetParam().text);
    UseDocuments(name);
    const ChildResult result = Start("--exit-code=4 --mark=real");
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, 4);
    EXPECT_TRUE(HoldsRecord(ReadFile(LogFile("TaxLink")), "--mark=real")) << LogFile("TaxLink");
    EXPECT_TRUE(fs::is_regular_file(LogRoot() / "TaxLink.ini"));
    EXPECT_EQ(Entries(folder_), (std::vector<fs::path>{"Documents", name})); // the set-up's
}

// Its override is the one obeyed, not the look-alike folder's.
TEST_P(DocumentsOutsideTheCodePage, ObeyTheirOwnOverride) {
    const fs::path name = fs::u8path(std::string("docs-") + GetParam().text);
    for (const fs::path& folder : {folder_ / "docs-Jose", folder_ / "docs-a" / "b",
                                   folder_ / "docs-??", folder_ / "docs-?"}) {
        std::error_code ignored; // "?" is no name on Windows
        fs::create_directories(folder / "Talvo" / "SystemLog", ignored);
        std::ofstream(folder / "Talvo" / "SystemLog" / "TDefault.ini", std::ios::binary)
            << PropertiesTo(folder_ / "look-alike.log");
    }
    UseDocuments(name);
    fs::create_directories(LogRoot());
    std::ofstream(LogRoot() / "TDefault.ini", std::ios::binary)
        << PropertiesTo(folder_ / "own.log");
    const ChildResult result = Start("--mark=own");
    ASSERT_TRUE(result.finished);
    EXPECT_NE(ReadFile(folder_ / "own.log").find("STRAY Run: "), std::string::npos);
    EXPECT_FALSE(fs::exists(folder_ / "look-alike.log"));
}

INSTANTIATE_TEST_SUITE_P(Cases, DocumentsOutsideTheCodePage,
                         ::testing::ValuesIn(kNamesOutsideTheCodePage),
                         [](const auto& p) { return std::string(p.param.name); });

// A folder the code page carries is written as ever: its code-page bytes, a 0x5C trail byte
// single and every real backslash doubled.
TEST_F(LogPlacement, AFolderTheCodePageCarriesKeepsThePropertiesFilesBytes) {
    UseDocuments(fs::u8path("docs-\xE8\xA1\xA8")); // 表: 0x95 0x5C in code page 932
    ASSERT_TRUE(Start("--mark=kept").finished);
    const std::string ini = ReadFile(LogRoot() / "TaxLink.ini");
    EXPECT_NE(ini.find("\\\\docs-\x95\x5C\\\\Talvo\\\\SystemLog\\\\TaxLink\\\\TaxLink.1.0.0Log_"),
              std::string::npos)
        << ini;
    EXPECT_EQ(ini.find("\xE8\xA1\xA8"), std::string::npos);
    EXPECT_TRUE(HoldsRecord(ReadFile(LogFile("TaxLink")), "--mark=kept"));
}

class ProgramOutsideTheCodePage : public LogPlacement,
                                  public ::testing::WithParamInterface<NameCase> {};

// The module is the program's real name: its properties file and log carry it unchanged.
TEST_P(ProgramOutsideTheCodePage, LogsUnderItsRealName) {
    const fs::path module = fs::u8path(std::string("Tax") + GetParam().text + "Link");
    fs::path file = module;
    file += ".exe";
    const ChildResult result = Start("--exit-code=3 --mark=named", {}, {}, ProgramCopy(file));
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, 3);
    fs::path ini = module;
    ini += ".ini";
    EXPECT_TRUE(fs::is_regular_file(LogRoot() / ini));
    EXPECT_TRUE(HoldsRecord(ReadFile(LogFile(module)), "--mark=named")) << LogFile(module);
    std::vector<fs::path> expected{module, ini};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Entries(LogRoot()), expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, ProgramOutsideTheCodePage,
                         ::testing::ValuesIn(kNamesOutsideTheCodePage),
                         [](const auto& p) { return std::string(p.param.name); });

// What the test made at the drive's root, removed when it ends, passed or not.
class MadeAtTheRoot {
  public:
    explicit MadeAtTheRoot(fs::path folder) : folder_(std::move(folder)) {}
    ~MadeAtTheRoot() {
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }
    MadeAtTheRoot(const MadeAtTheRoot&) = delete;
    MadeAtTheRoot& operator=(const MadeAtTheRoot&) = delete;

  private:
    fs::path folder_;
};

struct NoDocumentsCase {
    const char* name;
    bool overridePlanted; // another user's TDefault.ini at the drive's root
};

class DocumentsFolderMissing : public LogPlacement,
                               public ::testing::WithParamInterface<NoDocumentsCase> {};

// Without a documents folder the log root would hang off the current drive's root, where any
// local user can create folders: nothing is made or read there, and the engine runs as ever.
TEST_P(DocumentsFolderMissing, NothingIsWrittenOrReadAtTheDrivesRoot) {
    const fs::path root = folder_.root_path() / "Talvo";
    ASSERT_FALSE(fs::exists(root)) << "left over from elsewhere";
    const MadeAtTheRoot made(root);
    if (GetParam().overridePlanted) {
        fs::create_directories(root / "SystemLog");
        std::ofstream(root / "SystemLog" / "TDefault.ini", std::ios::binary)
            << PropertiesTo(folder_ / "planted.log");
    }
    // A documents folder the system cannot give: its setting names a drive that is not there.
    // (A special-folder library planted beside the program is never loaded.)
    userSetting_.Set(L"Q:\\taxlink-no-such-drive\\Documents");
    answerCopy_.Set(L"Q:\\taxlink-no-such-drive\\Documents");
    const fs::path program = ProgramCopy("NoDocuments.exe");
    const ChildResult result = Start("--exit-code=5 --mark=nowhere", {}, folder_, program);
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, 5);
    EXPECT_FALSE(fs::exists(folder_ / "planted.log")) << ReadFile(folder_ / "planted.log");
    EXPECT_FALSE(fs::exists(root / "SystemLog" / "NoDocuments.ini"));
    EXPECT_FALSE(fs::exists(root / "SystemLog" / "NoDocuments"));
    EXPECT_EQ(fs::exists(root), GetParam().overridePlanted);
    EXPECT_FALSE(fs::exists(LogRoot())) << "the lookup was not replaced";
}

INSTANTIATE_TEST_SUITE_P(Cases, DocumentsFolderMissing,
                         ::testing::Values(NoDocumentsCase{"NothingAtTheRoot", false},
                                           NoDocumentsCase{"AnOverrideAtTheRoot", true}),
                         [](const auto& p) { return std::string(p.param.name); });

struct LengthCase {
    const char* name;
    std::size_t documentsLength; // UTF-16 units
    bool logged;
};

class DocumentsFolderLength : public LogPlacement,
                              public ::testing::WithParamInterface<LengthCase> {};

// A documents folder whose log file and backup log4cxx can open gets its log and its roll; a
// longer one gets nothing (no log that never opens or never rolls), and the start goes on.
TEST_P(DocumentsFolderLength, GetsItsLogAndRollOrNothing) {
    const std::size_t length = GetParam().documentsLength;
    std::wstring folder = folder_.wstring();
    ASSERT_LT(folder.size() + 2, length);
    folder += L"\\" + std::wstring(length - folder.size() - 1, L'd');
    ASSERT_EQ(folder.size(), length);
    UseDocuments(fs::path(folder).filename());
    const fs::path logFile = LogFile("TaxLink");
    if (GetParam().logged) { // the day's file at the limit: this start's record rolls it
        fs::create_directories(logFile.parent_path());
        std::ofstream(logFile, std::ios::binary) << std::string(5 * 1024 * 1024, 'x');
    }
    const ChildResult result = Start("--exit-code=8 --mark=long");
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, 8);
    if (GetParam().logged) {
        EXPECT_TRUE(HoldsRecord(ReadFile(logFile), "--mark=long"));
        fs::path backup = logFile;
        backup += ".1";
        EXPECT_EQ(fs::file_size(backup), 5u * 1024 * 1024);
        EXPECT_TRUE(fs::is_regular_file(LogRoot() / "TaxLink.ini"));
    } else {
        EXPECT_FALSE(fs::exists(documents_ / "Talvo"));
    }
}

// "\Talvo\SystemLog\TaxLink\TaxLink.1.0.0Log_YYYYMMDD.txt" adds 54 units, ".1" two more.
INSTANTIATE_TEST_SUITE_P(
    Cases, DocumentsFolderLength,
    ::testing::Values(LengthCase{"Units150", 150, true}, LengthCase{"Units199", 199, true},
                      LengthCase{"Units200", 200, false}, LengthCase{"Units202", 202, false},
                      LengthCase{"Units212", 212, false}, LengthCase{"Units231", 231, false}),
    [](const auto& p) { return std::string(p.param.name); });

// The name of the lock the writers of `logFile` share, as any process of the session can form
// it: a hash of the path, without case and with either separator.
std::wstring LockName(const std::wstring& logFile) {
    std::uint64_t hash = 14695981039346656037ull;
    for (wchar_t c : logFile) {
        const wchar_t folded = c == L'/' ? L'\\' : static_cast<wchar_t>(std::towupper(c));
        hash = (hash ^ static_cast<std::uint16_t>(folded)) * 1099511628211ull;
    }
    wchar_t name[64];
    std::swprintf(name, 64, L"Local\\TaxLink.LogFile.%016llx",
                  static_cast<unsigned long long>(hash));
    return name;
}

struct SquatCase {
    const char* name;
    bool holderLetsGo; // false: it holds the lock until the start has ended
};

class SquattedLock : public LogPlacement, public ::testing::WithParamInterface<SquatCase> {};

// Another process of the session holding the log's lock, or one that died holding it, holds no
// start back: the engine runs, its exit code stands and its record is written.
TEST_P(SquattedLock, TheStartGoesOnAndTheRecordIsWritten) {
    const windows::UniqueHandle owner(
        CreateMutexW(nullptr, FALSE, LockName(LogFile("TaxLink").wstring()).c_str()));
    ASSERT_TRUE(owner);
    const HANDLE lock = owner.Get();
    if (GetParam()
            .holderLetsGo) // a thread that ends owning it abandons it, as a dying process does
        std::thread([&] { WaitForSingleObject(lock, INFINITE); }).join();
    else
        ASSERT_EQ(WaitForSingleObject(lock, 0), WAIT_OBJECT_0);
    const auto began = std::chrono::steady_clock::now();
    const ChildResult result = Start("--exit-code=6 --mark=squat");
    const auto took = std::chrono::steady_clock::now() - began;
    if (!GetParam().holderLetsGo)
        ReleaseMutex(lock);
    ASSERT_TRUE(result.finished) << "the start waited for the lock's holder";
    EXPECT_EQ(result.exitCode, 6);
    EXPECT_LT(took, std::chrono::seconds(10));
    EXPECT_TRUE(HoldsRecord(ReadFile(LogFile("TaxLink")), "--mark=squat"));
}

INSTANTIATE_TEST_SUITE_P(Cases, SquattedLock,
                         ::testing::Values(SquatCase{"HeldByAnother", false},
                                           SquatCase{"AbandonedByItsHolder", true}),
                         [](const auto& p) { return std::string(p.param.name); });
#endif

} // namespace
} // namespace taxlink::testing
