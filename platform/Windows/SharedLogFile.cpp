#include "platform/SharedLogFile.h"
#include "platform/Native.h"
#include "platform/Windows/Owners.h"

#include <windows.h>
#include <winternl.h>

#include <cstdio>
#include <cwctype>
#include <string>

namespace taxlink::windows {

namespace {

// A named mutex: no file of its own beside the log, and an owner that dies abandons it to the
// next waiter, which takes it over. Any process of the session can open the name, so the
// appender bounds every wait.
class MutexLock final : public ProcessLock {
  public:
    explicit MutexLock(UniqueHandle mutex) : mutex_(std::move(mutex)) {}
    ~MutexLock() override { Release(); }

    bool Acquire(std::chrono::milliseconds bound) override {
        if (held_)
            return true;
        const DWORD waited = WaitForSingleObject(mutex_.Get(), static_cast<DWORD>(bound.count()));
        held_ = waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED;
        return held_;
    }

    void Release() override {
        if (held_)
            ReleaseMutex(mutex_.Get());
        held_ = false;
    }

  private:
    UniqueHandle mutex_;
    bool held_ = false;
};

// One name per file whatever the spelling: paths compare without case and either separator.
std::wstring MutexName(const std::wstring& path) {
    std::uint64_t hash = 14695981039346656037ull;
    for (wchar_t c : path) {
        const wchar_t folded = c == L'/' ? L'\\' : static_cast<wchar_t>(std::towupper(c));
        hash = (hash ^ static_cast<std::uint16_t>(folded)) * 1099511628211ull;
    }
    wchar_t name[64];
    std::swprintf(name, 64, L"Local\\TaxLink.LogFile.%016llx",
                  static_cast<unsigned long long>(hash));
    return name;
}

// The system's text for `error`, in UTF-8.
std::string ErrorText(DWORD error) {
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string utf8 = "error " + std::to_string(error);
    if (length > 0 && text) {
        const int n = WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), nullptr, 0,
                                          nullptr, nullptr);
        std::string message(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
        WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), message.data(), n, nullptr,
                            nullptr);
        while (!message.empty() && (message.back() == '\n' || message.back() == '\r'))
            message.pop_back();
        utf8 += " (" + message + ")";
    }
    LocalFree(text);
    return utf8;
}

// Appends as log4cxx's own file stream does: under an exclusive lock of the whole file, to the
// end as it is then, in one write. (An append-only handle is not enough: wine finds the end and
// writes in two steps, and records of processes writing at once overwrite each other.) The lock
// is held for the one write; log4cxx's handles in other processes take the same one.
class WindowsAppendingFile final : public AppendingFile {
  public:
    explicit WindowsAppendingFile(UniqueHandle file) : file_(std::move(file)) {}
    bool Append(const char* data, std::size_t size, std::string& reason) override {
        if (size > MAXDWORD) {
            reason = "a record too long for one write";
            return false;
        }
        OVERLAPPED whole{};
        if (!LockFileEx(file_.Get(), LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole)) {
            reason = ErrorText(GetLastError());
            return false;
        }
        DWORD written = 0;
        const LARGE_INTEGER none{};
        const bool appended =
            SetFilePointerEx(file_.Get(), none, nullptr, FILE_END) &&
            WriteFile(file_.Get(), data, static_cast<DWORD>(size), &written, nullptr) &&
            written == size;
        const DWORD error = GetLastError();
        UnlockFileEx(file_.Get(), 0, MAXDWORD, MAXDWORD, &whole);
        if (!appended)
            reason = ErrorText(error);
        return appended;
    }

  private:
    UniqueHandle file_;
};

class WindowsSharedFile final : public SharedFile {
  public:
    WindowsSharedFile(std::wstring path, UniqueHandle mutex)
        : path_(std::move(path)), lock_(std::move(mutex)) {}

    ProcessLock& Lock() override { return lock_; }

