// A library planted beside a copy of the program under a system library's name (shfolder.dll,
// version.dll): it leaves a mark when it is loaded, in the file TAXLINK_PLANTED_MARK names, and
// answers every call with a failure. The program must never load it.
#include <windows.h>

namespace {

void LeaveMark(HMODULE self) {
    char mark[MAX_PATH];
    const DWORD length = GetEnvironmentVariableA("TAXLINK_PLANTED_MARK", mark, sizeof mark);
    if (length == 0 || length >= sizeof mark)
        return;
    const HANDLE file = CreateFileA(mark, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    char name[MAX_PATH];
    const DWORD named = GetModuleFileNameA(self, name, sizeof name);
    DWORD written = 0;
    WriteFile(file, name, named, &written, nullptr);
    WriteFile(file, "\n", 1, &written, nullptr);
    CloseHandle(file);
}

} // namespace

extern "C" {

BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, void*) {
    if (reason == DLL_PROCESS_ATTACH)
        LeaveMark(self);
    return TRUE;
}

HRESULT WINAPI SHGetFolderPathA(HWND, int, HANDLE, DWORD, LPSTR path) {
    if (path)
        path[0] = '\0';
    return E_FAIL;
}

HRESULT WINAPI SHGetFolderPathW(HWND, int, HANDLE, DWORD, LPWSTR path) {
    if (path)
        path[0] = L'\0';
    return E_FAIL;
}

DWORD WINAPI GetFileVersionInfoSizeA(LPCSTR, LPDWORD) {
    return 0;
}

DWORD WINAPI GetFileVersionInfoSizeW(LPCWSTR, LPDWORD) {
    return 0;
}

DWORD WINAPI GetFileVersionInfoSizeExW(DWORD, LPCWSTR, LPDWORD) {
    return 0;
}

BOOL WINAPI GetFileVersionInfoA(LPCSTR, DWORD, DWORD, LPVOID) {
    return FALSE;
}

BOOL WINAPI GetFileVersionInfoW(LPCWSTR, DWORD, DWORD, LPVOID) {
    return FALSE;
}

BOOL WINAPI GetFileVersionInfoExW(DWORD, LPCWSTR, DWORD, DWORD, LPVOID) {
    return FALSE;
}

BOOL WINAPI VerQueryValueA(LPCVOID, LPCSTR, LPVOID*, PUINT) {
    return FALSE;
}

BOOL WINAPI VerQueryValueW(LPCVOID, LPCWSTR, LPVOID*, PUINT) {
    return FALSE;
}

} // extern "C"
