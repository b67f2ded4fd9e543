// A special-folder library that knows no documents folder, placed beside a copy of the program
// to stand for a user or a system without one.
#include <windows.h>

extern "C" {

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

} // extern "C"
