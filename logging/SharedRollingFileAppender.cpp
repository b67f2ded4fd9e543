#include "logging/SharedRollingFileAppender.h"
#include "logging/AppenderClass.h"
#include "logging/RecordWriter.h"

#include <log4cxx/helpers/class.h>
#include <log4cxx/helpers/transcoder.h>
#include <log4cxx/rolling/fixedwindowrollingpolicy.h>
#include <log4cxx/rolling/rollingfileappender.h>
#include <log4cxx/rolling/sizebasedtriggeringpolicy.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>

namespace taxlink {

namespace {

// log4cxx's class macros name its helpers unqualified, as its own code sees them.
namespace helpers = log4cxx::helpers;
using helpers::Pool;
using log4cxx::LogString;
using log4cxx::WriterAppender;
using Clock = std::chrono::steady_clock;

// Below this distance from the size limit a record cannot start a roll: log4cxx rolls before a
// record only once its count (here at least the file's length when last looked at) has reached
// the limit. Records nearer than this take the lock and look at the file; a few kilobytes keep
// that to a few dozen records a roll, which matters where a look is dear (wine).
constexpr std::uint64_t kRollMargin = 4 * 1024;

// How long a record far below the limit trusts the last look at the path: at least this, and
// long enough that looking takes a twentieth of the time at most (a look costs a third of
// log4cxx's own record on Linux, several records' worth under wine); a clock reading costs next
// to nothing. A record in that time after another process rolled the file lands in the backup,
// where it is kept; one in that time after the file was removed from outside goes with it, as
// all would with log4cxx's own appender.
constexpr std::chrono::microseconds kLookInterval(200);
constexpr int kLookShare = 20;
// One slow look (a process descheduled in it) does not stretch the trust beyond this.
constexpr std::chrono::milliseconds kLongestLookInterval(100);

// The roll pattern names the file literally: a '%' in the file's name is no conversion.
LogString LiteralPattern(const LogString& text) {
    LogString escaped;
    for (const log4cxx::logchar c : text) {
        escaped += c;
        if (c == LOG4CXX_STR('%'))
            escaped += c;
    }
    return escaped;
}

// Each process counts only its own bytes and takes the file it opened for the current one, so
// starts that cross the size limit together each roll: one renames the file another is still
// writing, the next renames the first one's fresh file over the backup, and records and the
// full backup are gone. Here every size check, roll and write near the limit happens under one
// lock shared by all writers of the file, against the file that is at the path now and its real
// length. Far below the limit a record only makes sure that the file at the path is still the
// one it writes to (one look) and is then written as log4cxx writes it.
class SharedRollingFileAppender final : public log4cxx::rolling::RollingFileAppender {
  public:
    // Every name under which an override can ask for a size-rolled file appender.
    using ClassSharedRollingFileAppender = AppenderClass<SharedRollingFileAppender>;

    DECLARE_LOG4CXX_OBJECT_WITH_CUSTOM_CLASS(SharedRollingFileAppender,
                                             ClassSharedRollingFileAppender)
    BEGIN_LOG4CXX_CAST_MAP()
    LOG4CXX_CAST_ENTRY(SharedRollingFileAppender)
    LOG4CXX_CAST_ENTRY_CHAIN(log4cxx::rolling::RollingFileAppender)
    END_LOG4CXX_CAST_MAP()

    // Without `sharedFiles` (never so once registered) it is log4cxx's own appender.
    explicit SharedRollingFileAppender(SharedLogFileApi* sharedFiles = nullptr)
        : sharedFiles_(sharedFiles) {}

    void activateOptions(Pool& pool) override {
        std::wstring path;
        log4cxx::helpers::Transcoder::encode(getFile(), path);
        file_ = sharedFiles_ ? sharedFiles_->Open(path) : nullptr;
        NameTheBackupLiterally();
        // A pipe, a device or a folder at the path would block or fail the open: no file then.
        usable_ = !file_ || file_->Prepare();
        if (!usable_)
            return;
        // No lock: an open rolls nothing, and whoever holds the lock costs this start nothing
        // unless it must roll. Another process may roll the file meanwhile, though: unless the
        // same file was at the path before and after the open, which one this process has is
        // unknown, and its first record joins the file at the path under the lock.
        const std::optional<FileState> before = file_ ? file_->Prepared() : std::nullopt;
        RollingFileAppender::activateOptions(pool);
        const auto sizeRolled =
            log4cxx::cast<log4cxx::rolling::SizeBasedTriggeringPolicy>(getTriggeringPolicy());
        sizeLimit_ = sizeRolled ? std::optional<std::uint64_t>(getMaximumFileSize()) : std::nullopt;
        const std::optional<FileState> after =
            file_ && getWriter() ? file_->Current() : std::nullopt;
        Remember(before && after && before->identity == after->identity ? after : std::nullopt);
    }

  protected:
    bool checkEntryConditions() const override {
        // A path that must not be opened has no file: its records are dropped without a word
        // each.
        if (!usable_)
            return false;
        // A file that could not be opened, or went: the record tries to open it again.
        if (file_ && !opened_)
            return getLayout() != nullptr;
        return RollingFileAppender::checkEntryConditions();
    }

    void subAppend(const log4cxx::spi::LoggingEventPtr& event, Pool& pool) override {
        GuardedAppend(*this, [&] { Append(event, pool); });
    }

    log4cxx::helpers::WriterPtr createWriter(log4cxx::helpers::OutputStreamPtr& os) override {
        // log4cxx has just begun the file of a roll, before any record: it becomes the user's.
        if (file_ && mayRoll_)
            file_->Opened();
        return RecordWriter(*this, os, sharedFiles_, file_.get(),
                            [this](std::size_t bytes) { incrementFileLength(bytes); });
    }

