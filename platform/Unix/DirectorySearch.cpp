#include "platform/Unix/DirectorySearch.h"

#include "platform/Unix/Owners.h"

#include "platform/Unix/FileTimes.h"
#include "platform/Unix/FullPath.h"
#include "platform/Unix/LastError.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <new>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace taxlink::posix {

namespace {

constexpr unsigned kStatMask = STATX_TYPE | STATX_MODE | STATX_ATIME | STATX_MTIME | STATX_BTIME;

struct DirectorySearch {
    UniqueDir dir; // none for a search for one name
    std::string pattern;
    CharacterWidths widths;
    int dotsPending = 0;    // the "." and ".." entries still to be reported
    bool everyName = false; // "*.*", which matches without a look at the name
};

bool HasWildcards(std::string_view name) {
    return name.find_first_of("*?") != name.npos;
}

FileTime TimeOf(const statx_timestamp& time) {
    return FileTimeFromUnix(time.tv_sec, time.tv_nsec);
}

void SetName(const char* name, FindRecord& record) {
    const std::size_t length = strnlen(name, sizeof record.name - 1);
    std::memcpy(record.name, name, length);
    record.name[length] = '\0';
}

// Fills the record's attributes and times from the entry's status: a link is reported as what
// it points to, a broken link as itself.
bool FillStatus(int folder, const char* name, FindRecord& record) {
    record.statusPending = false;
    struct statx status;
    if (statx(folder, name, AT_STATX_SYNC_AS_STAT, kStatMask, &status) != 0 &&
        statx(folder, name, AT_STATX_SYNC_AS_STAT | AT_SYMLINK_NOFOLLOW, kStatMask, &status) != 0)
        return false;
    const bool isFolder = S_ISDIR(status.stx_mode);
    const bool isSpecial = S_ISFIFO(status.stx_mode) || S_ISSOCK(status.stx_mode) ||
                           S_ISCHR(status.stx_mode) || S_ISBLK(status.stx_mode);
    record.attributes = isFolder    ? kAttributeDirectory
                        : isSpecial ? kAttributeDevice
                                    : kAttributeArchive;
    if ((status.stx_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        record.attributes |= kAttributeReadOnly;
    record.lastAccessTime = TimeOf(status.stx_atime);
    record.lastWriteTime = TimeOf(status.stx_mtime);
    // Without a birth time the last write is the best bound: nothing is written before it exists.
    record.creationTime =
        (status.stx_mask & STATX_BTIME) ? TimeOf(status.stx_btime) : record.lastWriteTime;
    return true;
}

// A listed entry: its name now, its status when it is first read. A directory listing gives
// names only, and most searches read nothing else, so one status call per entry would be most
// of their cost.
void ListRecord(const char* name, unsigned char type, FindRecord& record) {
    SetName(name, record);
    // The listing's entry type tells a folder from a file; a link or an unknown type waits for
    // the status.
    const bool typeKnown = type == DT_DIR || type == DT_REG;
    record.attributes = type == DT_DIR ? kAttributeDirectory : 0;
    record.knownAttributes = typeKnown ? kAttributeDirectory : 0;
    record.creationTime = record.lastAccessTime = record.lastWriteTime = FileTime{0, 0};
    record.statusPending = true;
}

bool IsRoot(const char* folder) {
    struct stat root, here;
    return stat("/", &root) == 0 && stat(folder, &here) == 0 && root.st_dev == here.st_dev &&
           root.st_ino == here.st_ino;
}

// Why a name could not be found: its folder is there or not.
std::uint32_t MissingNameError(int error, const std::string& folder) {
    if (error != ENOENT)
        return error == ENOTDIR ? kErrorPathNotFound : ErrorFromErrno(error);
    struct stat status;
    return stat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode) ? kErrorFileNotFound
                                                                         : kErrorPathNotFound;
}

// The pattern with the current folder applied and its "." and ".." components resolved by
// text, as the search root is formed.
bool ResolvePattern(const char* pattern, std::string& resolved) {
    std::string current;
    if (pattern[0] != '/') {
        char buffer[PATH_MAX];
        if (!getcwd(buffer, sizeof buffer)) {
            SetThreadError(errno == ENOENT ? kErrorPathNotFound : ErrorFromErrno(errno));
            return false;
        }
        current = buffer;
    }
    if (!LexicalFullPath(pattern, current, std::string::npos, resolved)) {
        SetThreadError(kErrorFilenameTooLong);
        return false;
    }
    return true;
}

bool NextMatch(DirectorySearch& search, FindRecord& record) {
    const auto matches = [&](const char* name) {
        return search.everyName || MatchesWildcards(search.pattern, name, search.widths);
    };
    while (search.dotsPending > 0) {
        const char* name = search.dotsPending-- == 2 ? "." : "..";
        if (matches(name)) {
            ListRecord(name, DT_DIR, record);
            return true;
        }
    }
    while (const dirent* entry = readdir(search.dir.Get())) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        if (matches(name)) {
            ListRecord(name, entry->d_type, record);
            return true;
        }
    }
    return false;
}

} // namespace

