// The built program started in hostile set-ups: an override that is not a readable text file,
// a command line at the platform's length limit, bytes the code page has no character for.
// Whatever it meets, the program finishes, the engine runs and its exit code stands.
#include "ChildProcess.h"
#include "tests/support/ReadFile.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include <sys/stat.h>
#include <unistd.h>

namespace taxlink::testing {
namespace {

namespace fs = std::filesystem;

class HostileStart : public ::testing::Test {
  protected:
    void SetUp() override { fs::create_directories(LogRoot()); }
    void TearDown() override {
        std::error_code ignored;
        fs::permissions(OverridePath(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }

    fs::path LogRoot() const { return folder_ / "Documents" / "Talvo" / "SystemLog"; }
    fs::path OverridePath() const { return LogRoot() / "TDefault.ini"; }
    std::string Program() const { return ThisProgramFolder() + "/TaxLink"; }
    std::string RecordPath() const { return (folder_ / "record.txt").string(); }

    // `argv0` names the program in its argv (its path when empty).
    ChildResult Start(const std::vector<std::string>& arguments, const char* locale,
                      const std::string& argv0 = {}) const {
        std::vector<std::string> argv{argv0.empty() ? Program() : argv0};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        return RunProgram(Program(), argv,
                          {{"HOME", folder_.string()},
                           {"XDG_CONFIG_HOME", (folder_ / ".config").string()},
                           {"LC_ALL", locale},
                           {"APPRUN_ENGINE_RECORD", RecordPath()}});
    }

    // The command line the engine received, as it wrote it (UTF-8).
    std::string ReceivedLine() const {
        std::istringstream record(ReadFile(RecordPath()));
        std::string line;
        while (std::getline(record, line))
            if (line.rfind("commandLine=", 0) == 0)
                return line.substr(sizeof "commandLine=" - 1);
        return {};
    }

    testing::TempFolder temp_;
    fs::path folder_ = fs::path(temp_.Path());
};

struct OverrideCase {
    const char* name;
    std::function<void(const fs::path&)> make;
    bool needsUnprivileged;
};

class HostileOverride : public HostileStart, public ::testing::WithParamInterface<OverrideCase> {};

// The override wins whatever it is: nothing is generated, log4cxx copes or is spared a file it
// would wait on forever, and the engine's exit code stands.
TEST_P(HostileOverride, NeitherHangsNorStopsTheEngine) {
    if (GetParam().needsUnprivileged && geteuid() == 0)
        GTEST_SKIP() << "file modes do not keep the superuser from reading";
    GetParam().make(OverridePath());
    const ChildResult result = Start({"--exit-code=7"}, "C.UTF-8");
    ASSERT_TRUE(result.finished) << "the start hung";
    EXPECT_EQ(result.exitCode, 7) << result.errorOutput;
    EXPECT_NE(ReadFile(RecordPath()).find("--exit-code=7"), std::string::npos);
    EXPECT_FALSE(fs::exists(LogRoot() / "TaxLink.ini"));
    EXPECT_FALSE(fs::exists(LogRoot() / "TaxLink"));
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string EveryByte() {
    std::string bytes;
    for (int i = 0; i < 256; ++i)
        bytes += static_cast<char>(i);
    return bytes;
}

const OverrideCase kOverrides[] = {
    {"Empty", [](const fs::path& p) { WriteBytes(p, ""); }, false},
    {"Malformed",
     [](const fs::path& p) {
         WriteBytes(p, "log4j.rootLogger = Nonsense, x\r\nlog4j.appender.x = no.such.Class\r\n"
                       "=\r\n\\\r\nlog4j.appender.x.File = ${undefined\r\n");
     },
     false},
    {"EveryByteValue", [](const fs::path& p) { WriteBytes(p, EveryByte()); }, false},
    {"Folder", [](const fs::path& p) { fs::create_directory(p); }, false},
    {"UnreadableByItsMode",
     [](const fs::path& p) {
         WriteBytes(p, "log4j.rootLogger = Info\r\n");
         fs::permissions(p, fs::perms::none);
     },
     true},
    // A file that no one can read, the superuser included: reading it fails with an I/O error.
    {"UnreadableForEveryone", [](const fs::path& p) { fs::create_symlink("/proc/self/mem", p); },
     false},
    {"Fifo", [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0644), 0); }, false},
    {"LinkToAnEndlessDevice", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }, false},
};

INSTANTIATE_TEST_SUITE_P(Cases, HostileOverride, ::testing::ValuesIn(kOverrides),
                         [](const auto& p) { return std::string(p.param.name); });

// Windows keeps at most 32,767 characters of command line; all of them reach the engine.
TEST_F(HostileStart, ACommandLineOf32767CharactersArrivesWhole) {
    constexpr std::size_t kLength = 32767;
    const std::string program = AsCommandLineProgram(Program());
    const std::string argument(kLength - program.size() - 1, 'x');
    const ChildResult result = Start({argument}, "C.UTF-8");
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, 0);
    const std::string received = ReceivedLine();
    EXPECT_EQ(received.size(), kLength);
    EXPECT_EQ(received, program + " " + argument);
}

// Bytes that code page 932 has no character for are replaced, as Windows converts without an
// error flag; the characters around them arrive unchanged and the engine runs. The program is
// named as the search path finds it, since the locale decodes its name as well.
TEST_F(HostileStart, BytesInvalidForTheCodePageAreReplacedAndTheEngineRuns) {
    const ChildResult result =
        Start({"a\x81", "\xA0\xFD\xFE\xFF", "\x85\x40", "\x95\x5C"}, "ja_JP.SJIS", "TaxLink");
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, 0);
    const std::string received = ReceivedLine();
    const std::string replacement = "\xEF\xBF\xBD";
    EXPECT_EQ(received.rfind("TaxLink a" + replacement + " ", 0), 0u) << received;
    // 表 survives, after the unassigned pair.
    EXPECT_NE(received.find(" \xE8\xA1\xA8"), std::string::npos) << received;
    for (char c : received)
        EXPECT_NE(static_cast<unsigned char>(c), 0xFFu);
}

} // namespace
} // namespace taxlink::testing
