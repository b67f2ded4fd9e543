// What a log file appended to by several processes at once needs of the platform: one lock that
// all of them take around a size check and a roll, a way to tell whether the file now at the
// path is still the one a process has open (another may have rolled it away), and the bytes a
// record becomes when its configuration names no encoding.
#pragma once

#include <chrono>
#include <cstddef>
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

// The file at a path as one look saw it.
struct FileState {
    FileIdentity identity;
    std::uint64_t length = 0;
};

// The longest any one wait for a log file's lock may take, at a start or at a record. Whoever
// holds the lock longer (a stuck process, or anyone able to take it) delays a record by this
// much at most: the record is then written without the lock, never held or lost.
constexpr std::chrono::milliseconds kLogLockBound{1500};

// Exclusive between processes; a process that ends while holding it gives it up.
class ProcessLock {
  public:
    virtual ~ProcessLock() = default;
    // Waits at most `bound` (0: one try) until this process holds the lock. False when it could
    // not be had in that time or cannot be had at all; the caller then goes on without it.
    virtual bool Acquire(std::chrono::milliseconds bound) = 0;
    // Gives the lock up at once, also for a child that shares it since a fork.
    virtual void Release() = 0;
};

// A log file open for appending, by a handle of its own beside log4cxx's: every record goes
// through it, so that no failure of a write surfaces as an exception (one thrown inside log4cxx
// cannot be caught outside it on 32-bit Windows).
class AppendingFile {
  public:
    virtual ~AppendingFile() = default;
    // Appends the bytes at the file's end in one write (O_APPEND on Linux; on Windows under the
    // file's lock, as log4cxx's own stream appends), so that another process's record never
    // lands inside them nor over them. False, with the system's reason, when
    // not all of them could be written.
    virtual bool Append(const char* data, std::size_t size, std::string& reason) = 0;
};

// One log file as its appender reaches it, by the path log4cxx is given.
class SharedFile {
  public:
    virtual ~SharedFile() = default;
    // The lock of this file: every process that names the same file gets the same one, and no
    // other user can hold it.
    virtual ProcessLock& Lock() = 0;
    // The file now at the path, with its length; nothing when there is none or it cannot be
    // read. Called for every record: one cheap look.
    virtual std::optional<FileState> Current() = 0;
    // Readies the path for log4cxx to open it for appending: false when what is there must not
    // be opened (a pipe, a device or a folder, which would block or fail; on Linux also a link
    // or another user's file). What is there is opened without waiting and asked what it is,
    // since a device's name can pass for a plain file's until it is open. A missing file is
    // created empty, owner-only where the platform has owners, with its missing folders.
    virtual bool Prepare() = 0;
    // The file that Prepare() has just found at the path, as Current() would have seen it then;
    // where the platform does not keep that, a look now.
    virtual std::optional<FileState> Prepared() { return Current(); }
    // Called when log4cxx has just begun a file at the path by a roll: an empty file of the
    // user's becomes owner-only where the platform has owners.
    virtual void Opened() = 0;
    // The file now at the path, opened for appending without waiting; nothing when it cannot be
    // opened or is no regular file (a device, a pipe; on Linux a link or another user's file).
    virtual std::unique_ptr<AppendingFile> OpenForAppending() = 0;
};

class SharedLogFileApi {
  public:
    virtual ~SharedLogFileApi() = default;
    // The file log4cxx reaches as `path`; nothing when the path cannot name a file here.
    virtual std::unique_ptr<SharedFile> Open(const std::wstring& path) = 0;
    // `text` as a log file holds it when its configuration names no encoding: in the ANSI code
    // page on Windows, in the locale's code set on Linux. A character that encoding lacks
    // becomes its default character ('?' on Linux, as log4cxx's own default has it) and every
    // other character stays itself.
    virtual std::string DefaultEncoded(const std::wstring& text) = 0;
};

} // namespace taxlink
