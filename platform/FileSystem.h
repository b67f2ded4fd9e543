// The file-system seam: directory search, file-time conversion, folder creation and the
// special-folder library, with the semantics of the Windows operations the file-system
// subsystem is written against. Each platform supplies one; tests put fakes in its place.
#pragma once

#include "base/HResult.h"
#include "platform/CodePage.h"

#include <cstddef>
#include <cstdint>
#include <ctime>

namespace taxlink {

// Room for a path, terminator included.
constexpr std::size_t kMaxPathBytes = 260;

// Which separators a path knows, and whether it has drives and network names.
enum class PathStyle {
    Windows, // '\' and '/', "C:" drives, \\server\share
    Posix,   // '/' only
};

#if defined(_WIN32)
constexpr PathStyle kNativePathStyle = PathStyle::Windows;
#else
constexpr PathStyle kNativePathStyle = PathStyle::Posix;
#endif

// Room for a whole path as the platform's own file system allows it, terminator included, for
// the special folders: Windows keeps its 260; Linux limits paths to 4096 bytes (and each name
// to 255), so a deep home folder still has its documents folder.
constexpr std::size_t kMaxNativePathBytes =
    kNativePathStyle == PathStyle::Windows ? kMaxPathBytes : 4096;

// A file time: 100-nanosecond intervals since 1601-01-01 00:00 UTC, low half first.
struct FileTime {
    std::uint32_t low;
    std::uint32_t high;
};

constexpr std::uint64_t ToTicks(FileTime time) {
    return (static_cast<std::uint64_t>(time.high) << 32) | time.low;
}
constexpr FileTime FromTicks(std::uint64_t ticks) {
    return {static_cast<std::uint32_t>(ticks), static_cast<std::uint32_t>(ticks >> 32)};
}

// A file time taken apart into calendar fields.
struct TimeFields {
    std::uint16_t year;
    std::uint16_t month; // 1 to 12
    std::uint16_t dayOfWeek;
    std::uint16_t day;
    std::uint16_t hour;
    std::uint16_t minute;
    std::uint16_t second;
    std::uint16_t milliseconds;
};

constexpr std::uint32_t kAttributeReadOnly = 0x01;
constexpr std::uint32_t kAttributeDirectory = 0x10;
constexpr std::uint32_t kAttributeArchive = 0x20;
// Neither a file nor a folder: a pipe, a socket or a device, which a reader may wait on forever.
constexpr std::uint32_t kAttributeDevice = 0x40;

// One entry of a directory search: the fields of the platform's find record that are read.
// A platform whose listing gives little more than names may leave the attributes and times to
// be filled by CompleteRecord when they are first read (`statusPending`); while they are
// pending, the attribute bits in `knownAttributes` are already exact.
struct FindRecord {
    std::uint32_t attributes;
    FileTime creationTime;
    FileTime lastAccessTime;
    FileTime lastWriteTime;
    char name[kMaxPathBytes];
    bool statusPending;
    std::uint32_t knownAttributes;
};

// Thread error codes, with the numbers Windows gives them.
constexpr std::uint32_t kErrorFileNotFound = 2;
constexpr std::uint32_t kErrorPathNotFound = 3;
constexpr std::uint32_t kErrorAccessDenied = 5;
constexpr std::uint32_t kErrorNotEnoughMemory = 8;
constexpr std::uint32_t kErrorNoMoreFiles = 18;
constexpr std::uint32_t kErrorGenFailure = 31;
constexpr std::uint32_t kErrorAlreadyExists = 183;
constexpr std::uint32_t kErrorInvalidName = 123;
constexpr std::uint32_t kErrorFilenameTooLong = 206;

// The special-folder function's folder numbers and flags.
constexpr std::int32_t kCsidlPersonal = 5;
constexpr std::int32_t kCsidlFlagCreate = 0x8000;
constexpr std::uint32_t kFolderTypeCurrent = 0;
constexpr std::uint32_t kFolderTypeDefault = 1;

// The special-folder library and its folder-path function, by the names the portable code
// opens them with (the Linux layer serves them from within).
constexpr char kSpecialFolderLibrary[] = "shfolder.dll";
constexpr char kFolderPathFunction[] = "SHGetFolderPathA";

// Opaque platform handles; null is "none".
struct SearchTag;
using SearchHandle = SearchTag*;
struct LibraryTag;
using LibraryHandle = LibraryTag*;
struct FunctionTag;
using FunctionHandle = FunctionTag*;

class FileSystemApi {
  public:
    virtual ~FileSystemApi() = default;

    // The separators and path forms the platform's paths use.
    virtual PathStyle Style() const = 0;
    // The code page its paths are written in: every walk over a path takes its lead bytes.
    virtual const LeadByteTable& LeadBytes() const { return AnsiLeadBytes(); }

    // Starts a search for the entries of the pattern's folder whose names match its last
    // component (wildcards '*' and '?'), filling `record` with the first. Null on failure, with
    // the reason as the thread's error code.
    virtual SearchHandle FindFirst(const char* pattern, FindRecord& record) = 0;
    // Fills `record` with the next matching entry; false when there is none.
    virtual bool FindNext(SearchHandle search, FindRecord& record) = 0;
    // Fills the attributes and times of a record of the open `search` whose status is pending,
    // and clears the flag.
    virtual void CompleteRecord(SearchHandle search, FindRecord& record) = 0;
    virtual void FindEnd(SearchHandle search) = 0;

    virtual std::uint32_t LastError() const = 0;
    virtual void SetLastError(std::uint32_t error) = 0;

    // The absolute form of `path` (current folder applied, "." and ".." resolved) in at most
    // `room` bytes with the terminator; false when it cannot be formed or does not fit.
    virtual bool FullPath(char* buffer, const char* path, std::size_t room) = 0;

    virtual bool UtcToLocal(const FileTime& utc, FileTime& local) = 0;
    virtual bool ToFields(const FileTime& time, TimeFields& fields) = 0;
    // Local broken-down time to seconds since 1970 UTC; -1 when it cannot.
    virtual std::int64_t LocalToTimeValue(std::tm& fields) = 0;

    // Creates one folder with default security; true only when this call created it.
    virtual bool MakeFolder(const char* path) = 0;

    // The library search path, and the special-folder library reached through it.
    virtual void SetLibraryFolder(const char* folder) = 0;
    virtual LibraryHandle OpenLibrary(const char* name) = 0;
    virtual FunctionHandle LibraryFunction(LibraryHandle library, const char* name) = 0;
    virtual void CloseLibrary(LibraryHandle library) = 0;
    // Calls the library's folder-path function: no window, no access token, `folder` with its
    // flags, `type` current or default; the path goes into `path` (kMaxNativePathBytes), or an
    // empty text.
    virtual HResult CallFolderPath(FunctionHandle function, std::int32_t folder, std::uint32_t type,
                                   char* path) = 0;
};

} // namespace taxlink
