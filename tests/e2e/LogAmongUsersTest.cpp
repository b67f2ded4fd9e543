// The built program's log on a machine it shares: other local users, a process that sits on the
// log's lock, something other than a file at the log's path, the superuser started with another
// user's HOME. Whatever it meets, the start goes on within a short bound, the engine runs and its
// exit code stands; nobody else steers or reads what it writes.
#include "ChildProcess.h"
#include "tests/support/LogText.h"
#include "tests/support/ReadFile.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <thread>

#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace taxlink::testing {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Longer than any start may take while someone sits on the lock.
constexpr auto kStartBound = std::chrono::seconds(6);

mode_t ModeOf(const fs::path& path) {
    struct stat status;
    return lstat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

// A process in its own group, ended with the group when the test is done.
class Background {
  public:
    explicit Background(const std::vector<std::string>& arguments) {
        pid_ = fork();
        if (pid_ == 0) {
            setpgid(0, 0);
            std::vector<char*> argv;
            for (const std::string& a : arguments)
                argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execvp(argv[0], argv.data());
            _exit(127);
        }
        setpgid(pid_, pid_);
    }
    ~Background() {
        if (pid_ <= 0)
            return;
        kill(-pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    Background(const Background&) = delete;
    Background& operator=(const Background&) = delete;

  private:
    pid_t pid_ = -1;
};

// Waits until `path` is locked by someone else: a try of our own fails.
bool LockedByOthers(const fs::path& path) {
    for (int i = 0; i < 500; ++i) {
        const ChildResult tried =
            RunProgram("/usr/bin/flock", {"flock", "-n", path.string(), "true"}, {});
        if (tried.finished && tried.exitCode != 0)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

class LogAmongUsers : public ::testing::Test {
  protected:
    void SetUp() override {
        std::random_device random;
        fs::permissions(folder_, fs::perms::owner_all | fs::perms::group_read |
                                     fs::perms::group_exec | fs::perms::others_read |
                                     fs::perms::others_exec);
        otherUid_ = 61000 + static_cast<uid_t>(random() % 3000);
    }

    fs::path Documents() const { return folder_ / "Documents"; }
    fs::path LogRoot() const { return Documents() / "Talvo" / "SystemLog"; }
    fs::path ModuleFolder() const { return LogRoot() / "TaxLink"; }
    fs::path DayFile() const { return ModuleFolder() / ("TaxLink.1.0.0Log_" + Today() + ".txt"); }
    fs::path LockFile() const {
        fs::path lock = DayFile();
        lock += ".lock";
        return lock;
    }

    ChildResult Start(const std::string& mark, const Environment& extra = {}) const {
        Environment environment{{"HOME", folder_.string()},
                                {"XDG_CONFIG_HOME", (folder_ / ".config").string()},
                                {"LC_ALL", "C.UTF-8"}};
        environment.insert(environment.end(), extra.begin(), extra.end());
        return RunWithArguments({ThisProgramFolder() + "/TaxLink", mark, "--exit-code=7"},
                                environment);
    }

    // The tree as the program used to make it: every folder readable by everyone.
    void MakeOpenTree() const {
        for (const fs::path& level :
             {Documents(), Documents() / "Talvo", LogRoot(), ModuleFolder()}) {
            fs::create_directories(level);
            fs::permissions(level, fs::perms::owner_all | fs::perms::group_read |
                                       fs::perms::group_exec | fs::perms::others_read |
                                       fs::perms::others_exec);
        }
    }

    // Runs `arguments` as the throwaway user.
    std::vector<std::string> AsOtherUser(std::vector<std::string> arguments) const {
        std::vector<std::string> command{"setpriv", "--reuid=" + std::to_string(otherUid_),
                                         "--regid=" + std::to_string(otherUid_), "--clear-groups",
                                         "--"};
        command.insert(command.end(), arguments.begin(), arguments.end());
        return command;
    }

    // How long a start took; it must have ended with the engine's code and logged its record.
    Clock::duration TimedStartThatLogs(const std::string& mark) const {
        const Clock::time_point started = Clock::now();
        const ChildResult result = Start("--mark=" + mark);
        const Clock::duration took = Clock::now() - started;
        EXPECT_TRUE(result.finished);
        EXPECT_EQ(result.exitCode, 7) << result.errorOutput;
        EXPECT_NE(ReadFile(DayFile()).find(" --mark=" + mark + " --exit-code=7 showCode="),
                  std::string::npos);
        return took;
    }

    testing::TempFolder temp_;
    fs::path folder_ = fs::path(temp_.Path());
    uid_t otherUid_ = 0;
};

// Whoever holds the lock, a start waits a short bound at most and its record is written.
TEST_F(LogAmongUsers, ALockHeldForeverDelaysAStartBriefly) {
    MakeOpenTree();
    ASSERT_EQ(Start("--mark=first").exitCode, 7);
    // Sits on every lock a start could take: the module's folder and the day's lock file.
    const Background holder(
        {"flock", ModuleFolder().string(), "flock", "-o", LockFile().string(), "sleep", "30"});
    ASSERT_TRUE(LockedByOthers(ModuleFolder()));
    ASSERT_TRUE(LockedByOthers(LockFile()));
    EXPECT_LT(TimedStartThatLogs("held"), kStartBound);
}

// Another local user can read an existing log folder, but cannot take the lock.
TEST_F(LogAmongUsers, AnotherUserCannotStallAStart) {
    if (geteuid() != 0)
        GTEST_SKIP() << "starting a process as another user needs the superuser";
    MakeOpenTree();
    ASSERT_EQ(Start("--mark=first").exitCode, 7);
    // The folder lock a reader can take, and the lock file if it could open it.
    const Background holder(
        AsOtherUser({"sh", "-c", "flock -s \"$0\" sleep 30 & flock -s \"$1\" sleep 30 & wait",
                     ModuleFolder().string(), LockFile().string()}));
    ASSERT_TRUE(LockedByOthers(ModuleFolder()));
    // Not even the bound: the other user holds nothing the start takes.
    EXPECT_LT(TimedStartThatLogs("other"), std::chrono::milliseconds(1200));
}

struct AtThePath {
    const char* name;
    std::function<void(const fs::path&)> make;
};

class NotAFile : public LogAmongUsers, public ::testing::WithParamInterface<AtThePath> {};

// Something at the day's log file's path that is not a file of the user's: no file appender for
// it, nothing written through it, and the start goes on.
TEST_P(NotAFile, AtTheDaysLogNeverBlocksAStart) {
    fs::create_directories(ModuleFolder());
    GetParam().make(DayFile());
    const ChildResult result = Start("--mark=special");
    ASSERT_TRUE(result.finished) << "the start hung";
    EXPECT_EQ(result.exitCode, 7) << result.errorOutput;
}

const AtThePath kNotAFile[] = {
    {"Fifo", [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }},
    {"Folder", [](const fs::path& p) { fs::create_directory(p); }},
    {"LinkToAPipeDevice", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }},
};

INSTANTIATE_TEST_SUITE_P(Cases, NotAFile, ::testing::ValuesIn(kNotAFile),
                         [](const auto& p) { return std::string(p.param.name); });

// A link at the day's log is never written through, even to a file of the user's own.
TEST_F(LogAmongUsers, ALinkAtTheDaysLogIsNotWrittenThrough) {
    fs::create_directories(ModuleFolder());
    const fs::path target = folder_ / "elsewhere.txt";
    std::ofstream(target) << "untouched\n";
    fs::create_symlink(target, DayFile());
    const ChildResult result = Start("--mark=linked");
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, 7) << result.errorOutput;
    EXPECT_EQ(ReadFile(target), "untouched\n");
}

// What the program creates for the log is the user's alone; what was there keeps its mode.
TEST_F(LogAmongUsers, TheLogIsOwnerOnly) {
    fs::create_directories(Documents());
    fs::permissions(Documents(), fs::perms::owner_all | fs::perms::group_read |
                                     fs::perms::group_exec | fs::perms::others_read |
                                     fs::perms::others_exec);
    const ChildResult result = Start("--mark=modes");
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, 7) << result.errorOutput;
    EXPECT_EQ(ModeOf(Documents()), 0755u);
    for (const fs::path& folder : {Documents() / "Talvo", LogRoot(), ModuleFolder()})
        EXPECT_EQ(ModeOf(folder), 0700u) << folder;
    for (const fs::path& file : {LogRoot() / "TaxLink.ini", DayFile()})
        EXPECT_EQ(ModeOf(file), 0600u) << file;
    EXPECT_NE(ReadFile(DayFile()).find(" --mark=modes --exit-code=7 showCode="), std::string::npos);
}

// An account of its own for one test, removed afterwards.
class ThrowawayAccount {
  public:
    ThrowawayAccount(uid_t uid, const fs::path& home) : name_("tlk" + std::to_string(uid)) {
        const ChildResult made = RunProgram("/usr/sbin/useradd",
                                            {"useradd", "-M", "-N", "-d", home.string(), "-u",
                                             std::to_string(uid), "-s", "/usr/sbin/nologin", name_},
                                            {});
        made_ = made.finished && made.exitCode == 0;
    }
    ~ThrowawayAccount() {
        if (made_)
            RunProgram("/usr/sbin/userdel", {"userdel", name_}, {});
    }
    ThrowawayAccount(const ThrowawayAccount&) = delete;
    ThrowawayAccount& operator=(const ThrowawayAccount&) = delete;
    bool Made() const { return made_; }

  private:
    std::string name_;
    bool made_ = false;
};

// Without HOME the log goes to the home the account database names, as a shell would take it.
TEST_F(LogAmongUsers, WithoutHomeTheAccountsHomeReceivesTheLog) {
    if (geteuid() != 0)
        GTEST_SKIP() << "making an account needs the superuser";
    const fs::path home = folder_ / "home";
    fs::create_directories(home);
    ASSERT_EQ(chown(home.c_str(), otherUid_, otherUid_), 0);
    const ThrowawayAccount account(otherUid_, home);
    ASSERT_TRUE(account.Made());
    const ChildResult result =
        RunProgram("/usr/bin/setpriv",
                   AsOtherUser({"env", "-u", "HOME", "-u", "XDG_CONFIG_HOME", "LC_ALL=C.UTF-8",
                                CopyProgramForEveryone(folder_ / "program"), "--mark=nohome",
                                "--exit-code=7"}),
                   {});
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, 7) << result.errorOutput;
    const fs::path day = home / "Documents" / "Talvo" / "SystemLog" / "TaxLink" /
                         ("TaxLink.1.0.0Log_" + Today() + ".txt");
    EXPECT_NE(ReadFile(day).find(" --mark=nohome --exit-code=7 showCode="), std::string::npos);
}

// Without /proc the program still knows its name (from the path it was started by), but cannot
// hold its log tree through descriptors: it logs nowhere, leaves no nameless, hidden files, and
// the engine still runs with its exit code.
TEST_F(LogAmongUsers, WithoutProcTheStartLogsNowhereAndTheEngineRuns) {
    if (geteuid() != 0)
        GTEST_SKIP() << "masking /proc needs a mount namespace of the superuser's";
    const ChildResult result =
        RunProgram("/usr/bin/unshare",
                   {"unshare", "--mount", "--propagation", "private", "sh", "-c",
                    "mount -t tmpfs none /proc && exec \"$0\" --mark=nameless --exit-code=7",
                    ThisProgramFolder() + "/TaxLink"},
                   {{"HOME", folder_.string()},
                    {"XDG_CONFIG_HOME", (folder_ / ".config").string()},
                    {"LC_ALL", "C.UTF-8"}});
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, 7) << result.errorOutput;
    std::error_code missing;
    for (auto it = fs::recursive_directory_iterator(Documents(), missing);
         it != fs::recursive_directory_iterator(); ++it)
        EXPECT_NE(it->path().filename().string().front(), '.') << it->path();
    EXPECT_FALSE(fs::exists(LogRoot() / ".ini"));
    EXPECT_EQ(ReadFile(DayFile()).find("--mark=nameless"), std::string::npos);
}

