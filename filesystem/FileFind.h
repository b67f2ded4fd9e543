// Enumerates the files and folders that match a pattern, one entry ahead of the caller: the
// platform always fills the look-ahead record, and the entry the caller reads is the one before
// it. So after StartSearch the caller advances once before reading the first entry, and the
// Advance that reports the end still leaves the last entry to read.
#pragma once

#include "platform/FileSystem.h"
#include "text/MbString.h"

#include <cstdint>
#include <memory>

namespace taxlink {

// Seconds since 1970-01-01 00:00:00 UTC.
using TimeValue = std::int64_t;

// A file time converted as the C library's 64-bit time functions count: through local time and
// its calendar fields; 0 when a step fails or the local year is before 1900.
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
    SearchHandle searchHandle = nullptr;
    MbString root;
    char separator;

    FileSystemApi& fileSystem;

  private:
    // The current record with its status filled in; null when there is none.
    const FindRecord* Current();
    bool TimeValueOf(FileTime FindRecord::*field, TimeValue& out);
    bool FileTimeOf(FileTime FindRecord::*field, FileTime* out);
};

} // namespace taxlink
