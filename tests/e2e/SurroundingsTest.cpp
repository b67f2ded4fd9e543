// The built program started in broken surroundings: closed standard descriptors, a masked /proc,
// a display that accepts connections and never answers. Whatever it meets, the start ends, the
// engine runs where it is there and its exit code stands.
#include "ChildProcess.h"
#include "platform/Unix/Owners.h"
#include "tests/support/ReadFile.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <thread>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace taxlink::testing {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The notice's last line, in any of its code sets' UTF-8 form.
constexpr char kNoticeText[] = "処理を継続することができません。";

class Surroundings : public ::testing::Test {
  protected:
    std::string Program() const { return ThisProgramFolder() + "/TaxLink"; }
    std::string RecordPath() const { return (folder_ / "record.txt").string(); }
    fs::path Documents() const { return folder_ / "Documents"; }

    std::string ProgramWithoutEngine() const {
        const fs::path copy = folder_ / "alone" / "TaxLink";
        fs::create_directories(copy.parent_path());
        fs::copy_file(Program(), copy);
        return copy.string();
    }

    Environment Base(Environment extra = {}) const {
        Environment environment{{"HOME", folder_.string()},
                                {"XDG_CONFIG_HOME", (folder_ / ".config").string()},
                                {"LC_ALL", "C.UTF-8"},
                                {"APPRUN_ENGINE_RECORD", RecordPath()}};
        environment.insert(environment.end(), extra.begin(), extra.end());
        return environment;
    }

    // `script` run by sh with the program as $0.
    ChildResult Shell(const std::string& script, const std::string& program,
                      const Environment& extra = {}) const {
        return RunProgram("/bin/sh", {"sh", "-c", script, program}, Base(extra));
    }

    // Every file under the documents folder, read whole.
    std::string EverythingLogged() const {
        std::string all;
        std::error_code missing;
        for (auto it = fs::recursive_directory_iterator(Documents(), missing);
             it != fs::recursive_directory_iterator(); ++it)
            if (it->is_regular_file())
                all += ReadFile(it->path());
        return all;
    }

    TempFolder temp_;
    fs::path folder_ = fs::path(temp_.Path());
};

struct ClosedCase {
    const char* name;
    const char* redirections;
};

class ClosedDescriptors : public Surroundings, public ::testing::WithParamInterface<ClosedCase> {};

// Descriptors the start found closed are not taken by the log or its lock: the notice of a start
// without its engine never lands in them.
TEST_P(ClosedDescriptors, AreNotTakenByTheLog) {
    const ChildResult result =
        Shell(std::string("exec \"$0\" --exit-code=7 ") + GetParam().redirections,
              ProgramWithoutEngine());
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, 255);
    const std::string logged = EverythingLogged();
    EXPECT_EQ(logged.find(kNoticeText), std::string::npos) << logged;
}

// And the engine still runs with its exit code.
TEST_P(ClosedDescriptors, LeaveTheEngineItsExitCode) {
    const ChildResult result =
        Shell(std::string("exec \"$0\" --exit-code=7 ") + GetParam().redirections, Program());
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, 7) << result.errorOutput;
    EXPECT_TRUE(fs::exists(RecordPath()));
}

INSTANTIATE_TEST_SUITE_P(Cases, ClosedDescriptors,
                         ::testing::Values(ClosedCase{"Stderr", "2>&-"},
                                           ClosedCase{"Stdout", "1>&-"},
                                           ClosedCase{"All", "0<&- 1>&- 2>&-"}),
                         [](const auto& p) { return std::string(p.param.name); });

bool CanMaskProc() {
    const ChildResult probe = RunProgram("/usr/bin/unshare", {"unshare", "-m", "/bin/true"}, {});
    return probe.finished && probe.exitCode == 0;
}

struct StartCase {
    const char* name;
    bool relative; // started by a relative path from its own folder
    bool throughLink;
};

class WithoutProc : public Surroundings, public ::testing::WithParamInterface<StartCase> {};

