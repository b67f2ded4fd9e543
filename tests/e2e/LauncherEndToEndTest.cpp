// The built program with the sample engine: what reaches the engine, and how the program ends.
#include "ChildProcess.h"
#include "tests/support/ReadFile.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#ifdef _WIN32
#include "platform/Windows/Owners.h"

#include <windows.h>
#else
#include <sys/stat.h>
#endif

namespace taxlink::testing {
namespace {

namespace fs = std::filesystem;

#ifdef _WIN32
const char* const kProgramName = "TaxLink.exe";
const char* const kSeparator = "\\";
#else
const char* const kProgramName = "TaxLink";
const char* const kSeparator = "/";
#endif

// What the sample engine wrote: commandLine, showCode, apartment.
using Record = std::map<std::string, std::string>;

class LauncherEndToEnd : public ::testing::Test {
  protected:
    void SetUp() override { recordPath_ = (folder_ / "record.txt").string(); }

    std::string Program() const { return ThisProgramFolder() + kSeparator + kProgramName; }

    // The program copied into the test's folder without the engine library (but with the
    // log4cxx library it is linked with).
    std::string ProgramWithoutEngine() const {
        const fs::path copy = folder_ / kProgramName;
#ifdef _WIN32
        fs::copy_file(FromAnsi(Program()), copy);
        fs::copy_file(FromAnsi(ThisProgramFolder()) / "liblog4cxx.dll", folder_ / "liblog4cxx.dll");
#else
        fs::copy_file(Program(), copy);
#endif
        return copy.string();
    }

    Environment WithRecord(Environment environment = {}) const {
        environment.emplace_back("APPRUN_ENGINE_RECORD", recordPath_);
#ifndef _WIN32
        // The program logs under the documents folder: keep it inside the test's folder.
        environment.emplace_back("HOME", folder_.string());
        environment.emplace_back("XDG_CONFIG_HOME", (folder_ / ".config").string());
#endif
        return environment;
    }

    Record ReadRecord() const {
        Record record;
        std::ifstream file(recordPath_, std::ios::binary);
        std::string line;
        while (std::getline(file, line)) {
            const std::size_t eq = line.find('=');
            if (eq != std::string::npos)
                record[line.substr(0, eq)] = line.substr(eq + 1);
        }
        return record;
    }

    testing::TempFolder temp_;
    fs::path folder_ = fs::path(temp_.Path());
    std::string recordPath_;
};

#ifdef _WIN32

struct LineCase {
    const char* name;
    std::string arguments; // appended to the program as written
    bool quoteProgram;
    std::string received; // UTF-8, with the program as written in front
};

class CommandLineArrives : public LauncherEndToEnd,
                           public ::testing::WithParamInterface<LineCase> {};

// The command line arrives byte for byte (converted from code page 932 to UTF-16), also when
// the first argument begins with a double-byte character.
TEST_P(CommandLineArrives, ByteForByte) {
    const std::string program = GetParam().quoteProgram ? "\"" + Program() + "\"" : Program();
    const ChildResult result =
        RunWithCommandLine(Program(), program + GetParam().arguments, WithRecord());
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, 0);
    const Record record = ReadRecord();
    EXPECT_EQ(record.at("commandLine"), AnsiToUtf8(program) + GetParam().received);
    EXPECT_EQ(record.at("showCode"), "10");
    EXPECT_EQ(record.at("apartment"), "1");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineArrives,
    ::testing::Values(LineCase{"NoArguments", "", false, ""},
                      LineCase{"QuotedProgramAndOddSpacing", "   first  \"second  arg\" ", true,
                               "   first  \"second  arg\" "},
                      LineCase{"DoubleByteFirstArgument", " \x95\x5C\x8E\xA6 \"a \x95\x5C\"", true,
                               " \xE8\xA1\xA8\xE7\xA4\xBA \"a \xE8\xA1\xA8\""}),
    [](const auto& p) { return std::string(p.param.name); });

struct ExitCase {
    const char* name;
    const char* requested;
    std::int64_t exitCode;
};

class ExitCodes : public LauncherEndToEnd, public ::testing::WithParamInterface<ExitCase> {};

// Read by a Windows parent, so all 32 bits of the engine's result are seen.
TEST_P(ExitCodes, AreTheEnginesResultInAll32Bits) {
    const ChildResult result = RunWithCommandLine(
        Program(), Program() + " --exit-code=" + GetParam().requested, WithRecord());
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, GetParam().exitCode);
}

