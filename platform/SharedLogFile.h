// What a log file appended to by several processes at once needs of the platform: one lock that
// all of them take around a size check, a roll and a write, and a way to tell whether the file
// now at the path is still the one a process has open (another may have rolled it away).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace taxlink {

// Which file a path leads to: equal values are the same file.
struct FileIdentity {
    std::uint64_t volume = 0;
    std::uint64_t file = 0;
    bool operator==(const FileIdentity& other) const {
        return volume == other.volume && file == other.file;
    }
    bool operator!=(const FileIdentity& other) const { return !(*this == other); }
};

// Exclusive between processes; a process that ends while holding it gives it up.
class ProcessLock {
  public:
    virtual ~ProcessLock() = default;
    // Waits until this process holds the lock; false when it cannot be had (the caller then goes
    // on without it, as it would have before).
    virtual bool Acquire() = 0;
    virtual void Release() = 0;
};

class SharedLogFileApi {
  public:
    virtual ~SharedLogFileApi() = default;
    // The lock of the log file `path`: every process that names the same file gets the same one.
    virtual std::unique_ptr<ProcessLock> LockFor(const std::wstring& path) = 0;
    // The file now at `path`; nothing when there is none or it cannot be read.
    virtual std::optional<FileIdentity> IdentityOf(const std::wstring& path) = 0;
};

} // namespace taxlink