// With /proc masked the program still knows its own folder, from the path it was started by:
// the engine beside it is created and its exit code stands.
TEST_P(WithoutProc, TheEngineBesideTheProgramRuns) {
    if (!CanMaskProc())
        GTEST_SKIP() << "no mount namespace for this test";
    std::string program = Program();
    std::string start = "exec \"$0\"";
    if (GetParam().throughLink) {
        const fs::path link = folder_ / "TaxLink";
        fs::create_symlink(program, link);
        program = link.string();
    }
    if (GetParam().relative)
        start = "cd \"$(dirname \"$0\")\" && exec ./TaxLink";
    const ChildResult result =
        RunProgram("/usr/bin/unshare",
                   {"unshare", "-m", "--propagation", "private", "sh", "-c",
                    "mount -t tmpfs none /proc && " + start + " --exit-code=9", program},
                   Base());
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, 9) << result.errorOutput;
    EXPECT_TRUE(fs::exists(RecordPath())) << "the engine was not created";
}

INSTANTIATE_TEST_SUITE_P(Cases, WithoutProc,
                         ::testing::Values(StartCase{"ByItsPath", false, false},
                                           StartCase{"Relative", true, false},
                                           StartCase{"ThroughALink", false, true}),
                         [](const auto& p) { return std::string(p.param.name); });

// A socket that accepts connections (the kernel's backlog does) and never answers.
class SilentServer {
  public:
    explicit SilentServer(const fs::path& path)
        : path_(path), fd_(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string text = path.string();
        if (!fd_ || text.size() >= sizeof address.sun_path)
            return;
        text.copy(address.sun_path, text.size());
        listening_ = bind(fd_.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                     listen(fd_.Get(), 64) == 0;
    }
    ~SilentServer() {
        if (listening_)
            unlink(path_.c_str());
    }
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;
    bool Listening() const { return listening_; }

  private:
    fs::path path_;
    posix::UniqueFd fd_;
    bool listening_ = false;
};

// Processes whose environment carries `mark`: what a start left behind.
int ProcessesMarked(const std::string& mark) {
    int count = 0;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator("/proc", ignored)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        if (ReadFile(entry.path() / "environ").find(mark) != std::string::npos)
            ++count;
    }
    return count;
}

struct DisplayCase {
    const char* name;
    bool x;
    bool wayland;
};

class SilentDisplay : public Surroundings, public ::testing::WithParamInterface<DisplayCase> {};

// A display that accepts and never answers counts as none: the notice reaches stderr within a
// few seconds, and no dialog program is left waiting on it.
TEST_P(SilentDisplay, CountsAsNoDisplay) {
    std::random_device random;
    Environment environment;
    std::optional<SilentServer> x;
    std::optional<SilentServer> wayland;
    if (GetParam().x) {
        // As the X servers keep it, should this test be the first to make it.
        if (fs::create_directories("/tmp/.X11-unix"))
            fs::permissions("/tmp/.X11-unix", fs::perms::all | fs::perms::sticky_bit);
        int number = 700 + static_cast<int>(random() % 9000);
        while (fs::exists("/tmp/.X11-unix/X" + std::to_string(number)))
            ++number;
        x.emplace("/tmp/.X11-unix/X" + std::to_string(number));
        ASSERT_TRUE(x->Listening());
        environment.emplace_back("DISPLAY", ":" + std::to_string(number));
    }
    if (GetParam().wayland) {
        const fs::path runtime = folder_ / "run";
        fs::create_directories(runtime);
        wayland.emplace(runtime / "wayland-7");
        ASSERT_TRUE(wayland->Listening());
        environment.emplace_back("XDG_RUNTIME_DIR", runtime.string());
        environment.emplace_back("WAYLAND_DISPLAY", "wayland-7");
    }
    const std::string mark = "TAXLINK_SILENT_DISPLAY_MARK=" + std::to_string(random());
    environment.emplace_back(mark.substr(0, mark.find('=')), mark.substr(mark.find('=') + 1));
    const Clock::time_point started = Clock::now();
    const ChildResult result = RunProgram(ProgramWithoutEngine(), {"TaxLink"}, Base(environment));
    const auto took = Clock::now() - started;
    ASSERT_TRUE(result.finished) << "the start hung";
    EXPECT_EQ(result.exitCode, 255);
    EXPECT_LT(took, std::chrono::seconds(8));
    EXPECT_NE(result.errorOutput.find(kNoticeText), std::string::npos) << result.errorOutput;
    EXPECT_EQ(ProcessesMarked(mark), 0) << "a dialog program was left behind";
}

INSTANTIATE_TEST_SUITE_P(Cases, SilentDisplay,
                         ::testing::Values(DisplayCase{"X", true, false},
                                           DisplayCase{"Wayland", false, true},
                                           DisplayCase{"Both", true, true}),
                         [](const auto& p) { return std::string(p.param.name); });

} // namespace
} // namespace taxlink::testing
