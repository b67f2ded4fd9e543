// Finds the launcher's message box from inside the same wine session, reports what it shows,
// and closes it, so that the notice can be checked under a virtual display.
//   NoticeProbe find SECONDS   prints caption, text and whether an icon is shown (UTF-8)
//   NoticeProbe close          presses OK
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Enumeration callbacks are CALLBACK (__stdcall on 32-bit), which a lambda cannot be.
BOOL CALLBACK TakeVisibleDialog(HWND window, LPARAM result) {
    wchar_t className[64] = {};
    GetClassNameW(window, className, 64);
    if (IsWindowVisible(window) && std::wstring(className) == L"#32770") {
        *reinterpret_cast<HWND*>(result) = window;
        return FALSE;
    }
    return TRUE;
}

BOOL CALLBACK NoteIconControl(HWND child, LPARAM result) {
    wchar_t className[64] = {};
    GetClassNameW(child, className, 64);
    const LONG_PTR style = GetWindowLongPtrW(child, GWL_STYLE);
    if (_wcsicmp(className, L"Static") == 0 && (style & SS_TYPEMASK) == SS_ICON &&
        SendMessageW(child, STM_GETICON, 0, 0) != 0)
        *reinterpret_cast<bool*>(result) = true;
    return TRUE;
}

HWND FindNoticeBox() {
    HWND found = nullptr;
    EnumWindows(TakeVisibleDialog, reinterpret_cast<LPARAM>(&found));
    return found;
}

std::string Utf8(const wchar_t* text) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string out(n > 0 ? n - 1 : 0, '\0');
    if (n > 1)
        WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), n, nullptr, nullptr);
    return out;
}

std::string WindowText(HWND window) {
    wchar_t text[512] = {};
    if (window)
        GetWindowTextW(window, text, 512);
    return Utf8(text);
}

} // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    const int seconds = argc > 2 ? std::atoi(argv[2]) : 30;
    HWND box = nullptr;
    for (int waited = 0; !box && waited < seconds * 10; ++waited) {
        box = FindNoticeBox();
        if (!box)
            Sleep(100);
    }
    if (!box) {
        std::printf("found=0\n");
        return 1;
    }
    if (command == "close") {
        SendMessageW(box, WM_COMMAND, IDOK, 0);
        return 0;
    }
    // The message box keeps its text in static control 0xFFFF; its icon is a static control
    // of the icon type, whose id differs between implementations.
    bool hasIcon = false;
    EnumChildWindows(box, NoteIconControl, reinterpret_cast<LPARAM>(&hasIcon));
    std::printf("found=1\ncaption=%s\nicon=%d\ntext=%s\n", WindowText(box).c_str(), hasIcon ? 1 : 0,
                WindowText(GetDlgItem(box, 0xFFFF)).c_str());
    return 0;
}