  private:
    void Append(const log4cxx::spi::LoggingEventPtr& event, Pool& pool) {
        if (!file_) {
            RollingFileAppender::subAppend(event, pool);
            return;
        }
        const Clock::time_point now = Clock::now();
        if (opened_ && now - lastLook_ < lookInterval_ && FarBelowTheLimit(0)) {
            RollingFileAppender::subAppend(event, pool);
            return;
        }
        const std::optional<FileState> seen = file_->Current();
        lastLook_ = Clock::now();
        lookInterval_ = std::clamp<Clock::duration>((lastLook_ - now) * kLookShare, kLookInterval,
                                                    kLongestLookInterval);
        if (seen && opened_ && seen->identity == *opened_ && FarBelowTheLimit(seen->length)) {
            CountTheOthers(seen->length);
            RollingFileAppender::subAppend(event, pool);
            return;
        }
        const Held held(*this);
        const std::optional<FileState> current = file_->Current();
        if (!current || !opened_ || current->identity != *opened_ || !getWriter()) {
            // Rolled away (or removed) by another process, or not open: join the file now at
            // the path. The activation opens it for appending and takes its length as the count.
            opened_.reset();
            if (!file_->Prepare())
                return;
            RollingFileAppender::activateOptions(pool);
            if (!getWriter())
                return;
        } else {
            CountTheOthers(current->length);
        }
        if (held) {
            mayRoll_ =
                true; // only here: every other opening is of a file Prepare() made or checked
            RollingFileAppender::subAppend(event, pool);
            mayRoll_ = false;
        } else {
            // Without the lock nothing is renamed: the record goes past the limit, and the next
            // record or start that holds the lock rolls.
            WriterAppender::subAppend(event, pool);
        }
        Remember(file_->Current());
    }

  private:
    // Holds the lock for a scope, when it can be had within the bound (true then). Once a wait has
    // run out, the next ones only try, until one succeeds: whoever sits on the lock delays this
    // process once, not at every record.
    class Held {
      public:
        explicit Held(SharedRollingFileAppender& owner) {
            if (!owner.file_)
                return;
            ProcessLock& lock = owner.file_->Lock();
            const bool taken =
                lock.Acquire(owner.lockTimedOut_ ? std::chrono::milliseconds(0) : kLogLockBound);
            owner.lockTimedOut_ = !taken;
            if (taken)
                lock_ = &lock;
        }
        explicit operator bool() const { return lock_ != nullptr; }
        ~Held() {
            if (lock_)
                lock_->Release();
        }
        Held(const Held&) = delete;
        Held& operator=(const Held&) = delete;

      private:
        ProcessLock* lock_ = nullptr;
    };

    // log4cxx forms the backup's pattern from the file's name, where a '%' would be read as a
    // conversion (a program "T%iL" rolled into another folder).
    void NameTheBackupLiterally() {
        const LogString file = getFile();
        if (file.find(LOG4CXX_STR('%')) == LogString::npos)
            return;
        const auto fixed =
            log4cxx::cast<log4cxx::rolling::FixedWindowRollingPolicy>(getRollingPolicy());
        if (fixed && fixed->getFileNamePattern() == file + LOG4CXX_STR(".%i"))
            fixed->setFileNamePattern(LiteralPattern(file) + LOG4CXX_STR(".%i"));
    }

    bool FarBelowTheLimit(std::uint64_t length) const {
        if (!sizeLimit_)
            return false;
        const std::uint64_t limit = *sizeLimit_;
        const std::uint64_t counted = std::max<std::uint64_t>(length, getFileLength());
        return counted < limit && limit - counted > kRollMargin;
    }

    // The count knows only this process's records; the others' count as well.
    void CountTheOthers(std::uint64_t length) {
        if (length > getFileLength())
            incrementFileLength(static_cast<std::size_t>(length - getFileLength()));
    }

    void Remember(const std::optional<FileState>& state) {
        opened_ = state ? std::optional<FileIdentity>(state->identity) : std::nullopt;
    }

    SharedLogFileApi* sharedFiles_;
    std::unique_ptr<SharedFile> file_;
    bool usable_ = true;
    bool lockTimedOut_ = false;
    bool mayRoll_ = false;
    std::optional<std::uint64_t> sizeLimit_;
    std::optional<FileIdentity> opened_;
    Clock::time_point lastLook_;
    Clock::duration lookInterval_ = kLookInterval;
};

// The class under log4cxx's own name for the appender; the other names are registered beside it.
SharedRollingFileAppender::ClassSharedRollingFileAppender& TheClass() {
    static SharedRollingFileAppender::ClassSharedRollingFileAppender theClass(
        LOG4CXX_STR("org.apache.log4j.RollingFileAppender"));
    return theClass;
}

const log4cxx::helpers::Class& SharedRollingFileAppender::getClass() const {
    return getStaticClass();
}

const log4cxx::helpers::Class& SharedRollingFileAppender::getStaticClass() {
    return TheClass();
}

} // namespace

void UseSharedRollingFileAppender(SharedLogFileApi& sharedFiles) {
    // log4cxx's own entries first, so that it cannot put them back over these later; then every
    // name a configuration can give a size-rolled file appender leads here.
    log4cxx::rolling::RollingFileAppender::registerClass();
    static SharedRollingFileAppender::ClassSharedRollingFileAppender rolling(
        LOG4CXX_STR("org.apache.log4j.rolling.RollingFileAppender"));
    static SharedRollingFileAppender::ClassSharedRollingFileAppender bare(
        LOG4CXX_STR("RollingFileAppender"));
    RegisterServing<SharedRollingFileAppender>({&TheClass(), &rolling, &bare}, sharedFiles);
}

} // namespace taxlink
