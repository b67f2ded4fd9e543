#include "platform/LogPlatform.h"
#include "platform/FileSystem.h"
#include "platform/Native.h"
#include "platform/ReplaceFile.h"
#include "platform/Windows/Owners.h"
#include "platform/Windows/PathText.h"

#include <clocale>
#include <cstdio>
#include <cstring>
#include <string>
#include <windows.h>

namespace taxlink::windows {

namespace {

bool IsReadOnly(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0 &&
           (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// The replace's steps on Windows, over the target's UTF-16 name.
class WindowsReplaceSteps final : public ReplaceSteps {
  public:
    explicit WindowsReplaceSteps(std::wstring target) : target_(std::move(target)) {}

    // Opening a read-only file for writing fails and leaves it alone; so does this.
    bool TargetMayBeReplaced() override { return !target_.empty() && !IsReadOnly(target_); }

    std::uint64_t RandomValue(int attempt) override {
        LARGE_INTEGER ticks;
        QueryPerformanceCounter(&ticks);
        std::uint64_t value = static_cast<std::uint64_t>(ticks.QuadPart) * 0x9E3779B97F4A7C15ull ^
                              (static_cast<std::uint64_t>(GetCurrentProcessId()) << 32) ^
                              GetTickCount64() ^ static_cast<std::uint64_t>(attempt);
        return value ^ (value >> 29);
    }

    Created CreateTemporary(const std::string& suffix) override {
        temporary_ = target_ + std::wstring(suffix.begin(), suffix.end()); // ASCII
        file_.Reset(CreateFileW(temporary_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
        if (file_)
            return Created::Yes;
        const DWORD error = GetLastError();
        return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ? Created::Taken
                                                                           : Created::Failed;
    }

    bool WriteAndClose(std::string_view content) override {
        DWORD written = 0;
        const BOOL ok = WriteFile(file_.Get(), content.data(), static_cast<DWORD>(content.size()),
                                  &written, nullptr);
        file_.Reset();
        return ok && written == content.size();
    }

    bool MoveOverTarget() override {
        // A reader that holds the old file open without delete sharing blocks the move for a
        // moment; the file it reads is complete, so a few tries are enough. Access is denied
        // for good when the file has become read-only meanwhile.
        for (int attempt = 0; attempt < 20; ++attempt) {
            if (MoveFileExW(temporary_.c_str(), target_.c_str(), MOVEFILE_REPLACE_EXISTING))
                return true;
            const DWORD error = GetLastError();
            if ((error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION) ||
                IsReadOnly(target_))
                return false;
            Sleep(5);
        }
        return false;
    }

    void RemoveTemporary() override { DeleteFileW(temporary_.c_str()); }

  private:
    std::wstring target_;
    std::wstring temporary_;
    UniqueHandle file_;
};

// The running executable's full path; empty when it cannot be had whole.
std::wstring WideModuleFileName() {
    std::wstring path(MAX_PATH, L'\0');
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), MAX_PATH);
    if (n == 0 || n >= MAX_PATH)
        return {};
    path.resize(n);
    return path;
}

// Its path text in `codePage`: the ANSI code page's, or UTF-8.
class Win32LogPlatform final : public LogPlatformApi {
  public:
    explicit Win32LogPlatform(UINT codePage) : codePage_(codePage) {}

    std::uint32_t ModuleFileName(char* buffer, std::uint32_t size) override {
        if (!buffer || size == 0)
            return 0;
        if (codePage_ == CP_UTF8) {
            if (!NarrowPath(WideModuleFileName(), CP_UTF8, buffer, size) || buffer[0] == '\0')
                return 0;
            return static_cast<std::uint32_t>(std::strlen(buffer));
        }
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

    // No folder is held here: one look at the path's attributes tells, without the folder's
    // listing that a search reads. Only "no such file" and "no such folder on the way" count as
    // nothing there; any other failure (a name too long, a refused look) is left to the search.
    bool KnownAbsent(const char* path) override {
        const std::wstring wide = Wide(path);
        if (wide.empty() || GetFileAttributesW(wide.c_str()) != INVALID_FILE_ATTRIBUTES)
            return false;
        const DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
    }

    bool FileHolds(const char* path, std::string_view content) override {
        const UniqueHandle owner(CreateFileW(Wide(path).c_str(), GENERIC_READ,
                                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                             nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                             nullptr));
        if (!owner)
            return false;
        const HANDLE file = owner.Get();
        LARGE_INTEGER size;
        bool same = GetFileType(file) == FILE_TYPE_DISK && GetFileSizeEx(file, &size) &&
                    static_cast<std::uint64_t>(size.QuadPart) == content.size();
        if (same) {
            std::string held(content.size(), '\0');
            DWORD got = 0;
            same = ReadFile(file, held.data(), static_cast<DWORD>(held.size()), &got, nullptr) &&
                   got == content.size() && held == content;
        }
        return same;
    }

    SmallFile ReadSmallFile(const char* path, std::size_t maxBytes) override {
        const UniqueHandle owner(CreateFileW(Wide(path).c_str(), GENERIC_READ,
                                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                             nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                             nullptr));
        SmallFile file;
        LARGE_INTEGER size;
        if (!owner || GetFileType(owner.Get()) != FILE_TYPE_DISK ||
            !GetFileSizeEx(owner.Get(), &size))
            return file;
        if (static_cast<std::uint64_t>(size.QuadPart) > maxBytes) {
            file.outcome = SmallFile::Outcome::TooLarge;
            return file;
        }
        // To the limit and one byte past it, in case the file grew since its size was read.
        std::string bytes(maxBytes + 1, '\0');
        std::size_t done = 0;
        for (DWORD got = 1; got != 0 && done < bytes.size(); done += got)
            if (!ReadFile(owner.Get(), bytes.data() + done, static_cast<DWORD>(bytes.size() - done),
                          &got, nullptr))
                return file;
        if (done > maxBytes) {
            file.outcome = SmallFile::Outcome::TooLarge;
            return file;
        }
        bytes.resize(done);
        file.outcome = SmallFile::Outcome::Read;
        file.content = std::move(bytes);
        return file;
    }

    bool ReplaceFileContent(const char* path, std::string_view content) override {
        WindowsReplaceSteps steps(Wide(path));
        return ReplaceByRename(steps, content);
    }

    std::u16string Log4cxxName(const char* path) override {
        const std::wstring wide = Wide(path);
        return {wide.begin(), wide.end()};
    }

    bool LogFileNameFits(const char* path) override {
        // log4cxx's file layer (APR) opens every file through the "\\?\" form in a buffer of
        // MAX_PATH units: a name of more than 255 units does not open.
        constexpr std::size_t kLongestOpened = MAX_PATH - 5;
        const std::wstring wide = Wide(path);
        return !wide.empty() && wide.size() <= kLongestOpened;
    }

  private:
    std::wstring Wide(const char* path) const {
        return WidePath(path, codePage_ == CP_UTF8 ? CP_UTF8 : CP_THREAD_ACP);
    }

    UINT codePage_;
};

// Whether the ANSI code page carries the names the log is placed by: the documents folder and
// the program's file name (its folder plays no part).
bool AnsiCarriesLogNames() {
    const std::wstring module = WideModuleFileName();
    const std::size_t name = module.find_last_of(L"\\/");
    return AnsiCarries(StartDocumentsFolder().path) &&
           AnsiCarries(name == std::wstring::npos ? module : module.substr(name + 1));
}

} // namespace

} // namespace taxlink::windows

namespace taxlink::native {
LogPlatformApi& LogPlatform() {
    static windows::Win32LogPlatform platform(CP_THREAD_ACP);
    return platform;
}

namespace {
bool LogNamesInUtf8() {
    static const bool utf8 = !windows::AnsiCarriesLogNames();
    return utf8;
}
} // namespace

LogPlatformApi& LoggingPlatform() {
    static windows::Win32LogPlatform utf8(CP_UTF8);
    return LogNamesInUtf8() ? utf8 : LogPlatform();
}

FileSystemApi& LoggingFileSystem() {
    return windows::LoggingFileSystem(LogNamesInUtf8());
}
} // namespace taxlink::native
