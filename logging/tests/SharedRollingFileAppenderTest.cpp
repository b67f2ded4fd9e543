// The shared rolling appender's course over a recording fake of the platform's shared log file:
// when it looks at the file, when it takes the lock and for how long it waits, when it joins a
// file another process began, and that it rolls and writes under the lock near the size limit.
// log4cxx writes and rolls the real file in a temporary folder; only the sharing is faked.
#include "logging/SharedRollingFileAppender.h"
#include "logging/LogBootstrap.h"
#include "logging/LogProperties.h"
#include "platform/Native.h"
#include "tests/support/ReadFile.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <log4cxx/logger.h>
#include <log4cxx/logmanager.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace taxlink {
namespace {

namespace fs = std::filesystem;
using Steps = std::vector<std::string>;

constexpr std::uint64_t kLimit = 5 * 1024 * 1024; // the generated configuration's MaxFileSize

// What the fake platform was asked, in order, and what it answers.
struct Course {
    Steps steps;
    bool grantLock = true;
    bool prepare = true;
    FileIdentity identity{1, 1};
    // The length the look reports (other processes' records); the real file's when unset.
    std::optional<std::uint64_t> length;
    fs::path path;
    // Every append fails, as on a full disk.
    bool failAppends = false;
    // After this many more looks the file at the path is another one (a roll elsewhere).
    int switchAfterLooks = -1;
};

// The real file's appends, failing while the course says so.
class CourseAppends final : public AppendingFile {
  public:
    CourseAppends(const Course& course, std::unique_ptr<AppendingFile> real)
        : course_(course), real_(std::move(real)) {}
    bool Append(const char* data, std::size_t size, std::string& reason) override {
        if (!course_.failAppends)
            return real_ && real_->Append(data, size, reason);
        reason = "No space left on device";
        return false;
    }

  private:
    const Course& course_;
    std::unique_ptr<AppendingFile> real_;
};

class RecordingLock final : public ProcessLock {
  public:
    explicit RecordingLock(Course& course) : course_(course) {}
    bool Acquire(std::chrono::milliseconds bound) override {
        course_.steps.push_back("lock " + std::to_string(bound.count()));
        return course_.grantLock;
    }
    void Release() override { course_.steps.push_back("unlock"); }

  private:
    Course& course_;
};

class RecordingFile final : public SharedFile {
  public:
    explicit RecordingFile(Course& course) : course_(course), lock_(course) {}
    ProcessLock& Lock() override { return lock_; }
    std::optional<FileState> Current() override {
        course_.steps.push_back("check");
        if (course_.switchAfterLooks >= 0 && course_.switchAfterLooks-- == 0)
            course_.identity = FileIdentity{course_.identity.volume, course_.identity.file + 1};
        std::error_code error;
        const std::uint64_t real = fs::file_size(course_.path, error);
        return FileState{course_.identity, course_.length.value_or(error ? 0 : real)};
    }
    bool Prepare() override {
        course_.steps.push_back("prepare");
        return course_.prepare;
    }
    void Opened() override { course_.steps.push_back("rolled"); }
    std::unique_ptr<AppendingFile> OpenForAppending() override {
        return std::make_unique<CourseAppends>(
            course_, native::SharedLogFile().Open(course_.path.wstring())->OpenForAppending());
    }

  private:
    Course& course_;
    RecordingLock lock_;
};

class RecordingSharedFiles final : public SharedLogFileApi {
  public:
    explicit RecordingSharedFiles(Course& course) : course_(course) {}
    std::unique_ptr<SharedFile> Open(const std::wstring& path) override {
        course_.steps.push_back(path == course_.path.wstring() ? "open" : "open elsewhere");
        return std::make_unique<RecordingFile>(course_);
    }
    std::string DefaultEncoded(const std::wstring& text) override {
        return native::SharedLogFile().DefaultEncoded(text);
    }