INSTANTIATE_TEST_SUITE_P(Cases, ExitCodes,
                         ::testing::Values(ExitCase{"Zero", "0", 0}, ExitCase{"FortyTwo", "42", 42},
                                           ExitCase{"MinusOne", "-1", 0xFFFFFFFF},
                                           ExitCase{"EFail", "0x80004005", 0x80004005},
                                           ExitCase{"Above255", "256", 256}),
                         [](const auto& p) { return std::string(p.param.name); });

// Text that code page 932 cannot carry: its best-fit mapping would give "Cafe", "a\b", a hyphen
// (so that "\u00AD-exit-code=7" became the option --exit-code=7), and question marks.
struct TypedCase {
    const char* name;
    std::wstring text;
};

class TypedText : public LauncherEndToEnd, public ::testing::WithParamInterface<TypedCase> {
  protected:
    // Started through the wide API, as Explorer or a shell starts a program, with the text as
    // the one argument; the engine must get the line exactly and ignore the look-alike option.
    void ExpectArrivesAsTyped(const fs::path& program) {
        const std::wstring line = L"\"" + program.wstring() + L"\" " + GetParam().text;
        const ChildResult result = RunWide(program.wstring(), line, WithRecord());
        ASSERT_TRUE(result.finished);
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_EQ(ReadRecord()["commandLine"], Utf8(line));
    }
};

TEST_P(TypedText, InAnArgumentArrivesAsTyped) {
    ExpectArrivesAsTyped(fs::path(ThisProgramFolderWide()) / kProgramName);
}

// The program and its libraries copied into a folder of that name.
TEST_P(TypedText, InTheProgramsFolderArrivesAsTyped) {
    const fs::path copy = folder_ / GetParam().text;
    fs::create_directories(copy);
    for (const auto& entry : fs::directory_iterator(ThisProgramFolderWide()))
        if (entry.path().extension() == ".dll" || entry.path().filename() == kProgramName)
            fs::copy_file(entry.path(), copy / entry.path().filename());
    ExpectArrivesAsTyped(copy / kProgramName);
}

INSTANTIATE_TEST_SUITE_P(Cases, TypedText,
                         ::testing::Values(TypedCase{"Accent", L"Caf\u00E9"},
                                           TypedCase{"YenSign", L"a\u00A5b"},
                                           TypedCase{"SoftHyphenOption", L"\u00AD-exit-code=7"},
                                           TypedCase{"Hangul", L"\uD55C\uAD6D"},
                                           TypedCase{"Emoji", L"\U0001F600"}),
                         [](const auto& p) { return std::string(p.param.name); });

// Wine's setting that makes the program `exe` take `library` from its own folder before wine's
// own (a native-first load order), for as long as the test runs.
class NativeLibraryFirst {
  public:
    NativeLibraryFirst(const std::wstring& exe, const wchar_t* library)
        : key_(L"Software\\Wine\\AppDefaults\\" + exe) {
        HKEY created = nullptr;
        RegCreateKeyExW(HKEY_CURRENT_USER, (key_ + L"\\DllOverrides").c_str(), 0, nullptr, 0,
                        KEY_SET_VALUE, nullptr, &created, nullptr);
        const windows::UniqueRegistryKey overrides(created);
        const std::wstring order = L"native,builtin";
        RegSetValueExW(overrides.Get(), library, 0, REG_SZ,
                       reinterpret_cast<const BYTE*>(order.c_str()),
                       static_cast<DWORD>((order.size() + 1) * sizeof(wchar_t)));
    }
    ~NativeLibraryFirst() { RegDeleteTreeW(HKEY_CURRENT_USER, key_.c_str()); }
    NativeLibraryFirst(const NativeLibraryFirst&) = delete;
    NativeLibraryFirst& operator=(const NativeLibraryFirst&) = delete;