    std::optional<FileState> Current() override {
        // No access asked and every sharing allowed: the look never stands in a writer's way.
        const UniqueHandle owner(
            CreateFileW(path_.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
        if (!owner)
            return std::nullopt;
        const HANDLE file = owner.Get();
        // The file's number and length are cheap to ask for. The volume's serial number costs as
        // much as many records' writes (under wine a request to the mount manager, another
        // process), and a log file's path keeps its volume, so every identity this file gives
        // would carry the same one: the volume part is left 0, which compares the same.
        std::optional<FileState> state;
        IO_STATUS_BLOCK status;
        LARGE_INTEGER number;
        StandardInformation standard;
        if (NT_SUCCESS(NtQueryInformationFile(file, &status, &number, sizeof number,
                                              kFileInternalInformation)) &&
            NT_SUCCESS(NtQueryInformationFile(file, &status, &standard, sizeof standard,
                                              kFileStandardInformation))) {
            state = FileState{{0, static_cast<std::uint64_t>(number.QuadPart)},
                              static_cast<std::uint64_t>(standard.endOfFile.QuadPart)};
        }
        return state;
    }

    bool Prepare() override {
        // A folder at the path cannot be appended to; a missing file log4cxx creates itself.
        const DWORD attributes = GetFileAttributesW(path_.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES)
            return true;
        if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0)
            return false;
        // A device's name (NUL, COM1, NUL.txt, \\.\COM1) passes for a plain file's above: once
        // open, the handle tells. No access is asked, so the open neither waits nor changes
        // anything; a path that will not open is left to log4cxx's own open.
        const UniqueHandle opened(
            CreateFileW(path_.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                        nullptr, OPEN_EXISTING, 0, nullptr));
        return !opened || GetFileType(opened.Get()) == FILE_TYPE_DISK;
    }

    void Opened() override {}

    std::unique_ptr<AppendingFile> OpenForAppending() override {
        // Every sharing allowed, as log4cxx's own handle has it: another process may roll the
        // file away meanwhile.
        UniqueHandle file(CreateFileW(path_.c_str(), GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file || GetFileType(file.Get()) != FILE_TYPE_DISK)
            return nullptr;
        return std::make_unique<WindowsAppendingFile>(std::move(file));
    }

  private:
    // FILE_INFORMATION_CLASS's FileInternalInformation (the file's number on its volume) and
    // FileStandardInformation, with the layout that class answers in.
    static constexpr auto kFileInternalInformation = static_cast<FILE_INFORMATION_CLASS>(6);
    static constexpr auto kFileStandardInformation = static_cast<FILE_INFORMATION_CLASS>(5);
    struct StandardInformation {
        LARGE_INTEGER allocationSize;
        LARGE_INTEGER endOfFile;
        ULONG numberOfLinks;
        BOOLEAN deletePending;
        BOOLEAN directory;
    };

    std::wstring path_;
    MutexLock lock_;
};

class WindowsSharedLogFile final : public SharedLogFileApi {
  public:
    std::unique_ptr<SharedFile> Open(const std::wstring& path) override {
        UniqueHandle mutex(CreateMutexW(nullptr, FALSE, MutexName(path).c_str()));
        if (!mutex)
            return nullptr;
        return std::make_unique<WindowsSharedFile>(path, std::move(mutex));
    }

    // The whole text at once: converted piece by piece, a character the code page lacks would
    // shift where the pieces are cut. No best fit: such a character becomes the default
    // character, never a look-alike.
    std::string DefaultEncoded(const std::wstring& text) override {
        if (text.empty())
            return {};
        const int length = static_cast<int>(text.size());
        const int needed = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(), length,
                                               nullptr, 0, nullptr, nullptr);
        std::string bytes(static_cast<std::size_t>(needed > 0 ? needed : 0), '\0');
        const int written = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(), length,
                                                bytes.data(), needed, nullptr, nullptr);
        bytes.resize(static_cast<std::size_t>(written > 0 ? written : 0));
        return bytes;
    }
};

} // namespace

} // namespace taxlink::windows

namespace taxlink::native {
SharedLogFileApi& SharedLogFile() {
    static windows::WindowsSharedLogFile platform;
    return platform;
}
} // namespace taxlink::native
