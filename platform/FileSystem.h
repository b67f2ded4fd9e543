// The file-system seam: the few operations the file-system library needs, in its own terms (a
// folder's entries, a path's status, a folder made, a special folder, an absolute path, local
// time). The Windows rules the library follows (the wildcards where the system does not match
// them, the 260-byte bounds, the error numbers, what the finder reports) are written once above
// it, in filesystem/. Each platform supplies one; tests put fakes in its place.
#pragma once

#include "platform/CodePage.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>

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

// Error numbers as Windows gives them. Errors that carry these numbers belong to
// WindowsErrors(); the library reports every failure with them.
constexpr std::uint32_t kErrorFileNotFound = 2;
constexpr std::uint32_t kErrorPathNotFound = 3;
constexpr std::uint32_t kErrorAccessDenied = 5;
constexpr std::uint32_t kErrorNotEnoughMemory = 8;
constexpr std::uint32_t kErrorNoMoreFiles = 18;
constexpr std::uint32_t kErrorGenFailure = 31;
constexpr std::uint32_t kErrorAlreadyExists = 183;
constexpr std::uint32_t kErrorInvalidName = 123;
constexpr std::uint32_t kErrorFilenameTooLong = 206;

// The category of errors numbered as Windows numbers them: the Windows layer's (its system
// gives those numbers) and the fakes'. Other platforms report errno values in the generic
// category, which the library maps.
const std::error_category& WindowsErrors();
inline std::error_code WindowsError(std::uint32_t number) {
    return {static_cast<int>(number), WindowsErrors()};
}

// The special-folder function's folder numbers.
constexpr std::int32_t kCsidlPersonal = 5;

// What an entry is. A listing that gives names only may leave it Unknown (a link, or a file
// system that does not say) until the status is read.
enum class EntryKind : std::uint8_t { Unknown, File, Folder, Device };

struct EntryStatus {
    EntryKind kind = EntryKind::Unknown;
    bool readOnly = false;
    // The system's own attribute bits where it keeps them (Windows); 0 where the kind and the
    // read-only flag are all there is, and the library composes the bits from them.
    std::uint32_t systemAttributes = 0;
    std::uint64_t size = 0;
    FileTime creationTime{};
    FileTime lastAccessTime{};
    FileTime lastWriteTime{};
};

// One entry of a listing. A listing that reads names only leaves `statusKnown` false, with at
// most the kind filled; the rest comes from ReadStatus when it is asked for.
struct ListedEntry {
    EntryStatus status;
    bool statusKnown;
    char name[kMaxPathBytes];

    // Copies `text` into `name`, cut to what the field holds with its terminator.
    void SetName(std::string_view text) noexcept {
        const std::size_t length = text.size() < sizeof name ? text.size() : sizeof name - 1;
        std::memcpy(name, text.data(), length);
        name[length] = '\0';
    }
};

class FolderListing {
  public:
    virtual ~FolderListing() = default;

    // True when the system matched the pattern itself (Windows, by its own rules: case, short
    // names), so every entry given is a match; false when the listing holds the pattern folder's
    // every entry, "." and ".." included, and the caller matches.
    virtual bool Matched() const = 0;
    // Fills `entry` with the next entry; false when there is none. Allocates nothing.
    virtual bool Next(ListedEntry& entry) = 0;
    // Reads the status of an entry this listing gave; false when it is gone.
    virtual bool ReadStatus(ListedEntry& entry) = 0;
};

// Local time for file times, with the steps the finder's conversion to seconds takes.
class LocalTimeApi {
  public:
    virtual ~LocalTimeApi() = default;
    virtual bool UtcToLocal(const FileTime& utc, FileTime& local) = 0;
    virtual bool ToFields(const FileTime& time, TimeFields& fields) = 0;
    // Local broken-down time to seconds since 1970 UTC; -1 when it cannot.
    virtual std::int64_t LocalToTimeValue(std::tm& fields) = 0;
};

class FileSystemApi {
  public:
    virtual ~FileSystemApi() = default;

    // The separators and path forms the platform's paths use.
    virtual PathStyle Style() const = 0;
    // The code page its paths are written in: every walk over a path takes its lead bytes.
    virtual const LeadByteTable& LeadBytes() const { return AnsiLeadBytes(); }

    // The entries that may match `pattern` (a folder, a separator and a last component with the
    // wildcards '*' and '?'): see FolderListing::Matched. Null with the reason in `error`; a
    // platform that matches itself reports finding nothing so too.
    virtual std::unique_ptr<FolderListing> List(const char* pattern, std::error_code& error) = 0;
    // The status of what `path` names, a link's target when it has one.
    virtual std::error_code Status(const char* path, EntryStatus& status) = 0;
    // Creates one folder with default security (owner-only where the platform has modes).
    virtual std::error_code MakeFolder(const char* path) = 0;
    // The special folder's path; with `retry`, one that is missing is asked for again at its
    // default place and created. False when there is none.
    virtual bool SpecialFolder(std::int32_t folder, bool retry, std::string& path) = 0;
    // The absolute form of `path`: the current folder applied, "." and ".." resolved as text.
    virtual std::error_code AbsolutePath(const char* path, std::string& absolute) = 0;
    virtual LocalTimeApi& LocalTime() = 0;

    // The calling thread's error code, which the library's operations leave as their reason.
    // Windows keeps the system's own; elsewhere it is the library's per thread.
    virtual std::uint32_t LastError() const;
    virtual void SetLastError(std::uint32_t error);
};

} // namespace taxlink