  private:
    std::wstring key_;
};

// A library planted beside the program under a system library's name, with wine told to take a
// library found there before its own. The program never loads it: not by its own lookup
// (shfolder.dll, the special folders' library, comes from the system folder alone), nor through
// a system library's imports (wine's user32 imports version.dll; the program binds user32 and
// log4cxx only after its entry restricted the search). The engine beside the program is still
// created as the manifest says.
class PlantedBesideTheProgram : public LauncherEndToEnd,
                                public ::testing::WithParamInterface<const wchar_t*> {};

TEST_P(PlantedBesideTheProgram, IsNotLoaded) {
    const fs::path folder = folder_ / "planted";
    fs::create_directories(folder);
    const fs::path from = FromAnsi(ThisProgramFolder());
    for (const char* name : {"liblog4cxx.dll", "AppRunEngine.dll"})
        fs::copy_file(from / name, folder / name);
    fs::copy_file(from / "TaxLink.exe", folder / "Planted.exe");
    const std::wstring library = std::wstring(GetParam()) + L".dll";
    fs::copy_file(from / "planted" / library, folder / library);
    const NativeLibraryFirst nativeFirst(L"Planted.exe", GetParam());
    const fs::path mark = folder_ / "mark.txt";
    const ChildResult result =
        RunWide((folder / "Planted.exe").wstring(), L"Planted.exe --exit-code=3",
                WithRecord({{"TAXLINK_PLANTED_MARK", mark.string()}}), folder.wstring());
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, 3u);
    EXPECT_FALSE(fs::exists(mark)) << "loaded: " << ReadFile(mark);
    EXPECT_FALSE(ReadRecord().empty()) << "the engine was not created";
}

INSTANTIATE_TEST_SUITE_P(Libraries, PlantedBesideTheProgram,
                         ::testing::Values(L"shfolder", L"version"), [](const auto& p) {
                             const std::wstring name = p.param;
                             return std::string(name.begin(), name.end());
                         });

// Without log4cxx beside it the program ends as the loader ended it when log4cxx was bound at
// load: with STATUS_DLL_NOT_FOUND, before the engine.
TEST_F(LauncherEndToEnd, WithoutTheLog4cxxLibraryTheProgramEndsAsTheLoaderWould) {
    const fs::path copy = folder_ / kProgramName;
    fs::copy_file(FromAnsi(Program()), copy);
    fs::copy_file(FromAnsi(ThisProgramFolder()) / "AppRunEngine.dll", folder_ / "AppRunEngine.dll");
    const ChildResult result =
        RunWithCommandLine(copy.string(), "TaxLink.exe --exit-code=3", WithRecord());
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, 0xC0000135u);
    EXPECT_FALSE(fs::exists(recordPath_));
}

// The engine ends the main thread (ExitThread) instead of returning from Run: the process ends
// with that thread's code, as it would with no thread of the program's left.
TEST_F(LauncherEndToEnd, AnEngineEndingTheMainThreadEndsTheProcessWithItsCode) {
    const ChildResult result =
        RunWithCommandLine(Program(), "TaxLink.exe --exit-thread=0x00C0FFEE", WithRecord());
    ASSERT_TRUE(result.finished) << "the process lived on";
    EXPECT_EQ(result.exitCode, 0x00C0FFEEu);
}

TEST_F(LauncherEndToEnd, WithoutTheEngineLibraryTheProgramEndsWithMinusOne) {
    const std::string program = ProgramWithoutEngine();
    const ChildResult result = RunWithCommandLine(program, program, WithRecord());
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, 0xFFFFFFFF);
    EXPECT_FALSE(fs::exists(recordPath_));
}

#else

struct ArgumentsCase {
    const char* name;
    std::vector<std::string> arguments; // after the program
    std::string received;               // UTF-8, after the program
    Environment environment;
};

class CommandLineArrives : public LauncherEndToEnd,
                           public ::testing::WithParamInterface<ArgumentsCase> {};

