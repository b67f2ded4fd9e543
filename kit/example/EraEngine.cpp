// An engine built from the TaxLink kit: it logs through the program's log4cxx, writes today's
// date in era form ("R081218" for 2026-12-18) and counts the entries of its documents folder,
// and returns 0 (1 when there is no documents folder).
#include "calendar/Date.h"
#include "calendar/DateDigits.h"
#include "contract/AppRunContract.h"
#include "contract/InProcessServer.h"
#include "filesystem/FileFind.h"
#include "filesystem/Folders.h"
#include "platform/NativeFileSystem.h"

#include <log4cxx/logger.h>

#include <cstdint>
#include <string>

using namespace taxlink;

namespace {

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

// The engine's object; the class object below makes one for each request.
class EraRun final : public CountedObject<EraRun, IAppRun, kIidIAppRun> {
  public:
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
};

ClassFactory<EraRun> factory;

} // namespace

// The one export the program calls, as the contract declares it (taxlink_add_engine exports it
// under this plain name).
extern "C" HRESULT TAXLINK_COMCALL DllGetClassObject(REFCLSID clsid, REFIID iid, void** object) {
    return ServeClassObject(clsid, kClsidAppRun, factory, iid, object);
}
