#include "platform/Unix/DirectoryListing.h"

#include "platform/Unix/ErrnoError.h"
#include "platform/Unix/FileTimes.h"
#include "platform/Unix/FullPath.h"
#include "platform/Unix/Owners.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <new>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace taxlink::posix {

namespace {

constexpr unsigned kStatMask =
    STATX_TYPE | STATX_MODE | STATX_SIZE | STATX_ATIME | STATX_MTIME | STATX_BTIME;

FileTime TimeOf(const statx_timestamp& time) {
    return FileTimeFromUnix(time.tv_sec, time.tv_nsec);
}

// A listing of one name, read when the listing is made.
class OneEntry final : public FolderListing {
  public:
    explicit OneEntry(const ListedEntry& entry) : entry_(entry) {}
    bool Matched() const override { return false; }
    bool Next(ListedEntry& entry) override {
        if (given_)
            return false;
        given_ = true;
        entry = entry_;
        return true;
    }
    // The status came with the name.
    bool ReadStatus(ListedEntry&) override { return true; }

  private:
    ListedEntry entry_;
    bool given_ = false;
};

// A directory stream: names and entry types only. Most searches read nothing else, so one
// status call per entry would be most of their cost.
class Directory final : public FolderListing {
  public:
    explicit Directory(UniqueDir dir) : dir_(std::move(dir)) {}
    bool Matched() const override { return false; }
    bool Next(ListedEntry& entry) override {
        const dirent* found = readdir(dir_.Get());
        if (!found)
            return false;
        // strnlen, not a length the compiler can bound by d_name's size: a bounded copy is
        // expanded inline, at several times the cost of the library's for names this short.
        entry.SetName({found->d_name, strnlen(found->d_name, sizeof entry.name - 1)});
        entry.status = EntryStatus{};
        entry.status.kind = found->d_type == DT_DIR   ? EntryKind::Folder
                            : found->d_type == DT_REG ? EntryKind::File
                                                      : EntryKind::Unknown; // a link, or not told
        entry.statusKnown = false;
        return true;
    }
    bool ReadStatus(ListedEntry& entry) override {
        return StatusAt(dirfd(dir_.Get()), entry.name, entry.status);
    }

  private:
    UniqueDir dir_;
};

} // namespace

bool StatusAt(int folder, const char* name, EntryStatus& status) {
    struct statx found;
    if (statx(folder, name, AT_STATX_SYNC_AS_STAT, kStatMask, &found) != 0 &&
        statx(folder, name, AT_STATX_SYNC_AS_STAT | AT_SYMLINK_NOFOLLOW, kStatMask, &found) != 0)
        return false;
    const bool isSpecial = S_ISFIFO(found.stx_mode) || S_ISSOCK(found.stx_mode) ||
                           S_ISCHR(found.stx_mode) || S_ISBLK(found.stx_mode);
    status = EntryStatus{};
    status.kind = S_ISDIR(found.stx_mode) ? EntryKind::Folder
                  : isSpecial             ? EntryKind::Device
                                          : EntryKind::File;
    status.readOnly = (found.stx_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
    status.size = found.stx_size;
    status.lastAccessTime = TimeOf(found.stx_atime);
    status.lastWriteTime = TimeOf(found.stx_mtime);
    // Without a birth time the last write is the best bound: nothing is written before it exists.
    status.creationTime =
        (found.stx_mask & STATX_BTIME) ? TimeOf(found.stx_btime) : status.lastWriteTime;
    return true;
}

std::unique_ptr<FolderListing> ListFolder(const char* pattern, std::error_code& error) {
    if (pattern[0] == '\0') {
        error = FromErrno(ENOENT);
        return nullptr;
    }
    std::string resolved;
    if ((error = AbsoluteFromCurrentFolder(pattern, resolved)))
        return nullptr;
    const std::size_t slash = resolved.rfind('/');
    const std::string folder = slash == 0 ? std::string("/") : resolved.substr(0, slash);
    const std::string_view name = std::string_view(resolved).substr(slash + 1);
    if (name.empty()) { // no entry has an empty name
        error = FromErrno(ENOENT);
        return nullptr;
    }

    if (name.find_first_of("*?") == name.npos) {
        ListedEntry entry{};
        if (!StatusAt(AT_FDCWD, resolved.c_str(), entry.status)) {
            error = FromErrno(errno);
            return nullptr;
        }
        entry.SetName(name);
        entry.statusKnown = true;
        std::unique_ptr<FolderListing> listing(new (std::nothrow) OneEntry(entry));
        if (!listing)
            error = FromErrno(ENOMEM);
        return listing;
    }

    UniqueDir dir(opendir(folder.c_str()));
    if (!dir) {
        error = FromErrno(errno);
        return nullptr;
    }
    std::unique_ptr<FolderListing> listing(new (std::nothrow) Directory(std::move(dir)));
    if (!listing)
        error = FromErrno(ENOMEM);
    return listing;
}

} // namespace taxlink::posix