// The arguments arrive as the one command line Windows would have kept for them. The program is
// named as a shell that found it on the search path writes it: the locale decodes that name
// too, and the checkout's own path may hold bytes that a Shift-JIS locale reads otherwise.
TEST_P(CommandLineArrives, AsOneWindowsCommandLine) {
    std::vector<std::string> arguments{kProgramName};
    arguments.insert(arguments.end(), GetParam().arguments.begin(), GetParam().arguments.end());
    const ChildResult result = RunProgram(Program(), arguments, WithRecord(GetParam().environment));
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, 0);
    const Record record = ReadRecord();
    EXPECT_EQ(record.at("commandLine"), kProgramName + GetParam().received);
    EXPECT_EQ(record.at("showCode"), "10");
    EXPECT_EQ(record.at("apartment"), "1");
}

const Environment kUtf8 = {{"LC_ALL", "C.UTF-8"}};
const Environment kShiftJis = {{"LC_ALL", "ja_JP.SJIS"}};

INSTANTIATE_TEST_SUITE_P(Cases, CommandLineArrives,
                         ::testing::Values(ArgumentsCase{"NoArguments", {}, "", kUtf8},
                                           ArgumentsCase{
                                               "SpacesAndQuotes",
                                               {"first", "second  arg", "say \"hi\""},
                                               " first \"second  arg\" \"say \\\"hi\\\"\"",
                                               kUtf8},
                                           ArgumentsCase{"DoubleByteUtf8",
                                                         {"\xE8\xA1\xA8\xE7\xA4\xBA"},
                                                         " \xE8\xA1\xA8\xE7\xA4\xBA",
                                                         kUtf8},
                                           ArgumentsCase{"DoubleByteCodePage932",
                                                         {"\x95\x5C\x8E\xA6", "a\\b"},
                                                         " \xE8\xA1\xA8\xE7\xA4\xBA a\\b",
                                                         kShiftJis}),
                         [](const auto& p) { return std::string(p.param.name); });

struct ExitCase {
    const char* name;
    const char* requested;
    std::int64_t status;
};

class ExitCodes : public LauncherEndToEnd, public ::testing::WithParamInterface<ExitCase> {};

// The kernel keeps the low 8 bits of the engine's result.
TEST_P(ExitCodes, CarryTheLow8BitsOfTheEnginesResult) {
    const ChildResult result = RunWithArguments(
        {Program(), std::string("--exit-code=") + GetParam().requested}, WithRecord());
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, GetParam().status);
}

INSTANTIATE_TEST_SUITE_P(Cases, ExitCodes,
                         ::testing::Values(ExitCase{"Zero", "0", 0}, ExitCase{"FortyTwo", "42", 42},
                                           ExitCase{"MinusOne", "-1", 255},
                                           ExitCase{"EFail", "0x80004005", 5},
                                           ExitCase{"Above255", "256", 0}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(LauncherEndToEnd,
       WithoutTheEngineLibraryTheNoticeGoesToStderrAndTheProgramEndsWithMinusOne) {
    const ChildResult result = RunWithArguments({ProgramWithoutEngine()}, WithRecord(kUtf8));
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, 255);
    EXPECT_FALSE(fs::exists(recordPath_));
    // The two lines of the notice, each behind an error mark.
    EXPECT_NE(result.errorOutput.find("AppRunオブジェクトの作成に失敗しました。\n"),
              std::string::npos)
        << result.errorOutput;
    EXPECT_NE(result.errorOutput.find("処理を継続することができません。\n"), std::string::npos)
        << result.errorOutput;
    EXPECT_EQ(std::count(result.errorOutput.begin(), result.errorOutput.end(), '\n'), 2);
}

TEST_F(LauncherEndToEnd, InACodePage932EnvironmentTheNoticeIsInCodePage932) {
    const ChildResult result = RunWithArguments({ProgramWithoutEngine()}, WithRecord(kShiftJis));
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, 255);
    EXPECT_NE(result.errorOutput.find("AppRun\x83\x49\x83\x75"), std::string::npos);
    EXPECT_NE(result.errorOutput.find("\n[!] \x8f\x88\x97\x9d"), std::string::npos)
        << result.errorOutput;
}

