#include "platform/LogPlatform.h"
#include "platform/Native.h"

#include <clocale>
#include <cstdio>
#include <cstring>
#include <string>
#include <windows.h>

namespace taxlink::windows {

namespace {

bool IsReadOnly(const char* path) {
    const DWORD attributes = GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0 &&
           (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// A part for a temporary name that another process cannot guess ahead; exclusive creation is
// what keeps it safe, this only spares a second try.
std::string RandomPart(int attempt) {
    LARGE_INTEGER ticks;
    QueryPerformanceCounter(&ticks);
    std::uint64_t value = static_cast<std::uint64_t>(ticks.QuadPart) * 0x9E3779B97F4A7C15ull ^
                          (static_cast<std::uint64_t>(GetCurrentProcessId()) << 32) ^
                          GetTickCount64() ^ static_cast<std::uint64_t>(attempt);
    value ^= value >> 29;
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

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

    bool LocaleCarriesText() override {
        const char* name = std::setlocale(LC_CTYPE, nullptr);
        return name && std::strcmp(name, "C") != 0;
    }

    // The documents folder is the user's own; its tree is not shared with other users.
    bool BelongsToUser(const char*) override { return true; }

    bool FileHolds(const char* path, std::string_view content) override {
        HANDLE file =
            CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            return false;
        LARGE_INTEGER size;
        bool same = GetFileType(file) == FILE_TYPE_DISK && GetFileSizeEx(file, &size) &&
                    static_cast<std::uint64_t>(size.QuadPart) == content.size();
        if (same) {
            std::string held(content.size(), '\0');
            DWORD got = 0;
            same = ReadFile(file, held.data(), static_cast<DWORD>(held.size()), &got, nullptr) &&
                   got == content.size() && held == content;
        }
        CloseHandle(file);
        return same;
    }

    bool ReplaceFileContent(const char* path, std::string_view content) override {
        // Opening a read-only file for writing fails and leaves it alone; so does this.
        if (IsReadOnly(path))
            return false;
        // Beside the target, so that the move stays within one file system. A fresh name,
        // created only if nothing is there yet, so nothing planted at it is written through.
        std::string temporary;
        HANDLE file = INVALID_HANDLE_VALUE;
        for (int attempt = 0; attempt < 8 && file == INVALID_HANDLE_VALUE; ++attempt) {
            temporary = std::string(path) + "." + RandomPart(attempt) + ".tmp";
            file = CreateFileA(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
            if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS &&
                GetLastError() != ERROR_ALREADY_EXISTS)
                return false;
        }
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
        // moment; the file it reads is complete, so a few tries are enough. Access is denied
        // for good when the file has become read-only meanwhile.
        for (int attempt = 0; attempt < 20; ++attempt) {
            if (MoveFileExA(temporary.c_str(), path, MOVEFILE_REPLACE_EXISTING))
                return true;
            const DWORD error = GetLastError();
            if ((error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION) ||
                IsReadOnly(path))
                break;
            Sleep(5);
        }
        DeleteFileA(temporary.c_str());
        return false;
    }

    std::u16string Log4cxxName(const char* path) override {
        const int length = static_cast<int>(std::strlen(path));
        if (length == 0)
            return {};
        const int units = MultiByteToWideChar(CP_THREAD_ACP, 0, path, length, nullptr, 0);
        if (units <= 0)
            return {};
        std::wstring wide(static_cast<std::size_t>(units), L'\0');
        MultiByteToWideChar(CP_THREAD_ACP, 0, path, length, wide.data(), units);
        return {wide.begin(), wide.end()};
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
