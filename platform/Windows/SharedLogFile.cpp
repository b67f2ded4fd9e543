#include "platform/SharedLogFile.h"
#include "platform/Native.h"

#include <windows.h>
#include <winternl.h>

#include <cstdio>
#include <cwctype>
#include <map>
#include <mutex>

namespace taxlink::windows {

namespace {

// How long a writer waits for the lock. Its holders keep it for one size check, roll and write,
// far below this; a process that holds it longer (any process of the session can open the
// name) is not waited for: the record is written without the lock.
constexpr DWORD kLockBoundMs = 1500;
// After a wait ran out, the next ones only try until the lock is had again, so that a squatter
// costs a logging engine one bound, not one per record.
constexpr DWORD kContestedBoundMs = 0;

// A named mutex: no file of its own beside the log, and an owner that dies abandons it to the
// next waiter, which takes it over.
class MutexLock final : public ProcessLock {
  public:
    explicit MutexLock(HANDLE mutex) : mutex_(mutex) {}
    ~MutexLock() override {
        Release();
        CloseHandle(mutex_);
    }

    bool Acquire() override {
        if (held_)
            return true;
        const DWORD waited =
            WaitForSingleObject(mutex_, contested_ ? kContestedBoundMs : kLockBoundMs);
        held_ = waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED;
        contested_ = !held_;
        return held_;
    }

    void Release() override {
        if (held_)
            ReleaseMutex(mutex_);
        held_ = false;
    }

  private:
    HANDLE mutex_;
    bool held_ = false;
    bool contested_ = false;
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

class WindowsSharedLogFile final : public SharedLogFileApi {
  public:
    std::unique_ptr<ProcessLock> LockFor(const std::wstring& path) override {
        const HANDLE mutex = CreateMutexW(nullptr, FALSE, MutexName(path).c_str());
        if (!mutex)
            return nullptr;
        return std::make_unique<MutexLock>(mutex);
    }

    std::optional<FileIdentity> IdentityOf(const std::wstring& path) override {
        // No access asked and every sharing allowed: the look never stands in a writer's way.
        const HANDLE file =
            CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            return std::nullopt;
        std::optional<FileIdentity> identity;
        IO_STATUS_BLOCK status;
        LARGE_INTEGER index;
        if (NT_SUCCESS(NtQueryInformationFile(file, &status, &index, sizeof index,
                                              kFileInternalInformation))) {
            if (const std::optional<std::uint64_t> volume = VolumeOf(path, file))
                identity = FileIdentity{*volume, static_cast<std::uint64_t>(index.QuadPart)};
        }
        CloseHandle(file);
        return identity;
    }

  private:
    // The file's number alone is cheap to ask for; its volume's serial number costs as much as a
    // record's write many times over (under wine, half a millisecond), and a log file's path
    // keeps its volume: it is asked for once per path.
    std::optional<std::uint64_t> VolumeOf(const std::wstring& path, HANDLE file) {
        const std::lock_guard<std::mutex> lock(volumesGuard_);
        const auto known = volumes_.find(path);
        if (known != volumes_.end())
            return known->second;
        BY_HANDLE_FILE_INFORMATION information;
        if (!GetFileInformationByHandle(file, &information))
            return std::nullopt;
        return volumes_[path] = information.dwVolumeSerialNumber;
    }

    // FILE_INFORMATION_CLASS's FileInternalInformation: the file's number on its volume.
    static constexpr auto kFileInternalInformation = static_cast<FILE_INFORMATION_CLASS>(6);

    std::mutex volumesGuard_;
    std::map<std::wstring, std::uint64_t> volumes_;
};

} // namespace

} // namespace taxlink::windows

namespace taxlink::native {
SharedLogFileApi& SharedLogFile() {
    static windows::WindowsSharedLogFile platform;
    return platform;
}
} // namespace taxlink::native
