// An engine built from the TaxLink kit: it logs through the program's log4cxx, writes today's
// date in era form ("R081218" for 2026-12-18) and counts the entries of its documents folder,
// and returns 0 (1 when there is no documents folder).
#include "calendar/Date.h"
#include "calendar/DateDigits.h"
#include "calendar/EraDate.h"
#include "contract/AppRunContract.h"
#include "filesystem/FileFind.h"
#include "filesystem/Folders.h"
#include "platform/NativeFileSystem.h"

#include <log4cxx/logger.h>

#include <atomic>
#include <cstdint>
#include <new>
#include <string>

using namespace taxlink;

namespace {

constexpr HResult kClassNotAvailable = MakeHResult(0x80040111);

// Today as the era letter, two digits of the era year, the month and the day.
std::string TodayInEraForm() {
    IDate today(0);
    today.SetToday();
    MbString digits;
    DateToDigits(today, kDigitsEra | kDigitsYear | kDigitsMonth | kDigitsDay, digits);
    return digits.Str();
}

// The entries of `folder` other than "." and "..".
int CountEntries(const char* folder, FileSystemApi& fileSystem) {
    MbString pattern(folder);
    pattern.Append(kNativePathStyle == PathStyle::Windows ? "\\*" : "/*");
    IFileFind finder(fileSystem);
    int count = 0;
    if (finder.StartSearch(pattern.CStr())) {
        bool more = true;
        while (more) {
            more = finder.Advance();
            count += finder.IsDotEntry() ? 0 : 1;
        }
    }
    return count;
}

class EraRun final : public IAppRun {
  public:
    HResult TAXLINK_COMCALL QueryInterface(const Guid& iid, void** object) override {
        if (!object)
            return kEPointer;
        if (iid != kIidIUnknown && iid != kIidIAppRun) {
            *object = nullptr;
            return kENoInterface;
        }
        *object = static_cast<IAppRun*>(this);
        AddRef();
        return kSOk;
    }
    std::uint32_t TAXLINK_COMCALL AddRef() override { return ++references_; }
    std::uint32_t TAXLINK_COMCALL Release() override {
        const std::uint32_t left = --references_;
        if (left == 0)
            delete this;
        return left;
    }

    std::int32_t TAXLINK_COMCALL Run(Bstr, std::int32_t showCode) override {
        const log4cxx::LoggerPtr logger = log4cxx::Logger::getLogger("EraEngine");
        LOG4CXX_INFO(logger,
                     "EraEngine: today is " << TodayInEraForm() << ", show code " << showCode);
        char documents[kMaxNativePathBytes];
        FileSystemApi& fileSystem = native::FileSystem();
        if (!GetDocumentsFolder(documents, fileSystem)) {
            LOG4CXX_WARN(logger, "EraEngine: no documents folder");
            return 1;
        }
        LOG4CXX_INFO(logger, "EraEngine: the documents folder holds "
                                 << CountEntries(documents, fileSystem) << " entries");
        return 0;
    }

  private:
    ~EraRun() = default;
    std::atomic<std::uint32_t> references_{0};
};

// The class object: one new engine object per request, no aggregation.
class EraRunFactory final : public ComClassFactory {
  public:
    HResult TAXLINK_COMCALL QueryInterface(const Guid& iid, void** object) override {
        if (!object)
            return kEPointer;
        if (iid != kIidIUnknown && iid != kIidIClassFactory) {
            *object = nullptr;
            return kENoInterface;
        }
        *object = static_cast<ComClassFactory*>(this);
        return kSOk;
    }
    // It lives as long as the library.
    std::uint32_t TAXLINK_COMCALL AddRef() override { return 2; }
    std::uint32_t TAXLINK_COMCALL Release() override { return 1; }

    HResult TAXLINK_COMCALL CreateInstance(ComUnknown* outer, const Guid& iid,
                                           void** object) override {
        if (!object)
            return kEPointer;
        *object = nullptr;
        if (outer)
            return kClassENoAggregation;
        auto* created = new (std::nothrow) EraRun;
        if (!created)
            return kEOutOfMemory;
        created->AddRef();
        const HResult hr = created->QueryInterface(iid, object);
        created->Release();
        return hr;
    }
    HResult TAXLINK_COMCALL LockServer(std::int32_t) override { return kSOk; }
};

EraRunFactory factory;

} // namespace

extern "C" HResult TAXLINK_COMCALL DllGetClassObject(const Guid& clsid, const Guid& iid,
                                                     void** object) {
    if (!object)
        return kEPointer;
    *object = nullptr;
    if (clsid != kClsidAppRun)
        return kClassNotAvailable;
    return factory.QueryInterface(iid, object);
}