// The two lines of the notice, readable as UTF-8, and nothing else from the program.
void ExpectNoticeOnStderr(const ChildResult& result) {
    EXPECT_NE(result.errorOutput.find("AppRunオブジェクトの作成に失敗しました。\n"),
              std::string::npos)
        << result.errorOutput;
    EXPECT_NE(result.errorOutput.find("処理を継続することができません。\n"), std::string::npos)
        << result.errorOutput;
}

// A display that no X server answers (a stale ssh forwarding): the dialog cannot appear, so
// the notice goes to stderr.
TEST_F(LauncherEndToEnd, WithADisplayThatDoesNotAnswerTheNoticeStillReachesTheUser) {
    const ChildResult result = RunWithArguments(
        {ProgramWithoutEngine()}, WithRecord({{"LC_ALL", "C.UTF-8"}, {"DISPLAY", ":4711"}}));
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, 255);
    ExpectNoticeOnStderr(result);
}

struct LocaleCase {
    const char* name;
    Environment environment;
};

class UnusualLocales : public LauncherEndToEnd, public ::testing::WithParamInterface<LocaleCase> {};

// The C locale of services and `env -i`, and a code set iconv does not know: the notice is the
// readable UTF-8 text, not question marks or nothing.
TEST_P(UnusualLocales, GiveAReadableNotice) {
    const ChildResult result =
        RunWithArguments({ProgramWithoutEngine()}, WithRecord(GetParam().environment));
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, 255);
    ExpectNoticeOnStderr(result);
}

// ... and the engine still gets its command line.
TEST_P(UnusualLocales, StillRunTheEngine) {
    const ChildResult result = RunWithArguments({Program(), "--exit-code=7", "\xE8\xA1\xA8"},
                                                WithRecord(GetParam().environment));
    ASSERT_TRUE(result.finished) << result.errorOutput;
    EXPECT_EQ(result.exitCode, 7) << result.errorOutput;
    EXPECT_EQ(ReadRecord()["commandLine"],
              AsCommandLineProgram(Program()) + " --exit-code=7 \xE8\xA1\xA8");
}

INSTANTIATE_TEST_SUITE_P(Cases, UnusualLocales,
                         ::testing::Values(LocaleCase{"CLocale", {{"LC_ALL", "C"}}},
                                           LocaleCase{"PosixLocale", {{"LC_ALL", "POSIX"}}},
                                           LocaleCase{"UnknownCodeSet",
                                                      {{"LC_ALL", ""}, {"LANG", "ja_JP.bogus"}}}),
                         [](const auto& p) { return std::string(p.param.name); });

// A program name holding quotation marks (legal on Linux) cannot smuggle arguments in.
TEST_F(LauncherEndToEnd, AQuotedProgramNameAddsNoArguments) {
    const ChildResult result =
        RunProgram(Program(), {"C:\\x\" --exit-code=5 \"y", "--exit-code=3"}, WithRecord(kUtf8));
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, 3);
    EXPECT_EQ(ReadRecord()["commandLine"], "\"C:\\x --exit-code=5 y\" --exit-code=3");
}

struct EngineFileCase {
    const char* name;
    void (*make)(const fs::path& library, const fs::path& engine);
};

class BrokenEngineFile : public LauncherEndToEnd,
                         public ::testing::WithParamInterface<EngineFileCase> {};

// What lies at the engine library's place decides only the notice: no crash, no hang.
TEST_P(BrokenEngineFile, GivesTheNoticeAndMinusOne) {
    const std::string program = ProgramWithoutEngine();
    GetParam().make(folder_ / "libAppRunEngine.so",
                    fs::path(ThisProgramFolder()) / "libAppRunEngine.so");
    const ChildResult result = RunWithArguments({program}, WithRecord(kUtf8));
    ASSERT_TRUE(result.finished) << "the start hung";
    EXPECT_EQ(result.exitCode, 255) << result.errorOutput;
    ExpectNoticeOnStderr(result);
    EXPECT_FALSE(fs::exists(recordPath_));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenEngineFile,
    ::testing::Values(EngineFileCase{"First4KiB",
                                     [](const fs::path& library, const fs::path& engine) {
                                         std::ifstream in(engine, std::ios::binary);
                                         std::string head(4096, '\0');
                                         in.read(head.data(), 4096);
                                         std::ofstream(library, std::ios::binary) << head;
                                     }},
                      EngineFileCase{"Fifo",
                                     [](const fs::path& library, const fs::path&) {
                                         ASSERT_EQ(mkfifo(library.c_str(), 0600), 0);
                                     }}),
    [](const auto& p) { return std::string(p.param.name); });