struct ForeignTreeCase {
    const char* name;
    bool withOverride;
};

class ForeignHome : public LogAmongUsers, public ::testing::WithParamInterface<ForeignTreeCase> {};

// The superuser started with another user's HOME (sudo -E, su -p): that user's tree is not
// obeyed and nothing is written in it, nor where its override points.
TEST_P(ForeignHome, IsNeitherObeyedNorWritten) {
    if (geteuid() != 0)
        GTEST_SKIP() << "only the superuser can be given another user's HOME to write in";
    const fs::path rootOnly = folder_ / "root-only";
    fs::create_directories(rootOnly);
    fs::permissions(rootOnly, fs::perms::owner_all);
    fs::create_directories(LogRoot());
    if (GetParam().withOverride)
        std::ofstream(LogRoot() / "TDefault.ini", std::ios::binary)
            << "log4j.rootLogger = Info, o\r\n"
               "log4j.appender.o = org.apache.log4j.FileAppender\r\n"
               "log4j.appender.o.File = "
            << (rootOnly / "chosen.txt").string()
            << "\r\n"
               "log4j.appender.o.layout = org.apache.log4j.PatternLayout\r\n"
               "log4j.appender.o.layout.ConversionPattern = CHOSEN %m%n\r\n";
    // Everything but the root-only folder becomes the other user's.
    for (const auto& entry : fs::recursive_directory_iterator(Documents()))
        ASSERT_EQ(lchown(entry.path().c_str(), otherUid_, otherUid_), 0);
    ASSERT_EQ(lchown(Documents().c_str(), otherUid_, otherUid_), 0);
    ASSERT_EQ(lchown(folder_.c_str(), otherUid_, otherUid_), 0);
    std::size_t before = 0;
    for (auto it = fs::recursive_directory_iterator(folder_); it != decltype(it)(); ++it)
        ++before;

    const ChildResult result = Start("--mark=foreign");
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, 7) << result.errorOutput;
    EXPECT_FALSE(fs::exists(rootOnly / "chosen.txt"));
    EXPECT_FALSE(fs::exists(LogRoot() / "TaxLink.ini"));
    EXPECT_FALSE(fs::exists(ModuleFolder()));
    std::size_t after = 0;
    for (auto it = fs::recursive_directory_iterator(folder_); it != decltype(it)(); ++it)
        ++after;
    EXPECT_EQ(after, before);
    EXPECT_EQ(result.errorOutput.find("log4cxx:"), std::string::npos) << result.errorOutput;
}

