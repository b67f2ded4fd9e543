#include "filesystem/FileFind.h"
#include "filesystem/Separators.h"

#include "filesystem/FileErrors.h"
#include "filesystem/MbText.h"
#include "filesystem/SplitPath.h"
#include "filesystem/Wildcards.h"

#include <algorithm>
#include <cstring>

namespace taxlink {

namespace {

constexpr std::uint16_t kFirstYear = 1900;
// The C runtime's 64-bit time range: 1970-01-01 00:00:00 to 3000-12-31 23:59:59 UTC.
constexpr TimeValue kLastTimeValue = 32535215999;

bool EndsWithSeparator(std::string_view text, const FileSystemApi& fileSystem) {
    return EndsWithSeparator(text, fileSystem.Style(), fileSystem.LeadBytes());
}

// The position of the separator before the last component, or -1.
std::int32_t LastComponentCut(std::string_view path, const FileSystemApi& fileSystem) {
    return FindLastSeparator(path, fileSystem.Style(), fileSystem.LeadBytes());
}

// Whether a folder is a root, where Windows lists no "." and "..": "/", "C:\" or "\".
bool IsRootFolder(std::string_view folder, const FileSystemApi& fileSystem) {
    const LeadByteTable& leadBytes = fileSystem.LeadBytes();
    while (!folder.empty() && EndsWithSeparator(folder, fileSystem.Style(), leadBytes))
        folder.remove_suffix(1);
    return folder.empty() ||
           (fileSystem.Style() == PathStyle::Windows && folder.size() == 2 && folder[1] == ':');
}

void ListDotEntry(const char* name, FindRecord& record) {
    record.SetName(name);
    record.status = EntryStatus{};
    record.status.kind = EntryKind::Folder;
    record.statusKnown = false;
}

// Why a search found nothing, as Windows tells it: a missing name in a folder that is there is
// "file not found", a missing folder on the way "path not found".
std::uint32_t SearchError(const char* pattern, const std::error_code& error,
                          FileSystemApi& fileSystem) {
    if (!IsMissingEntry(error))
        return WindowsErrorNumber(error);
    std::string absolute;
    if (pattern[0] == '\0' || fileSystem.AbsolutePath(pattern, absolute))
        return kErrorPathNotFound;
    // The folder without its last separator, a root with it.
    const std::int32_t cut = LastComponentCut(absolute, fileSystem);
    if (cut < 0)
        return kErrorPathNotFound;
    std::string folder = absolute.substr(0, static_cast<std::size_t>(cut));
    if (IsRootFolder(folder, fileSystem))
        folder = absolute.substr(0, static_cast<std::size_t>(cut) + 1);
    EntryStatus status;
    return !fileSystem.Status(folder.c_str(), status) && status.kind == EntryKind::Folder
               ? kErrorFileNotFound
               : kErrorPathNotFound;
}

} // namespace

std::uint32_t AttributesOf(const EntryStatus& status) {
    if (status.systemAttributes != 0)
        return status.systemAttributes;
    std::uint32_t attributes = 0;
    switch (status.kind) {
    case EntryKind::Folder:
        attributes = kAttributeDirectory;
        break;
    case EntryKind::File:
        attributes = kAttributeArchive;
        break;
    case EntryKind::Device:
        attributes = kAttributeDevice;
        break;
    case EntryKind::Unknown:
        break;
    }
    return status.readOnly ? attributes | kAttributeReadOnly : attributes;
}

TimeValue FileTimeToTimeValue(const FileTime& time, FileSystemApi& fileSystem) {
    LocalTimeApi& localTime = fileSystem.LocalTime();
    FileTime local{};
    TimeFields fields{};
    if (!localTime.UtcToLocal(time, local) || !localTime.ToFields(local, fields) ||
        fields.year < kFirstYear)
        return 0;
    std::tm broken{};
    broken.tm_sec = fields.second;
    broken.tm_min = fields.minute;
    broken.tm_hour = fields.hour;
    broken.tm_mday = fields.day;
    broken.tm_mon = fields.month - 1;
    broken.tm_year = fields.year - kFirstYear;
    broken.tm_wday = 0;
    broken.tm_yday = 0;
    broken.tm_isdst = -1; // the library decides whether daylight saving applies
    const TimeValue value = localTime.LocalToTimeValue(broken);
    return value < 0 || value > kLastTimeValue ? -1 : value;
}

IFileFind::IFileFind(FileSystemApi& fs)
    : separator(PreferredSeparator(fs.Style())), fileSystem(fs) {}

IFileFind::~IFileFind() {
    CloseSearch();
}

MbString IFileFind::EntryName() {
    return current ? MbString(current->name) : MbString();
}

MbString IFileFind::EntryPath() {
    MbString result = root;
    if (!root.Empty() && !EndsWithSeparator(root.View(), fileSystem))
        result.Append(separator);
    return result.Append(EntryName().View());
}

MbString IFileFind::EntryStem() {
    const MbString name = EntryName();
    PathParts parts;
    // The name is split as a whole: the folder, name and extension may each take 259 bytes.
    if (!SplitPathParts(name.View(), parts, fileSystem.Style(), fileSystem.LeadBytes(),
                        kMaxPathBytes - 1))
        return MbString();
    return MbString(parts.fname);
}

MbString IFileFind::EntryUrl() {
    MbString url("file://");
    return url.Append(EntryPath().View());
}

MbString IFileFind::SearchRoot() {
    return root;
}

const FindRecord* IFileFind::Current() {
    if (!current || current->statusKnown || !searchHandle)
        return current.get();
    // What the listing already told stays the answer. An entry removed since it was listed, or
    // replaced by one of another kind, is no longer the one listed: it keeps the listed kind
    // and gets no further attributes and no times.
    const EntryKind listed = current->status.kind;
    const bool read = searchHandle->ReadStatus(*current);
    const bool wasFolder = listed == EntryKind::Folder;
    if (!read || (listed != EntryKind::Unknown &&
                  (current->status.kind == EntryKind::Folder) != wasFolder)) {
        current->status = EntryStatus{};
        current->status.kind = wasFolder ? EntryKind::Folder : EntryKind::Unknown;
    }
    current->statusKnown = true;
    return current.get();
}

bool IFileFind::TimeValueOf(FileTime EntryStatus::*field, TimeValue& out) {
    if (!Current())
        return false;
    out = FileTimeToTimeValue(current->status.*field, fileSystem);
    return true;
}

bool IFileFind::FileTimeOf(FileTime EntryStatus::*field, FileTime* out) {
    if (!out || !Current())
        return false;
    *out = current->status.*field;
    return true;
}

bool IFileFind::WriteTimeValue(TimeValue& out) {
    return TimeValueOf(&EntryStatus::lastWriteTime, out);
}
bool IFileFind::WriteFileTime(FileTime* out) {
    return FileTimeOf(&EntryStatus::lastWriteTime, out);
}
bool IFileFind::AccessTimeValue(TimeValue& out) {
    return TimeValueOf(&EntryStatus::lastAccessTime, out);
}
bool IFileFind::AccessFileTime(FileTime* out) {
    return FileTimeOf(&EntryStatus::lastAccessTime, out);
}
bool IFileFind::CreationTimeValue(TimeValue& out) {
    return TimeValueOf(&EntryStatus::creationTime, out);
}
bool IFileFind::CreationFileTime(FileTime* out) {
    return FileTimeOf(&EntryStatus::creationTime, out);
}

bool IFileFind::HasAttributes(std::uint32_t mask) {
    if (!current)
        return false;
    // Whether an entry is a folder is often known from the listing alone.
    const bool kindListed = current->status.kind != EntryKind::Unknown;
    const bool known = current->statusKnown || (kindListed && (mask & ~kAttributeDirectory) == 0);
    const FindRecord* record = known ? current.get() : Current();
    return (AttributesOf(record->status) & mask) != 0;
}

bool IFileFind::IsDotEntry() {
    if (!current || !HasAttributes(kAttributeDirectory))
        return false;
    return std::strcmp(current->name, ".") == 0 || std::strcmp(current->name, "..") == 0;
}

bool IFileFind::OpenListing(const char* pattern) {
    std::error_code error;
    searchHandle = fileSystem.List(pattern, error);
    if (searchHandle && !searchHandle->Matched()) {
        // The pattern's last component as the file system resolves it: a pattern that ends in
        // "." or ".." names the folder it resolves to.
        std::string absolute;
        error = fileSystem.AbsolutePath(pattern, absolute);
        if (error) {
            searchHandle.reset();
        } else {
            const std::int32_t cut = LastComponentCut(absolute, fileSystem);
            const std::string_view folder(absolute.data(),
                                          cut < 0 ? 0 : static_cast<std::size_t>(cut));
            filter.pattern = absolute.substr(static_cast<std::size_t>(cut + 1));
            filter.everyName = filter.pattern == kEveryName;
            filter.dotsPending = IsRootFolder(folder, fileSystem) ? 0 : 2;
        }
    }
    if (searchHandle && !NextEntry(*lookahead)) {
        searchHandle.reset();
        error = WindowsError(kErrorFileNotFound);
    }
    if (searchHandle)
        return true;
    fileSystem.SetLastError(SearchError(pattern, error, fileSystem));
    return false;
}

bool IFileFind::NextMatch(FindRecord& record) {
    const LeadByteTable& leadBytes = fileSystem.LeadBytes();
    const auto matches = [&](const char* name) {
        return filter.everyName || MatchesWildcards(filter.pattern, name, leadBytes);
    };
    while (filter.dotsPending > 0) {
        const char* name = filter.dotsPending-- == 2 ? "." : "..";
        if (matches(name)) {
            ListDotEntry(name, record);
            return true;
        }
    }
    while (searchHandle->Next(record)) {
        if (std::strcmp(record.name, ".") == 0 || std::strcmp(record.name, "..") == 0)
            continue;
        if (matches(record.name))
            return true;
    }
    return false;
}

bool IFileFind::NextEntry(FindRecord& record) {
    const bool found = searchHandle->Matched() ? searchHandle->Next(record) : NextMatch(record);
    if (!found)
        fileSystem.SetLastError(kErrorNoMoreFiles);
    return found;
}

bool IFileFind::StartSearch(const char* pattern) {
    CloseSearch();
    lookahead = std::make_unique<FindRecord>();
    if (!pattern)
        pattern = kEveryName.data();

    if (!OpenListing(pattern)) {
        const std::uint32_t error = fileSystem.LastError();
        CloseSearch();
        fileSystem.SetLastError(error);
        return false;
    }

    // The root is the full path without its separator and last component, and must fit the
    // platform's 260 bytes. A POSIX root keeps its one slash: cutting it would leave no folder.
    std::string full;
    if (fileSystem.AbsolutePath(pattern, full) || full.size() + 1 > kMaxPathBytes) {
        CloseSearch();
        fileSystem.SetLastError(kErrorInvalidName);
        return false;
    }
    const std::string_view fullView(full.c_str(), std::strlen(full.c_str()));
    std::int32_t cut = LastComponentCut(fullView, fileSystem);
    if (cut == 0 && fileSystem.Style() == PathStyle::Posix)
        cut = 1;
    root.Assign(cut >= 0 ? fullView.substr(0, static_cast<std::size_t>(cut)) : fullView);
    return true;
}

bool IFileFind::Advance() {
    if (!searchHandle)
        return false;
    if (!current)
        current = std::make_unique<FindRecord>();
    std::swap(current, lookahead);
    return NextEntry(*lookahead);
}

void IFileFind::EndPlatformSearch() {
    searchHandle.reset();
}

void IFileFind::CloseSearch() {
    current.reset();
    lookahead.reset();
    if (searchHandle) {
        EndPlatformSearch();
        searchHandle.reset();
    }
}

} // namespace taxlink
