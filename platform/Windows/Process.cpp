#include "platform/Windows/Process.h"

#include <windows.h>

namespace taxlink::windows {

namespace {

class Win32Process final : public ProcessApi {
  public:
    const char* CommandLine() override { return GetCommandLineA(); }
    const char16_t* WideCommandLine() override {
        static_assert(sizeof(wchar_t) == sizeof(char16_t));
        return reinterpret_cast<const char16_t*>(GetCommandLineW());
    }
};

} // namespace

} // namespace taxlink::windows

namespace taxlink::native {
ProcessApi& Process() {
    static windows::Win32Process process;
    return process;
}

void RestrictLibrarySearch() {
    SetDllDirectoryW(L"");
    // Windows 8 and later, and 7 with its update; kernel32 is loaded in every process.
    using SetDefaultDirectories = BOOL(WINAPI*)(DWORD);
    const auto setDefault = reinterpret_cast<SetDefaultDirectories>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "SetDefaultDllDirectories")));
    constexpr DWORD kSystemFolderOnly = 0x00000800; // LOAD_LIBRARY_SEARCH_SYSTEM32
    if (setDefault)
        setDefault(kSystemFolderOnly);
}
} // namespace taxlink::native
