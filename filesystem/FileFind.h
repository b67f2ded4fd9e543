// Enumerates the files and folders that match a pattern, one entry ahead of the caller: the
// platform always fills the look-ahead record, and the entry the caller reads is the one before
// it. So after StartSearch the caller advances once before reading the first entry, and the
// Advance that reports the end still leaves the last entry to read.
#pragma once

#include "platform/FileSystem.h"
#include "text/MbString.h"

#include <cstdint>
#include <memory>
#include <string>

namespace taxlink {

// Seconds since 1970-01-01 00:00:00 UTC.
using TimeValue = std::int64_t;

// The attribute bits the finder reports, numbered as Windows numbers them.
constexpr std::uint32_t kAttributeReadOnly = 0x01;
constexpr std::uint32_t kAttributeDirectory = 0x10;
constexpr std::uint32_t kAttributeArchive = 0x20;
// Neither a file nor a folder: a pipe, a socket or a device, which a reader may wait on forever.
constexpr std::uint32_t kAttributeDevice = 0x40;

// The platform's find record: one listed entry, its status read when it is first needed.
using FindRecord = ListedEntry;

// The attribute bits of a status: the system's own where it keeps them, else composed from the
// kind and the read-only flag (a file is "archive", as Windows marks every file it writes).
std::uint32_t AttributesOf(const EntryStatus& status);

// A file time converted as the C library's 64-bit time functions count: through local time and
// its calendar fields; 0 when the conversion to local time or to its fields fails or the local
// year is before 1900, -1 when the C library cannot count the local time (a failed _mktime64)
// or counts it past 3000-12-31 23:59:59 UTC.
TimeValue FileTimeToTimeValue(const FileTime& time, FileSystemApi& fileSystem);

class IFileFind {
  public:
    explicit IFileFind(FileSystemApi& fileSystem);
    IFileFind(const IFileFind&) = delete;
    IFileFind& operator=(const IFileFind&) = delete;

    // Virtual so that a test can derive a finder and put its own in one operation's place;
    // nothing else derives from it.
    virtual ~IFileFind();
    virtual MbString EntryName();
    // The root, a separator unless the root is empty or ends in one, and the entry's name.
    virtual MbString EntryPath();
    // The entry's name without its extension.
    virtual MbString EntryStem();
    // "file://" and the entry's path, unconverted and unescaped.
    virtual MbString EntryUrl();
    virtual MbString SearchRoot();
    virtual bool WriteTimeValue(TimeValue& out);
    virtual bool WriteFileTime(FileTime* out);
    virtual bool AccessTimeValue(TimeValue& out);
    virtual bool AccessFileTime(FileTime* out);
    virtual bool CreationTimeValue(TimeValue& out);
    virtual bool CreationFileTime(FileTime* out);
    virtual bool HasAttributes(std::uint32_t mask);
    // A folder named "." or "..".
    virtual bool IsDotEntry();
    // Ends any search and starts one for `pattern` ("*.*" when null). True when the platform
    // found a first entry and the root could be formed; otherwise the thread's error code says
    // why (123 when the root could not be formed).
    virtual bool StartSearch(const char* pattern);
    // Makes the look-ahead entry current; true when a further entry follows it.
    virtual bool Advance();
    virtual void EndPlatformSearch();

    // Releases both records and ends the platform search; the root stays.
    void CloseSearch();

  protected:
    std::unique_ptr<FindRecord> current;
    std::unique_ptr<FindRecord> lookahead;
    std::unique_ptr<FolderListing> searchHandle;
    MbString root;
    char separator;

    FileSystemApi& fileSystem;

  private:
    // Where the platform lists a whole folder, the finder matches its names.
    struct NameFilter {
        std::string pattern; // the pattern's last component
        bool everyName = false;
        int dotsPending = 0; // the "." and ".." entries still to be reported
    };

    // Opens the listing and fills the look-ahead record with its first entry; false with the
    // thread's error code set.
    bool OpenListing(const char* pattern);
    bool NextEntry(FindRecord& record);
    bool NextMatch(FindRecord& record);
    // The current record with its status filled in; null when there is none.
    const FindRecord* Current();
    bool TimeValueOf(FileTime EntryStatus::*field, TimeValue& out);
    bool FileTimeOf(FileTime EntryStatus::*field, FileTime* out);

    NameFilter filter;
};

} // namespace taxlink