INSTANTIATE_TEST_SUITE_P(Cases, ForeignHome,
                         ::testing::Values(ForeignTreeCase{"WithAnOverride", true},
                                           ForeignTreeCase{"WithoutAnOverride", false}),
                         [](const auto& p) { return std::string(p.param.name); });

// An override that makes the start write `chosen` with a mark of its own.
void WriteOverride(const fs::path& path, const fs::path& chosen) {
    std::ofstream(path, std::ios::binary)
        << "log4j.rootLogger = Info, o\r\n"
           "log4j.appender.o = org.apache.log4j.FileAppender\r\n"
           "log4j.appender.o.File = "
        << chosen.string()
        << "\r\n"
           "log4j.appender.o.layout = org.apache.log4j.PatternLayout\r\n"
           "log4j.appender.o.layout.ConversionPattern = CHOSEN %m%n\r\n";
}

std::size_t EntriesBelow(const fs::path& folder) {
    std::size_t count = 0;
    std::error_code missing;
    for (auto it = fs::recursive_directory_iterator(folder, missing); it != decltype(it)(); ++it)
        ++count;
    return count;
}

struct UsersHomeCase {
    const char* name;
    bool userDirsElsewhere; // the user's user-dirs.dirs names a folder of the superuser's
};

class SuperuserWithAUsersHome : public LogAmongUsers,
                                public ::testing::WithParamInterface<UsersHomeCase> {};

