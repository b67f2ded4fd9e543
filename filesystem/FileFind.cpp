#include "filesystem/FileFind.h"
#include "filesystem/Separators.h"

#include "filesystem/MbText.h"
#include "filesystem/SplitPath.h"

#include <algorithm>
#include <cstring>

namespace taxlink {

namespace {

constexpr char kEveryName[] = "*.*";
constexpr std::uint16_t kFirstYear = 1900;

bool EndsWithSeparator(std::string_view text, const FileSystemApi& fileSystem) {
    return EndsWithSeparator(text, fileSystem.Style(), fileSystem.LeadBytes());
}

} // namespace

TimeValue FileTimeToTimeValue(const FileTime& time, FileSystemApi& fileSystem) {
    FileTime local{};
    TimeFields fields{};
    if (!fileSystem.UtcToLocal(time, local) || !fileSystem.ToFields(local, fields) ||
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
    return fileSystem.LocalToTimeValue(broken);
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
    if (current && current->statusPending && searchHandle)
        fileSystem.CompleteRecord(searchHandle, *current);
    return current.get();
}

bool IFileFind::TimeValueOf(FileTime FindRecord::*field, TimeValue& out) {
    if (!Current())
        return false;
    out = FileTimeToTimeValue((*current).*field, fileSystem);
    return true;
}

bool IFileFind::FileTimeOf(FileTime FindRecord::*field, FileTime* out) {
    if (!out || !Current())
        return false;
    *out = (*current).*field;
    return true;
}

bool IFileFind::WriteTimeValue(TimeValue& out) {
    return TimeValueOf(&FindRecord::lastWriteTime, out);
}
bool IFileFind::WriteFileTime(FileTime* out) {
    return FileTimeOf(&FindRecord::lastWriteTime, out);
}
bool IFileFind::AccessTimeValue(TimeValue& out) {
    return TimeValueOf(&FindRecord::lastAccessTime, out);
}
bool IFileFind::AccessFileTime(FileTime* out) {
    return FileTimeOf(&FindRecord::lastAccessTime, out);
}
bool IFileFind::CreationTimeValue(TimeValue& out) {
    return TimeValueOf(&FindRecord::creationTime, out);
}
bool IFileFind::CreationFileTime(FileTime* out) {
    return FileTimeOf(&FindRecord::creationTime, out);
}

bool IFileFind::HasAttributes(std::uint32_t mask) {
    if (!current)
        return false;
    // Whether an entry is a folder is often known from the listing alone.
    const bool known = !current->statusPending || (mask & ~current->knownAttributes) == 0;
    const FindRecord* record = known ? current.get() : Current();
    return (record->attributes & mask) != 0;
}

bool IFileFind::IsDotEntry() {
    if (!current || !HasAttributes(kAttributeDirectory))
        return false;
    return std::strcmp(current->name, ".") == 0 || std::strcmp(current->name, "..") == 0;
}

bool IFileFind::StartSearch(const char* pattern) {
    CloseSearch();
    lookahead = std::make_unique<FindRecord>();
    if (!pattern)
        pattern = kEveryName;

    searchHandle = fileSystem.FindFirst(pattern, *lookahead);
    if (!searchHandle) {
        const std::uint32_t error = fileSystem.LastError();
        CloseSearch();
        fileSystem.SetLastError(error);
        return false;
    }

    char full[kMaxPathBytes] = {};
    if (!fileSystem.FullPath(full, pattern, kMaxPathBytes)) {
        CloseSearch();
        fileSystem.SetLastError(kErrorInvalidName);
        return false;
    }
    // The root is the full path without its separator and last component. A POSIX root keeps
    // its one slash: cutting it would leave no folder at all.
    const std::string_view fullView(full, strnlen(full, kMaxPathBytes - 1));
    std::int32_t cut = FindLastSeparator(fullView, fileSystem.Style(), fileSystem.LeadBytes());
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
    return fileSystem.FindNext(searchHandle, *lookahead);
}

void IFileFind::EndPlatformSearch() {
    fileSystem.FindEnd(searchHandle);
}

void IFileFind::CloseSearch() {
    current.reset();
    lookahead.reset();
    if (searchHandle) {
        EndPlatformSearch();
        searchHandle = nullptr;
    }
}

} // namespace taxlink