struct UserDirsCase {
    const char* name;
    void (*make)(const fs::path& file);
};

class HostileUserDirs : public LauncherEndToEnd,
                        public ::testing::WithParamInterface<UserDirsCase> {};

// The start goes on with the default documents folder and runs the engine.
TEST_P(HostileUserDirs, DoNotStopTheStart) {
    fs::create_directories(folder_ / ".config");
    GetParam().make(folder_ / ".config" / "user-dirs.dirs");
    const ChildResult result = RunWithArguments({Program(), "--exit-code=9"}, WithRecord(kUtf8));
    ASSERT_TRUE(result.finished) << "the start hung";
    EXPECT_EQ(result.exitCode, 9) << result.errorOutput;
    EXPECT_TRUE(fs::is_directory(folder_ / "Documents" / "Talvo" / "SystemLog"));
}

INSTANTIATE_TEST_SUITE_P(Cases, HostileUserDirs,
                         ::testing::Values(UserDirsCase{"Fifo",
                                                        [](const fs::path& file) {
                                                            ASSERT_EQ(mkfifo(file.c_str(), 0600),
                                                                      0);
                                                        }},
                                           UserDirsCase{"LinkToDevZero",
                                                        [](const fs::path& file) {
                                                            fs::create_symlink("/dev/zero", file);
                                                        }}),
                         [](const auto& p) { return std::string(p.param.name); });

// The libraries the program links against come from its own folder or the system's, never from
// the folder it is started in: a damaged library planted there under each of their names would
// stop the start inside the loader.
TEST_F(LauncherEndToEnd, LibrariesPlantedInTheWorkingFolderAreNotLoaded) {
    const fs::path planted = folder_ / "work";
    fs::create_directories(planted);
    for (const char* name : {"liblog4cxx.so.15", "libstdc++.so.6", "libexpat.so.1", "libc.so.6"})
        std::ofstream(planted / name) << "not a library";
    const std::string script =
        "cd '" + planted.string() + "' && exec '" + Program() + "' --exit-code=6";
    const ChildResult result = RunWithArguments({"/bin/sh", "-c", script}, WithRecord(kUtf8));
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, 6) << result.errorOutput;
}

// Without /proc the program's folder cannot be known: a library planted in the current folder
// must not be loaded. The program runs in a mount namespace of its own with /proc masked.
TEST_F(LauncherEndToEnd, WithProcMaskedALibraryInTheCurrentFolderIsNotLoaded) {
    const ChildResult probe = RunWithArguments({"/usr/bin/unshare", "-m", "/bin/true"}, {});
    if (!probe.finished || probe.exitCode != 0)
        GTEST_SKIP() << "no mount namespace for this test: " << probe.errorOutput;
    const std::string program = ProgramWithoutEngine();
    const fs::path planted = folder_ / "work";
    fs::create_directories(planted);
    fs::copy_file(fs::path(ThisProgramFolder()) / "libAppRunEngine.so",
                  planted / "libAppRunEngine.so");
    const std::string script =
        "mount -t tmpfs none /proc && cd '" + planted.string() + "' && exec '" + program + "'";
    const ChildResult result = RunWithArguments(
        {"/usr/bin/unshare", "-m", "--propagation", "private", "/bin/sh", "-c", script},
        WithRecord(kUtf8));
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, 255) << result.errorOutput;
    ExpectNoticeOnStderr(result);
    EXPECT_FALSE(fs::exists(recordPath_)) << "the planted library was loaded";
}

#endif

} // namespace
} // namespace taxlink::testing
