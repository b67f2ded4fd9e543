#include "logging/SharedRollingFileAppender.h"

#include "platform/Native.h"

#include <log4cxx/file.h>
#include <log4cxx/helpers/class.h>
#include <log4cxx/helpers/transcoder.h>
#include <log4cxx/rolling/rollingfileappender.h>

#include <memory>
#include <optional>

namespace taxlink {

namespace {

// log4cxx's class macros name its helpers unqualified, as its own code sees them.
namespace helpers = log4cxx::helpers;
using helpers::Pool;

// Each process counts only its own bytes and takes the file it opened for the current one, so
// starts that cross the size limit together each roll: one renames the file another is still
// writing, the next renames the first one's fresh file over the backup, and records and the
// full backup are gone. Here every size check, roll and write happens under one lock shared by
// all writers of the file, against the file that is at the path now and its real size.
class SharedRollingFileAppender final : public log4cxx::rolling::RollingFileAppender {
  public:
    class ClassSharedRollingFileAppender final : public log4cxx::helpers::Class {
      public:
        log4cxx::LogString getName() const override {
            return LOG4CXX_STR("org.apache.log4j.RollingFileAppender");
        }
        log4cxx::helpers::Object* newInstance() const override {
            return new SharedRollingFileAppender;
        }
    };

    DECLARE_LOG4CXX_OBJECT_WITH_CUSTOM_CLASS(SharedRollingFileAppender,
                                             ClassSharedRollingFileAppender)
    BEGIN_LOG4CXX_CAST_MAP()
    LOG4CXX_CAST_ENTRY(SharedRollingFileAppender)
    LOG4CXX_CAST_ENTRY_CHAIN(log4cxx::rolling::RollingFileAppender)
    END_LOG4CXX_CAST_MAP()

    void activateOptions(Pool& pool) override {
        std::wstring path;
        log4cxx::helpers::Transcoder::encode(getFile(), path);
        path_ = path;
        lock_ = native::SharedLogFile().LockFor(path_);
        const Held held(lock_.get());
        RollingFileAppender::activateOptions(pool);
        opened_ = native::SharedLogFile().IdentityOf(path_);
    }

  protected:
    void subAppend(const log4cxx::spi::LoggingEventPtr& event, Pool& pool) override {
        const Held held(lock_.get());
        SharedLogFileApi& platform = native::SharedLogFile();
        const std::optional<FileIdentity> current = platform.IdentityOf(path_);
        if (!current || current != opened_) {
            // Rolled away (or removed) by another process: join the file now at the path. The
            // activation opens it for appending and takes its length as the count.
            RollingFileAppender::activateOptions(pool);
        } else {
            // The count knows only this process's records; the others' count as well.
            const std::size_t length = log4cxx::File(getFile()).length(pool);
            if (length > getFileLength())
                incrementFileLength(length - getFileLength());
        }
        RollingFileAppender::subAppend(event, pool);
        opened_ = platform.IdentityOf(path_);
    }

  private:
    // Holds the lock for a scope, when there is one to hold.
    class Held {
      public:
        explicit Held(ProcessLock* lock) : lock_(lock && lock->Acquire() ? lock : nullptr) {}
        ~Held() {
            if (lock_)
                lock_->Release();
        }
        Held(const Held&) = delete;
        Held& operator=(const Held&) = delete;

      private:
        ProcessLock* lock_;
    };

    std::wstring path_;
    std::unique_ptr<ProcessLock> lock_;
    std::optional<FileIdentity> opened_;
};

const log4cxx::helpers::Class& SharedRollingFileAppender::getClass() const {
    return getStaticClass();
}

const log4cxx::helpers::Class& SharedRollingFileAppender::getStaticClass() {
    static const ClassSharedRollingFileAppender theClass;
    return theClass;
}

} // namespace

void UseSharedRollingFileAppender() {
    // log4cxx looks a class up by its full name before it tries the last part of it, so this
    // entry wins over its own "RollingFileAppender" for exactly the log4j name.
    log4cxx::helpers::Class::registerClass(SharedRollingFileAppender::getStaticClass());
}

} // namespace taxlink