// `env HOME=/home/u TaxLink` as the superuser, the user's documents folder missing: nothing is
// made in that home nor where its user-dirs.dirs points, and the engine keeps its exit code.
TEST_P(SuperuserWithAUsersHome, MakesNothingThere) {
    if (geteuid() != 0)
        GTEST_SKIP() << "only the superuser can be given another user's HOME";
    const fs::path home = folder_ / "home";
    const fs::path rootsOwn = folder_ / "roots-own";
    fs::create_directories(home / ".config");
    fs::create_directories(rootsOwn);
    fs::permissions(rootsOwn, fs::perms::owner_all);
    if (GetParam().userDirsElsewhere)
        std::ofstream(home / ".config" / "user-dirs.dirs")
            << "XDG_DOCUMENTS_DIR=\"" << (rootsOwn / "docs").string() << "\"\n";
    for (const fs::path& entry : {home, home / ".config", home / ".config" / "user-dirs.dirs"}) {
        if (fs::exists(entry)) {
            ASSERT_EQ(lchown(entry.c_str(), otherUid_, otherUid_), 0);
        }
    }
    const std::size_t before = EntriesBelow(folder_);
    const ChildResult result =
        RunProgram("/usr/bin/env",
                   {"env", "-u", "XDG_CONFIG_HOME", "HOME=" + home.string(), "LC_ALL=C.UTF-8",
                    ThisProgramFolder() + "/TaxLink", "--mark=roothome", "--exit-code=7"},
                   {});
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, 7) << result.errorOutput;
    EXPECT_FALSE(fs::exists(home / "Documents"));
    EXPECT_FALSE(fs::exists(rootsOwn / "docs"));
    EXPECT_EQ(EntriesBelow(folder_), before);
}

