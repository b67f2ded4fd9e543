#include "platform/LogPlatform.h"

#include <clocale>
#include <string>
#include <windows.h>

namespace taxlink::windows {

namespace {

class Win32LogPlatform final : public LogPlatformApi {
  public:
    std::uint32_t ModuleFileName(char* buffer, std::uint32_t size) override {
        if (!buffer || size == 0)
            return 0;
        const DWORD n = GetModuleFileNameA(nullptr, buffer, size);
        if (n == 0 || n >= size) { // 0: failed; size: cut short
            buffer[0] = '\0';
            return 0;
        }
        return n;
    }

    void UseUserLocale() override { std::setlocale(LC_ALL, ""); }

    bool ReplaceFileContent(const char* path, std::string_view content) override {
        // Beside the target, so that the move stays within one file system. The name is this
        // process's own (no live process shares its number), so one a crashed start left behind
        // is simply overwritten.
        const std::string temporary =
            std::string(path) + "." + std::to_string(GetCurrentProcessId()) + ".tmp";
        HANDLE file = CreateFileA(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            return false;
        DWORD written = 0;
        const BOOL ok =
            WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
        CloseHandle(file);
        if (!ok || written != content.size()) {
            DeleteFileA(temporary.c_str());
            return false;
        }
        // A reader that holds the old file open without delete sharing blocks the move for a
        // moment; the file it reads is complete, so a few tries are enough.
        for (int attempt = 0; attempt < 20; ++attempt) {
            if (MoveFileExA(temporary.c_str(), path, MOVEFILE_REPLACE_EXISTING))
                return true;
            const DWORD error = GetLastError();
            if (error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION)
                break;
            Sleep(5);
        }
        DeleteFileA(temporary.c_str());
        return false;
    }
};

} // namespace

} // namespace taxlink::windows

namespace taxlink::native {
LogPlatformApi& LogPlatform() {
    static windows::Win32LogPlatform platform;
    return platform;
}
} // namespace taxlink::native
