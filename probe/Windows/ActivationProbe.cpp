// Creates AppRun the way the program does, for a packager's check before shipping: the
// program's own manifest as the activation context, a single-threaded apartment, then
// CoCreateInstance. Says what happened in plain words, with the HRESULT and its meaning; when
// creation fails, also why each library given would not load.
//   taxlink_probe PROGRAM [LIBRARY...]
// Ends with 0 when AppRun was created, 1 when it was not.
#include "contract/AppRunContract.h"
#include "platform/Windows/Owners.h"
#include "platform/Windows/SystemText.h"
#include "probe/ProbeText.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

using taxlink::windows::ErrorMeaning;
using taxlink::windows::Utf8;

GUID AsGuid(const taxlink::Guid& guid) {
    GUID out;
    // This compares sizes only. The bytes are copied as they stand, so the fields of both types
    // must also keep the same order and widths.
    static_assert(sizeof out == sizeof guid, "the contract's GUID has the system's layout");
    std::memcpy(&out, &guid, sizeof out);
    return out;
}

// Why a library would not load, as the loader says it; nothing when it loads and exports
// DllGetClassObject.
void ExplainLibrary(const wchar_t* path) {
    const std::string name = Utf8(path);
    const taxlink::windows::UniqueLibrary owner(
        LoadLibraryExW(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
    const HMODULE module = owner.Get();
    if (!module) {
        const DWORD error = GetLastError();
        std::printf("%s does not load: error %lu (%s)\n", name.c_str(),
                    static_cast<unsigned long>(error), ErrorMeaning(error).c_str());
        return;
    }
    if (!GetProcAddress(module, "DllGetClassObject"))
        std::printf("%s loads but does not export DllGetClassObject\n", name.c_str());
}

class ActivationContext {
  public:
    explicit ActivationContext(const wchar_t* program) {
        ACTCTXW context{};
        context.cbSize = sizeof context;
        context.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
        context.lpSource = program;
        context.lpResourceName = MAKEINTRESOURCEW(1);
        handle_.Reset(CreateActCtxW(&context));
        if (!handle_)
            error_ = GetLastError();
        else if (!ActivateActCtx(handle_.Get(), &cookie_))
            error_ = GetLastError();
    }
    // Deactivated here; the context itself is released after, by its owner.
    ~ActivationContext() {
        if (cookie_)
            DeactivateActCtx(0, cookie_);
    }
    ActivationContext(const ActivationContext&) = delete;
    ActivationContext& operator=(const ActivationContext&) = delete;
    DWORD Error() const { return error_; }

  private:
    taxlink::windows::UniqueActCtx handle_;
    ULONG_PTR cookie_ = 0;
    DWORD error_ = 0;
};

// Joins the calling thread to a single-threaded apartment and leaves it on destruction.
class Apartment {
  public:
    Apartment() : result_(CoInitialize(nullptr)) {}
    ~Apartment() {
        // S_FALSE, for a thread that was already initialized, counts as success and needs its
        // CoUninitialize too. A failed CoInitialize must not be balanced.
        if (SUCCEEDED(result_))
            CoUninitialize();
    }
    Apartment(const Apartment&) = delete;
    Apartment& operator=(const Apartment&) = delete;
    HRESULT Result() const { return result_; }

  private:
    HRESULT result_;
};

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: taxlink_probe PROGRAM [LIBRARY...]\n");
        return 2;
    }
    const ActivationContext context(argv[1]);
    if (context.Error() != 0) {
        std::printf("the program's manifest cannot be activated: error %lu (%s); Windows would "
                    "not start the program (a private assembly it depends on missing?)\n",
                    static_cast<unsigned long>(context.Error()),
                    ErrorMeaning(context.Error()).c_str());
        return 1;
    }
    const Apartment apartment;
    if (FAILED(apartment.Result())) {
        std::printf("no COM apartment: 0x%08lX (%s)\n",
                    static_cast<unsigned long>(apartment.Result()),
                    ErrorMeaning(static_cast<DWORD>(apartment.Result())).c_str());
        return 1;
    }
    const GUID clsid = AsGuid(taxlink::kClsidAppRun);
    const GUID iid = AsGuid(taxlink::kIidIAppRun);
    void* engine = nullptr;
    const HRESULT result = CoCreateInstance(clsid, nullptr, CLSCTX_ALL, iid, &engine);
    if (SUCCEEDED(result) && engine) {
        static_cast<IUnknown*>(engine)->Release();
        std::printf("AppRun created (0x%08lX)\n", static_cast<unsigned long>(result));
        return 0;
    }
    const char* hint = taxlink::CreationHint(static_cast<taxlink::HResult>(result));
    std::printf("AppRun not created: 0x%08lX (%s)%s%s\n", static_cast<unsigned long>(result),
                ErrorMeaning(static_cast<DWORD>(result)).c_str(), hint ? ": " : "",
                hint ? hint : "");
    for (int i = 2; i < argc; ++i)
        ExplainLibrary(argv[i]);
    return 1;
}