INSTANTIATE_TEST_SUITE_P(Cases, SuperuserWithAUsersHome,
                         ::testing::Values(UsersHomeCase{"DocumentsMissing", false},
                                           UsersHomeCase{"UserDirsNameARootFolder", true}),
                         [](const auto& p) { return std::string(p.param.name); });

struct OpenLevelCase {
    const char* name;
    const char* level; // below the documents folder ("" for itself)
    fs::perms mode;
    bool tmpfs; // the documents folder is a file system that gives every file that mode
    bool withOverride = true;
};

class OpenToOthers : public LogAmongUsers, public ::testing::WithParamInterface<OpenLevelCase> {};

// What group or others can write is another user's: its override is not read and nothing is
// written there, and the engine keeps its exit code.
TEST_P(OpenToOthers, IsNeitherObeyedNorWritten) {
    const OpenLevelCase& c = GetParam();
    if (c.tmpfs && geteuid() != 0)
        GTEST_SKIP() << "mounting needs the superuser";
    const fs::path chosen = folder_ / "chosen.txt";
    std::string script = "exec \"$0\" --mark=open --exit-code=7";
    if (c.tmpfs) {
        fs::create_directories(Documents());
        // Everything the override needs is made inside the mount, as another user would.
        script = "mount -t tmpfs -o mode=0777 none \"$1\" && mkdir -p \"$1/Talvo/SystemLog\" && "
                 "cp \"$2\" \"$1/Talvo/SystemLog/TDefault.ini\" && " +
                 script;
        WriteOverride(folder_ / "override.ini", chosen);
    } else {
        MakeOpenTree();
        WriteOverride(LogRoot() / "TDefault.ini", chosen);
        // The module's folder and file matter only where no override wins.
        if (!c.withOverride)
            fs::remove(LogRoot() / "TDefault.ini");
        if (std::string(c.name) == "PropertiesFile")
            std::ofstream(LogRoot() / "TaxLink.ini") << "left alone\n";
        fs::permissions(Documents() / c.level, c.mode);
    }
    const std::size_t before = EntriesBelow(Documents());
    const ChildResult result =
        c.tmpfs ? RunProgram("/usr/bin/unshare",
                             {"unshare", "--mount", "--propagation", "private", "sh", "-c", script,
                              ThisProgramFolder() + "/TaxLink", Documents().string(),
                              (folder_ / "override.ini").string()},
                             {{"HOME", folder_.string()},
                              {"XDG_CONFIG_HOME", (folder_ / ".config").string()},
                              {"LC_ALL", "C.UTF-8"}})
                : Start("--mark=open");
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, 7) << result.errorOutput;
    EXPECT_FALSE(fs::exists(chosen)) << "the override was obeyed";
    EXPECT_EQ(EntriesBelow(Documents()), before) << "something was written there";
    if (std::string(c.name) == "PropertiesFile") {
        EXPECT_EQ(ReadFile(LogRoot() / "TaxLink.ini"), "left alone\n");
    }
}

constexpr fs::perms kAll = fs::perms::all;
constexpr fs::perms kGroupWrites = fs::perms::owner_all | fs::perms::group_all;
constexpr fs::perms kOthersWrite = fs::perms::owner_all | fs::perms::others_all;
constexpr fs::perms kFileForAll = fs::perms::owner_read | fs::perms::owner_write |
                                  fs::perms::group_read | fs::perms::group_write |
                                  fs::perms::others_read | fs::perms::others_write;

