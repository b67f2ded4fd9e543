/*
 * Gives access to the process's command line and controls how libraries are found and loaded at
 * start. The search is narrowed first; a library that belongs to the program is then loaded by its
 * full path, which the narrowed search does not affect. The loader and the failure report share no
 * variable, only the thread's last error, so a system call made between them can replace the
 * reason that gets printed.
 */
#include "platform/Windows/Process.h"

#include "platform/Windows/SystemText.h"

#include <windows.h>

#include <iterator>
#include <string>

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
    // Looked up by name, so the program still starts where kernel32 lacks the export; the pointer
    // is then null and the step is skipped.
    const auto setDefault = reinterpret_cast<SetDefaultDirectories>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "SetDefaultDllDirectories")));
    constexpr DWORD kSystemFolderOnly = 0x00000800; // LOAD_LIBRARY_SEARCH_SYSTEM32
    if (setDefault)
        setDefault(kSystemFolderOnly);
}

bool LoadBesideProgram(const wchar_t* name) {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0)
            return false;
        // A path cut short returns the full buffer size, so only a smaller length proves it whole;
        // otherwise the buffer doubles, 260 to 520 and on.
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    // Keeps the last backslash: C:\a\b.exe becomes C:\a\.
    path.erase(path.find_last_of(L'\\') + 1);
    path += name;
    constexpr DWORD kDependenciesFromSystemFolder = 0x00000800; // LOAD_LIBRARY_SEARCH_SYSTEM32
    if (LoadLibraryExW(path.c_str(), nullptr, kDependenciesFromSystemFolder))
        return true;
    // A system without the search flags refuses them; its search begins in the program's
    // folder either way.
    return GetLastError() == ERROR_INVALID_PARAMETER &&
           LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

void SayNotLoaded(const wchar_t* name) {
    // Read before any other call can overwrite it.
    const DWORD error = GetLastError();
    wchar_t reason[512] = L"";
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
                       0, reason, static_cast<DWORD>(std::size(reason)), nullptr);
    std::wstring line = std::wstring(name) +
                        L" could not be loaded from the program's folder (error " +
                        std::to_wstring(error) + L": " + std::wstring(reason, length);
    // System messages end in a line break, which would split the line before its closing bracket.
    while (!line.empty() && (line.back() == L'\n' || line.back() == L'\r' || line.back() == L' '))
        line.pop_back();
    line += L")\n";
    const HANDLE errors = GetStdHandle(STD_ERROR_HANDLE);
    if (errors == nullptr || errors == INVALID_HANDLE_VALUE)
        return;
    DWORD written = 0;
    DWORD mode = 0;
    // Succeeds only for a console, which takes UTF-16 directly; WriteConsoleW fails on redirected
    // output.
    if (GetConsoleMode(errors, &mode)) {
        WriteConsoleW(errors, line.c_str(), static_cast<DWORD>(line.size()), &written, nullptr);
        return;
    }
    // A pipe or a file (a Linux terminal under wine): UTF-8.
    const std::string text = windows::Utf8(line);
    if (!text.empty())
        WriteFile(errors, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}
} // namespace taxlink::native
