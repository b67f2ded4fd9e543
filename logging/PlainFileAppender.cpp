#include "logging/PlainFileAppender.h"
#include "logging/AppenderClass.h"
#include "logging/RecordWriter.h"

#include <log4cxx/fileappender.h>
#include <log4cxx/helpers/class.h>
#include <log4cxx/helpers/transcoder.h>

#include <memory>

namespace taxlink {

namespace {

// log4cxx's class macros name its helpers unqualified, as its own code sees them.
namespace helpers = log4cxx::helpers;
using helpers::Pool;
using log4cxx::LogString;

// log4cxx's FileAppender, whose path is readied (and refused when it holds a pipe, a device or
// a folder) before log4cxx opens it, whose records go to the file whole in one write each, and
// whose failed records are dropped with one word from log4cxx.
class PlainFileAppender final : public log4cxx::FileAppender {
  public:
    using ClassPlainFileAppender = AppenderClass<PlainFileAppender>;

    DECLARE_LOG4CXX_OBJECT_WITH_CUSTOM_CLASS(PlainFileAppender, ClassPlainFileAppender)
    BEGIN_LOG4CXX_CAST_MAP()
    LOG4CXX_CAST_ENTRY(PlainFileAppender)
    LOG4CXX_CAST_ENTRY_CHAIN(log4cxx::FileAppender)
    END_LOG4CXX_CAST_MAP()

    explicit PlainFileAppender(SharedLogFileApi* sharedFiles = nullptr)
        : sharedFiles_(sharedFiles) {}

    void activateOptions(Pool& pool) override {
        std::wstring path;
        log4cxx::helpers::Transcoder::encode(getFile(), path);
        file_ = sharedFiles_ ? sharedFiles_->Open(path) : nullptr;
        // Nothing at the path is opened that would block the start (a pipe) or is no file.
        usable_ = !file_ || file_->Prepare();
        if (usable_)
            FileAppender::activateOptions(pool);
    }

  protected:
    bool checkEntryConditions() const override {
        return usable_ && FileAppender::checkEntryConditions();
    }

    void subAppend(const log4cxx::spi::LoggingEventPtr& event, Pool& pool) override {
        GuardedAppend(*this, [&] { FileAppender::subAppend(event, pool); });
    }

    log4cxx::helpers::WriterPtr createWriter(log4cxx::helpers::OutputStreamPtr& os) override {
        return RecordWriter(*this, os, sharedFiles_, file_.get());
    }

  private:
    SharedLogFileApi* sharedFiles_;
    std::unique_ptr<SharedFile> file_;
    bool usable_ = true;
};

PlainFileAppender::ClassPlainFileAppender& TheClass() {
    static PlainFileAppender::ClassPlainFileAppender theClass(
        LOG4CXX_STR("org.apache.log4j.FileAppender"));
    return theClass;
}

const log4cxx::helpers::Class& PlainFileAppender::getClass() const {
    return getStaticClass();
}

const log4cxx::helpers::Class& PlainFileAppender::getStaticClass() {
    return TheClass();
}

} // namespace

void UsePlainFileAppender(SharedLogFileApi& sharedFiles) {
    // log4cxx's own entry first, so that it cannot put it back over these later.
    log4cxx::FileAppender::registerClass();
    static PlainFileAppender::ClassPlainFileAppender bare(LOG4CXX_STR("FileAppender"));
    RegisterServing<PlainFileAppender>({&TheClass(), &bare}, sharedFiles);
}

} // namespace taxlink