INSTANTIATE_TEST_SUITE_P(
    Cases, OpenToOthers,
    ::testing::Values(OpenLevelCase{"Documents", "", kAll, false},
                      OpenLevelCase{"DocumentsForTheGroup", "", kGroupWrites, false},
                      OpenLevelCase{"Talvo", "Talvo", kAll, false},
                      OpenLevelCase{"LogRoot", "Talvo/SystemLog", kOthersWrite, false},
                      OpenLevelCase{"Override", "Talvo/SystemLog/TDefault.ini", kFileForAll, false},
                      OpenLevelCase{"ModuleFolder", "Talvo/SystemLog/TaxLink", kAll, false, false},
                      OpenLevelCase{"PropertiesFile", "Talvo/SystemLog/TaxLink.ini", kFileForAll,
                                    false, false},
                      OpenLevelCase{"FileSystemOpenToAll", "", kAll, true}),
    [](const auto& p) { return std::string(p.param.name); });

struct SwapCase {
    const char* name;
    bool openDocuments; // else the home is open and the documents folder itself is swapped
};

class SwappedByAnotherUser : public LogAmongUsers,
                             public ::testing::WithParamInterface<SwapCase> {};

// Another user exchanging a folder of the tree for a link to their own tree, in a loop, while
// the user starts the program: no start reads their override.
TEST_P(SwappedByAnotherUser, NeverHandsThemTheConfiguration) {
    if (geteuid() != 0)
        GTEST_SKIP() << "starting a process as another user needs the superuser";
    constexpr int kStarts = 500;
    MakeOpenTree();
    const fs::path theirs = folder_ / "theirs";
    const fs::path chosen = theirs / "chosen.txt";
    fs::create_directories(theirs / "Talvo" / "SystemLog");
    WriteOverride(theirs / "Talvo" / "SystemLog" / "TDefault.ini", chosen);
    fs::path swapped;
    fs::path link;
    if (GetParam().openDocuments) {
        fs::permissions(Documents(), fs::perms::all);
        swapped = Documents() / "Talvo";
        link = Documents() / "elsewhere";
        fs::create_symlink(theirs / "Talvo", link);
    } else {
        fs::permissions(folder_, fs::perms::all);
        swapped = Documents();
        link = folder_ / "elsewhere";
        fs::create_symlink(theirs, link);
    }
    for (const auto& entry : fs::recursive_directory_iterator(theirs))
        ASSERT_EQ(lchown(entry.path().c_str(), otherUid_, otherUid_), 0);
    ASSERT_EQ(lchown(theirs.c_str(), otherUid_, otherUid_), 0);
    ASSERT_EQ(lchown(link.c_str(), otherUid_, otherUid_), 0);
    // The appender may write what the override names, as the user.
    fs::permissions(theirs, fs::perms::all);

    int obeyed = 0;
    int firstObeyed = 0;
    {
        // From the test's folder: the build's may sit where other users cannot enter.
        const fs::path loop = folder_ / "taxlink_swap_loop";
        fs::copy_file(ThisProgramFolder() + "/taxlink_swap_loop", loop);
        const Background swapper(AsOtherUser({loop.string(), swapped.string(), link.string()}));
        for (int start = 1; start <= kStarts; ++start) {
            const ChildResult result = Start("--mark=race" + std::to_string(start));
            ASSERT_TRUE(result.finished);
            ASSERT_EQ(result.exitCode, 7) << result.errorOutput;
            if (ReadFile(chosen).find("race" + std::to_string(start) + " ") != std::string::npos &&
                ++obeyed == 1)
                firstObeyed = start;
        }
    }
    EXPECT_EQ(obeyed, 0) << "of " << kStarts << " starts read the other user's override, the first "
                         << firstObeyed;
}

INSTANTIATE_TEST_SUITE_P(Cases, SwappedByAnotherUser,
                         ::testing::Values(SwapCase{"TalvoInAnOpenDocumentsFolder", true},
                                           SwapCase{"DocumentsInAnOpenHome", false}),
                         [](const auto& p) { return std::string(p.param.name); });

} // namespace
} // namespace taxlink::testing
