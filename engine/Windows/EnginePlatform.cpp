/*
 * Gives the sample engine its Win32 and COM side: Run checks the thread's apartment, writes its
 * record, and on request creates the second sample class or ends the process or thread.
 */
#include "engine/AppRunEngine.h"

#include "base/UniqueResource.h"
#include "engine/SampleComponent.h"

#include <cstdio>
#include <cstdlib>
#include <objbase.h>
#include <windows.h>

namespace taxlink::engine {

bool ThreadHasApartment() {
    APTTYPE type;
    APTTYPEQUALIFIER qualifier;
    // Fails on a thread without COM, so success alone answers; both out-parameters go unread.
    return SUCCEEDED(CoGetApartmentType(&type, &qualifier));
}

std::int32_t CreateSampleComponent() {
    IUnknown* component = nullptr;
    const HRESULT hr =
        CoCreateInstance(reinterpret_cast<REFCLSID>(kClsidSampleComponent), nullptr,
                         CLSCTX_INPROC_SERVER, IID_IUnknown, reinterpret_cast<void**>(&component));
    // Still null after a failed creation, which leaves no reference to release.
    if (component)
        component->Release();
    return hr;
}

void WriteRecord(const std::string& record) {
    // Wide, so that a record path outside the ANSI code page still works.
    const wchar_t* path = _wgetenv(L"APPRUN_ENGINE_RECORD");
    if (!path || !*path)
        return;
    // Binary mode keeps each "\n" a single byte; an earlier record is overwritten.
    if (const UniqueStream file(_wfopen(path, L"wb")); file)
        std::fwrite(record.data(), 1, record.size(), file.Get());
}

void EndProcessNow(std::int32_t code) {
    ExitProcess(static_cast<UINT>(code));
}

void EndThreadNow(std::int32_t code) {
    // Destructors in the calling frames do not run.
    ExitThread(static_cast<DWORD>(code));
}

} // namespace taxlink::engine