bool MatchesWildcards(std::string_view pattern, std::string_view name,
                      const CharacterWidths& widths) {
    std::size_t p = 0, n = 0;
    std::size_t starPattern = std::string_view::npos, starName = 0;
    while (n < name.size()) {
        if (p < pattern.size()) {
            const char wanted = pattern[p];
            if (wanted == '*') {
                starPattern = ++p;
                starName = n;
                continue;
            }
            if (wanted == '?') {
                ++p;
                n += widths.At(name, n);
                continue;
            }
            // A character matches the same bytes; a double-byte one only as a whole.
            const std::size_t width = widths.At(pattern, p);
            if (width == 1 ? name[n] == wanted
                           : width <= name.size() - n &&
                                 name.compare(n, width, pattern.substr(p, width)) == 0) {
                p += width;
                n += width;
                continue;
            }
        }
        if (starPattern == std::string_view::npos)
            return false;
        // Let the last star take one more character and try again from there.
        starName += widths.At(name, starName);
        n = starName;
        p = starPattern;
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

SearchHandle FindFirstEntry(const char* pattern, FindRecord& record,
                            const CharacterWidths& widths) {
    if (pattern[0] == '\0') {
        SetThreadError(kErrorPathNotFound);
        return nullptr;
    }
    std::string resolved;
    if (!ResolvePattern(pattern, resolved))
        return nullptr;
    const std::string_view text(resolved);
    const std::size_t slash = text.rfind('/');
    const std::string folder = slash == text.npos ? std::string(".")
                               : slash == 0       ? std::string("/")
                                                  : std::string(text.substr(0, slash));
    const std::string_view name = slash == text.npos ? text : text.substr(slash + 1);
    if (name.empty()) {
        SetThreadError(kErrorFileNotFound);
        return nullptr;
    }

    std::unique_ptr<DirectorySearch> search(new (std::nothrow) DirectorySearch{
        UniqueDir(), std::string(name), widths, 0, name == "*.*"});
    if (!search) {
        SetThreadError(kErrorNotEnoughMemory);
        return nullptr;
    }
    if (!HasWildcards(name)) {
        if (!FillStatus(AT_FDCWD, resolved.c_str(), record)) {
            SetThreadError(MissingNameError(errno, folder));
            return nullptr;
        }
        // The record carries the name as asked for, not the whole pattern.
        const std::size_t length = std::min(name.size(), sizeof record.name - 1);
        std::memcpy(record.name, name.data(), length);
        record.name[length] = '\0';
        return reinterpret_cast<SearchHandle>(search.release());
    }

    search->dir.Reset(opendir(folder.c_str()));
    if (!search->dir) {
        const int error = errno;
        SetThreadError(error == ENOENT || error == ENOTDIR ? kErrorPathNotFound
                                                           : ErrorFromErrno(error));
        return nullptr;
    }
    search->dotsPending = IsRoot(folder.c_str()) ? 0 : 2;
    if (!NextMatch(*search, record)) {
        SetThreadError(kErrorFileNotFound);
        return nullptr;
    }
    return reinterpret_cast<SearchHandle>(search.release());
}

void CompleteEntry(SearchHandle handle, FindRecord& record) {
    auto* search = reinterpret_cast<DirectorySearch*>(handle);
    if (!record.statusPending)
        return;
    // What the listing already told stays the answer. An entry removed since it was listed, or
    // replaced by one of another kind, is no longer the one listed: it keeps the listed bits and
    // gets no further attributes and no times.
    const std::uint32_t known = record.knownAttributes;
    const std::uint32_t listed = record.attributes & known;
    if (!search || !search->dir || !FillStatus(dirfd(search->dir.Get()), record.name, record) ||
        (record.attributes & known) != listed) {
        record.attributes = listed;
        record.creationTime = record.lastAccessTime = record.lastWriteTime = FileTime{0, 0};
        record.statusPending = false;
    }
}

bool FindNextEntry(SearchHandle handle, FindRecord& record) {
    auto* search = reinterpret_cast<DirectorySearch*>(handle);
    if (!search || !search->dir || !NextMatch(*search, record)) {
        SetThreadError(kErrorNoMoreFiles);
        return false;
    }
    return true;
}

void EndSearch(SearchHandle handle) {
    // The search owns its directory stream.
    delete reinterpret_cast<DirectorySearch*>(handle);
}

} // namespace taxlink::posix
