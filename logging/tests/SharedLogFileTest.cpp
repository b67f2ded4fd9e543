// The Linux shared log file on the real file system: its lock among processes (a forked child,
// a holder that never lets go, another user's file at the lock's name), what may stand at the
// log's path, and logging through a descriptor path whose folder is made anew.
#include "platform/SharedLogFile.h"
#include "logging/LogBootstrap.h"
#include "platform/Native.h"
#include "tests/support/ReadFile.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <log4cxx/logger.h>

#include <chrono>
#include <clocale>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

namespace taxlink {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

std::wstring Wide(const fs::path& path) {
    const std::string bytes = path.string();
    return std::wstring(bytes.begin(), bytes.end()); // the test's paths are ASCII
}

mode_t ModeOf(const fs::path& path) {
    struct stat status;
    return lstat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

// Runs `body` in a forked child and gives its exit code (-1 when it did not exit).
int InChild(const std::function<int()>& body) {
    const pid_t child = fork();
    if (child == 0)
        _exit(body());
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class SharedLogFileOnDisk : public ::testing::Test {
  protected:
    void SetUp() override { log_ = folder_ / "day.txt"; }

    std::unique_ptr<SharedFile> Open(const fs::path& path) const {
        return native::SharedLogFile().Open(Wide(path));
    }

    testing::TempFolder temp_;
    fs::path folder_ = fs::path(temp_.Path());
    fs::path log_;
};

// The lock is given up when released, also for a child forked while it was held, which shares
// the open description.
TEST_F(SharedLogFileOnDisk, AForkedChildDoesNotKeepTheLock) {
    const auto mine = Open(log_);
    ASSERT_TRUE(mine->Lock().Acquire(milliseconds(0)));
    const pid_t child = fork();
    if (child == 0) {
        std::this_thread::sleep_for(std::chrono::seconds(3));
        _exit(0);
    }
    mine->Lock().Release();
    const auto another = Open(log_);
    const bool taken = another->Lock().Acquire(milliseconds(0));
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    EXPECT_TRUE(taken) << "the child still holds the lock";
}

// A forked child that logs takes the lock for itself: while the parent holds it, the child
// waits like any other process instead of sharing the parent's hold.
TEST_F(SharedLogFileOnDisk, AForkedChildTakesALockOfItsOwn) {
    const auto mine = Open(log_);
    ASSERT_TRUE(mine->Lock().Acquire(milliseconds(0)));
    EXPECT_EQ(InChild([&] { return mine->Lock().Acquire(milliseconds(100)) ? 1 : 0; }), 0);
    mine->Lock().Release();
    EXPECT_EQ(InChild([&] { return mine->Lock().Acquire(milliseconds(100)) ? 1 : 0; }), 1);
}

// A holder that never lets go delays a waiter by the bound, no longer.
TEST_F(SharedLogFileOnDisk, AWaitEndsAtTheBound) {
    const auto holder = Open(log_);
    ASSERT_TRUE(holder->Lock().Acquire(milliseconds(0)));
    const auto waiter = Open(log_);
    const Clock::time_point started = Clock::now();
    EXPECT_FALSE(waiter->Lock().Acquire(milliseconds(300)));
    const auto took = Clock::now() - started;
    EXPECT_GE(took, milliseconds(300));
    EXPECT_LT(took, milliseconds(1000));
    holder->Lock().Release();
    EXPECT_TRUE(waiter->Lock().Acquire(milliseconds(300)));
}

// The lock file is the user's own, owner-only: never one planted at its name.
TEST_F(SharedLogFileOnDisk, TheLockFileIsOwnerOnlyAndNeverAPlantedOne) {
    fs::path lock = log_;
    lock += ".lock";
    ASSERT_TRUE(Open(log_)->Lock().Acquire(milliseconds(0)));
    EXPECT_EQ(ModeOf(lock), 0600u);
    fs::remove(lock);
    const fs::path elsewhere = folder_ / "elsewhere";
    std::ofstream(elsewhere) << "";
    fs::create_symlink(elsewhere, lock);
    EXPECT_FALSE(Open(log_)->Lock().Acquire(milliseconds(0)));
    if (geteuid() == 0) {
        fs::remove(lock);
        std::ofstream(lock) << "";
        ASSERT_EQ(chown(lock.c_str(), 61234, 61234), 0);
        EXPECT_FALSE(Open(log_)->Lock().Acquire(milliseconds(0)));
    }
}

struct PathCase {
    const char* name;
    std::function<void(const fs::path&)> make;
    bool usable;
};

class WhatIsAtThePath : public SharedLogFileOnDisk,
                        public ::testing::WithParamInterface<PathCase> {};

// Only a regular file of the user's, or nothing, may be handed to log4cxx to open.
TEST_P(WhatIsAtThePath, DecidesWhetherLog4cxxMayOpenIt) {
    GetParam().make(log_);
    EXPECT_EQ(Open(log_)->Prepare(), GetParam().usable);
}

const PathCase kPathCases[] = {
    {"Nothing", [](const fs::path&) {}, true},
    {"OwnFile", [](const fs::path& p) { std::ofstream(p) << "earlier\n"; }, true},
    {"Fifo", [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }, false},
    {"Folder", [](const fs::path& p) { fs::create_directory(p); }, false},
    {"LinkToAFile",
     [](const fs::path& p) {
         std::ofstream(p.string() + ".target") << "";
         fs::create_symlink(p.string() + ".target", p);
     },
     false},
    {"Device", [](const fs::path& p) { fs::create_symlink("/dev/null", p); }, false},
};

INSTANTIATE_TEST_SUITE_P(Cases, WhatIsAtThePath, ::testing::ValuesIn(kPathCases),
                         [](const auto& p) { return std::string(p.param.name); });

// What the path leads to is asked of what opens, not only of the name: a pipe someone reads
// (which an open for writing would join) and a device node are refused without waiting.
TEST_F(SharedLogFileOnDisk, APipeWithAReaderAndADeviceNodeAreSeenOnceOpen) {
    ASSERT_EQ(mkfifo(log_.c_str(), 0600), 0);
    const int reader = open(log_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    EXPECT_FALSE(Open(log_)->Prepare());
    close(reader);
    if (geteuid() != 0)
        return;
    const fs::path node = folder_ / "node.txt";
    ASSERT_EQ(mknod(node.c_str(), S_IFCHR | 0600, makedev(1, 3)), 0);
    EXPECT_FALSE(Open(node)->Prepare());
}

// A log whose name leaves no room for ".lock" still has a lock of its own, shared by every
// process that names the file, so that it rolls as any other.
TEST_F(SharedLogFileOnDisk, ALogNameTooLongForTheLockSuffixStillHasALock) {
    const fs::path longest = folder_ / (std::string(229, 'T') + ".1.0.0Log_20260101.txt");
    const auto holder = Open(longest);
    ASSERT_TRUE(holder->Lock().Acquire(milliseconds(0)));
    const auto other = Open(longest);
    EXPECT_FALSE(other->Lock().Acquire(milliseconds(0)));
    holder->Lock().Release();
    EXPECT_TRUE(other->Lock().Acquire(milliseconds(0)));
    other->Lock().Release();
    const auto another = Open(folder_ / (std::string(229, 'T') + ".1.0.0Log_20260102.txt"));
    EXPECT_TRUE(another->Lock().Acquire(milliseconds(0))) << "another file, another lock";
}

TEST_F(SharedLogFileOnDisk, AMissingFileIsMadeOwnerOnlyWithItsFolders) {
    const fs::path deep = folder_ / "a" / "b" / "day.txt";
    ASSERT_TRUE(Open(deep)->Prepare());
    EXPECT_EQ(ModeOf(deep), 0600u);
    EXPECT_EQ(ModeOf(folder_ / "a"), 0700u);
    EXPECT_EQ(ModeOf(folder_ / "a" / "b"), 0700u);
    EXPECT_EQ(fs::file_size(deep), 0u);
}

// The file Prepare() checked serves for appending only while it is still the one at the path:
// one exchanged or removed in between is not written, the file now at the path is. What Prepare()
// found is told as a look at the path would have told it then.
struct ExchangeCase {
    const char* name;
    std::function<void(const fs::path& log)> between; // after Prepare(), before appending
    const char* checked;                              // what the file checked holds at the end
    const char* atPath;                               // what the file at the path holds then
};

class CheckedFileForAppending : public SharedLogFileOnDisk,
                                public ::testing::WithParamInterface<ExchangeCase> {};

TEST_P(CheckedFileForAppending, IsTheFileAtThePath) {
    std::ofstream(log_, std::ios::binary) << "old";
    ASSERT_EQ(chmod(log_.c_str(), 0600), 0);
    const auto file = Open(log_);
    ASSERT_TRUE(file->Prepare());
    const std::optional<FileState> prepared = file->Prepared();
    const std::optional<FileState> looked = file->Current();
    ASSERT_TRUE(prepared && looked);
    EXPECT_EQ(prepared->identity, looked->identity);
    EXPECT_EQ(prepared->length, 3u);
    const fs::path kept = folder_ / "kept.txt";
    fs::create_hard_link(log_, kept); // the checked file, whatever becomes of its name
    GetParam().between(log_);
    const auto appending = file->OpenForAppending();
    ASSERT_TRUE(appending);
    std::string reason;
    ASSERT_TRUE(appending->Append("+new", 4, reason)) << reason;
    EXPECT_EQ(testing::ReadFile(kept), GetParam().checked);
    EXPECT_EQ(testing::ReadFile(log_), GetParam().atPath);
}

const ExchangeCase kExchangeCases[] = {
    {"LeftAlone", [](const fs::path&) {}, "old+new", "old+new"},
    {"Exchanged",
     [](const fs::path& log) {
         const fs::path fresh = log.parent_path() / "fresh.txt";
         { std::ofstream create(fresh); }
         ASSERT_EQ(chmod(fresh.c_str(), 0600), 0);
         fs::rename(fresh, log);
     },
     "old", "+new"},
    {"RemovedAndMadeAgain",
     [](const fs::path& log) {
         fs::remove(log);
         { std::ofstream create(log); }
         ASSERT_EQ(chmod(log.c_str(), 0600), 0);
     },
     "old", "+new"},
};

INSTANTIATE_TEST_SUITE_P(Cases, CheckedFileForAppending, ::testing::ValuesIn(kExchangeCases),
                         [](const auto& p) { return std::string(p.param.name); });

// A link put in the checked file's place is never appended through.
TEST_F(SharedLogFileOnDisk, ALinkPutInTheCheckedFilesPlaceIsNotAppendedThrough) {
    std::ofstream(log_, std::ios::binary) << "old";
    ASSERT_EQ(chmod(log_.c_str(), 0600), 0);
    const fs::path target = folder_ / "target.txt";
    std::ofstream(target, std::ios::binary) << "target";
    const auto file = Open(log_);
    ASSERT_TRUE(file->Prepare());
    fs::remove(log_);
    fs::create_symlink(target, log_);
    EXPECT_FALSE(file->OpenForAppending());
    EXPECT_EQ(testing::ReadFile(target), "target");
}

// A folder whose name the locale cannot decode is reached through a descriptor path; when the
// folder is removed and made again while the engine logs, the records go on into the new one,
// as they do for a plain path. (A record within a fraction of a millisecond of the removal may
// still go to the removed file, which the appender looks for only that often.)
TEST_F(SharedLogFileOnDisk, ADescriptorPathSurvivesARecreatedFolder) {
    const fs::path folder = folder_ / "\xE3\x83\x89\xE3\x82\xAD";
    fs::create_directories(folder);
    const fs::path file = folder / "day.txt";
    const int child = InChild([&] {
        std::setlocale(LC_ALL, "C");
        const std::u16string name = native::LogPlatform().Log4cxxName(file.c_str());
        if (name.rfind(u"/proc/self/fd/", 0) != 0)
            return 2;
        const MbString logFile(file.c_str());
        Log4cxxConfigurator(native::SharedLogFile())
            .ConfigureFromProperties(AsLog4cxxProperties(LogPropertiesFor(logFile), name));
        const log4cxx::LoggerPtr logger = log4cxx::Logger::getRootLogger();
        LOG4CXX_INFO(logger, "before");
        fs::remove_all(folder);
        fs::create_directory(folder);
        for (int i = 0; i < 6; ++i) {
            std::this_thread::sleep_for(milliseconds(2));
            LOG4CXX_INFO(logger, "after " << i);
        }
        return 0; // every record is out already; the child ends without tearing log4cxx down
    });
    ASSERT_EQ(child, 0);
    const std::string log = testing::ReadFile(file);
    for (int i = 0; i < 6; ++i)
        EXPECT_NE(log.find(" - after " + std::to_string(i) + "\n"), std::string::npos)
            << i << ": " << log;
}

} // namespace
} // namespace taxlink
