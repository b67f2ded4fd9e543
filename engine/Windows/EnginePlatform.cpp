#include "engine/AppRunEngine.h"

#include <cstdio>
#include <cstdlib>
#include <objbase.h>
#include <windows.h>

namespace taxlink::engine {

bool ThreadHasApartment() {
    APTTYPE type;
    APTTYPEQUALIFIER qualifier;
    return SUCCEEDED(CoGetApartmentType(&type, &qualifier));
}

void WriteRecord(const std::string& record) {
    // Wide, so that a record path outside the ANSI code page still works.
    const wchar_t* path = _wgetenv(L"APPRUN_ENGINE_RECORD");
    if (!path || !*path)
        return;
    if (std::FILE* file = _wfopen(path, L"wb")) {
        std::fwrite(record.data(), 1, record.size(), file);
        std::fclose(file);
    }
}

} // namespace taxlink::engine