  private:
    Course& course_;
};

class SharedAppenderCourse : public ::testing::Test {
  protected:
    void SetUp() override { course_.path = folder_ / "Sample.1.0.0Log_20260101.txt"; }
    void TearDown() override {
        // The appenders close their files and the fake's registration ends with the test.
        log4cxx::LogManager::resetConfiguration();
        UseSharedRollingFileAppender(native::SharedLogFile());
    }

    // Configures as a start does, then forgets what the activation asked.
    Steps Configure() {
        const MbString logFile(course_.path.string().c_str());
        Log4cxxConfigurator(files_).ConfigureFromProperties(
            AsLog4cxxProperties(LogPropertiesFor(logFile), course_.path.u16string()));
        return std::exchange(course_.steps, {});
    }

    // Past the time for which a record trusts the last look at the file (at most 100 ms).
    static void AfterTheLastLook() { std::this_thread::sleep_for(std::chrono::milliseconds(150)); }

    Steps Record(const std::string& text) {
        LOG4CXX_INFO(log4cxx::Logger::getRootLogger(), text);
        return std::exchange(course_.steps, {});
    }

    testing::TempFolder temp_;
    fs::path folder_ = fs::path(temp_.Path());
    Course course_;
    RecordingSharedFiles files_{course_};
};

// An open rolls nothing: whoever holds the lock costs a start nothing there. It looks at the
// path before and after, to know which file it opened.
TEST_F(SharedAppenderCourse, TheActivationOpensTheFileWithoutTheLock) {
    EXPECT_EQ(Configure(), (Steps{"open", "prepare", "check", "check"}));
    EXPECT_TRUE(fs::exists(course_.path));
}

TEST_F(SharedAppenderCourse, ARecordFarBelowTheLimitLooksOnceAndTakesNoLock) {
    Configure();
    EXPECT_EQ(Record("first"), (Steps{"check"}));
    EXPECT_NE(testing::ReadFile(course_.path).find(" - first"), std::string::npos);
}

// Others' records have brought the file to the limit: this record checks again under the lock,
// counts their bytes, rolls the file to its backup, and is written to the fresh one.
TEST_F(SharedAppenderCourse, AtTheLimitTheRecordIsCheckedRolledAndWrittenUnderTheLock) {
    Configure();
    Record("before");
    course_.length = kLimit;
    AfterTheLastLook();
    EXPECT_EQ(Record("after"), (Steps{"check", "lock 1500", "check", "rolled", "check", "unlock"}));
    const std::string backup = testing::ReadFile(course_.path.string() + ".1");
    const std::string fresh = testing::ReadFile(course_.path);
    EXPECT_NE(backup.find(" - before"), std::string::npos) << backup;
    EXPECT_EQ(fresh.find(" - before"), std::string::npos) << fresh;
    EXPECT_NE(fresh.find(" - after"), std::string::npos) << fresh;
}

// Near the limit but not at it: the lock is taken for the check, and nothing rolls.
TEST_F(SharedAppenderCourse, NearTheLimitTheRecordIsWrittenUnderTheLockWithoutARoll) {
    Configure();
    course_.length = kLimit - 100;
    EXPECT_EQ(Record("near"), (Steps{"check", "lock 1500", "check", "check", "unlock"}));
    EXPECT_FALSE(fs::exists(course_.path.string() + ".1"));
    EXPECT_NE(testing::ReadFile(course_.path).find(" - near"), std::string::npos);
}

// Another process rolled the file away: the record joins the file now at the path.
TEST_F(SharedAppenderCourse, AFileBegunByAnotherProcessIsJoined) {
    Configure();
    course_.identity = FileIdentity{1, 2};
    EXPECT_EQ(Record("joined"),
              (Steps{"check", "lock 1500", "check", "prepare", "check", "unlock"}));
    EXPECT_NE(testing::ReadFile(course_.path).find(" - joined"), std::string::npos);
}

// A lock held elsewhere delays one record by the bound; after that the process only tries,
// until it has the lock again. Every record is written all the same.
TEST_F(SharedAppenderCourse, AHeldLockIsWaitedForOnceThenOnlyTried) {
    Configure();
    course_.length = kLimit - 3000; // within the margin, and four records do not reach the limit
    course_.grantLock = false;
    std::vector<std::string> locks;
    const auto lockStep = [](const Steps& steps) {
        for (const std::string& step : steps)
            if (step.rfind("lock ", 0) == 0)
                return step;
        return std::string("none");
    };
    locks.push_back(lockStep(Record("r1")));
    locks.push_back(lockStep(Record("r2")));
    course_.grantLock = true;
    locks.push_back(lockStep(Record("r3")));
    locks.push_back(lockStep(Record("r4")));
    EXPECT_EQ(locks, (Steps{"lock 1500", "lock 0", "lock 0", "lock 1500"}));
    const std::string log = testing::ReadFile(course_.path);
    for (const char* record : {" - r1", " - r2", " - r3", " - r4"})
        EXPECT_NE(log.find(record), std::string::npos) << record;
}

// A start that cannot have the lock never rolls: the record goes past the limit into the file it
// has, and the next record that has the lock rolls.
TEST_F(SharedAppenderCourse, AtTheLimitWithoutTheLockNothingRollsUntilTheLockIsHad) {
    Configure();
    Record("before");
    course_.length = kLimit;
    course_.grantLock = false;
    AfterTheLastLook();
    EXPECT_EQ(Record("past"), (Steps{"check", "lock 1500", "check", "check"}));
    EXPECT_FALSE(fs::exists(course_.path.string() + ".1"));
    const std::string log = testing::ReadFile(course_.path);
    EXPECT_NE(log.find(" - before"), std::string::npos) << log;
    EXPECT_NE(log.find(" - past"), std::string::npos) << log;

    course_.grantLock = true;
    AfterTheLastLook();
    EXPECT_EQ(Record("rolled"), (Steps{"check", "lock 0", "check", "rolled", "check", "unlock"}));
    const std::string backup = testing::ReadFile(course_.path.string() + ".1");
    EXPECT_NE(backup.find(" - past"), std::string::npos) << backup;
    EXPECT_NE(testing::ReadFile(course_.path).find(" - rolled"), std::string::npos);
}

// A file that takes no byte (a full disk): each record is dropped, log4cxx says so once, no
// log call throws, and every record is tried.
TEST_F(SharedAppenderCourse, AFailedWriteIsDroppedAndSaidOnceAndTheNextIsTried) {
    Configure();
    course_.failAppends = true;
    ::testing::internal::CaptureStderr();
    for (const char* text : {"one", "two", "three"})
        EXPECT_NO_THROW(Record(text)) << text;
    const std::string said = ::testing::internal::GetCapturedStderr();
    std::size_t lines = 0;
    for (std::size_t at = said.find("could not be written"); at != std::string::npos;
         at = said.find("could not be written", at + 1))
        ++lines;
    EXPECT_EQ(lines, 1u) << said;
    EXPECT_NE(said.find("No space left on device"), std::string::npos) << said;
    course_.failAppends = false;
    Record("four");
    EXPECT_NE(testing::ReadFile(course_.path).find(" - four"), std::string::npos);
}

// Another process rolled the file while this one opened it: which file it has is unknown, so
// its first record joins the file at the path under the lock (and, at the limit, does not roll
// the fresh file again).
TEST_F(SharedAppenderCourse, ARollDuringTheOpenMakesTheFirstRecordJoinUnderTheLock) {
    course_.switchAfterLooks = 1; // the look after the open sees another file than the one before
    Configure();
    EXPECT_EQ(Record("first"),
              (Steps{"check", "lock 1500", "check", "prepare", "check", "unlock"}));
    EXPECT_NE(testing::ReadFile(course_.path).find(" - first"), std::string::npos);
}

// What must not be opened (a pipe, a device, a folder) gets no file and its records no lock.
TEST_F(SharedAppenderCourse, APathThatMustNotBeOpenedGetsNoFileAndNoLock) {
    course_.prepare = false;
    EXPECT_EQ(Configure(), (Steps{"open", "prepare"}));
    EXPECT_EQ(Record("dropped"), Steps{});
    EXPECT_FALSE(fs::exists(course_.path));
}

} // namespace
} // namespace taxlink
