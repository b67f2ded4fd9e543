#include "platform/LogPlatform.h"
#include "platform/Native.h"
#include "platform/ReplaceFile.h"

#include "platform/Unix/CodeSet.h"
#include "platform/Unix/ExecutablePath.h"
#include "platform/Unix/FileIo.h"
#include "platform/Unix/FolderAnchors.h"
#include "platform/Unix/FolderWalk.h"
#include "platform/Unix/Owners.h"
#include "platform/Unix/TextConversion.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <langinfo.h>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace taxlink::posix {

namespace {

bool IsAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::u16string Widened(std::string_view ascii) {
    return {ascii.begin(), ascii.end()};
}

// A name for `name` that log4cxx, writing its names out through the runtime locale, turns back
// into the same bytes: decoded by the locale's own code set when it can be.
std::u16string LocaleDecoded(std::string_view name) {
    std::u16string wide;
    for (const std::string& codeSet :
         {CodeSetFromName(nl_langinfo(CODESET)).iconvName, AnsiCodeSet().iconvName})
        if (ToUtf16(codeSet, name.data(), name.size(), wide))
            return wide;
    return Widened(name); // nothing decodes it; log4cxx will name something else
}

// The replace's steps on Linux: the temporary file is owner-only (it names the user's log,
// which is the user's own), created without following a link.
class PosixReplaceSteps final : public ReplaceSteps {
  public:
    explicit PosixReplaceSteps(const char* target) : target_(target) {}

    bool TargetMayBeReplaced() override {
        // rename() would replace a read-only file; opening it for writing, as a plain rewrite
        // does, would fail and leave it alone, which is what its owner asked for. The mode bits
        // count even for root, as the read-only attribute does on Windows.
        struct stat status;
        if (stat(target_.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
            (status.st_mode & 0222) == 0)
            return false;
        return faccessat(AT_FDCWD, target_.c_str(), W_OK, AT_EACCESS) == 0 || errno == ENOENT;
    }

    // Exclusive creation keeps the replace safe even when the source of randomness is not there.
    std::uint64_t RandomValue(int) override {
        std::uint64_t value = 0;
        if (getrandom(&value, sizeof value, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof value))
            value = static_cast<std::uint64_t>(
                        std::chrono::steady_clock::now().time_since_epoch().count()) ^
                    (static_cast<std::uint64_t>(getpid()) << 40);
        return value;
    }

    Created CreateTemporary(const std::string& suffix) override {
        temporary_ = target_ + suffix;
        file_.Reset(
            open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (file_)
            return Created::Yes;
        return errno == EEXIST ? Created::Taken : Created::Failed;
    }

    bool WriteAndClose(std::string_view content) override {
        const bool written = WriteAll(file_.Get(), content);
        return file_.Close() && written;
    }

    bool MoveOverTarget() override { return rename(temporary_.c_str(), target_.c_str()) == 0; }

    void RemoveTemporary() override { unlink(temporary_.c_str()); }

  private:
    std::string target_;
    std::string temporary_;
    UniqueFd file_;
};

// A path below the documents folder taken apart: the folder part below the documents folder and
// the last name.
struct TreePath {
    std::string folder; // "" for the documents folder itself
    std::string leaf;   // "" for the documents folder itself
};

// A folder of the held tree: shared with the tree, which keeps it for the rest of the start.
struct HeldFolder {
    Reached reached = Reached::Refused;
    std::shared_ptr<const UniqueFd> fd; // set when reached
    int Get() const { return fd ? fd->Get() : -1; }
};

// The folder that the log tree hangs off (the documents folder), opened and checked once
// (FolderWalk.h) and held: every later step below it goes through it, one level at a time, never
// through its path again.
class HeldTree {
  public:
    // Holds `folder` in place of what was held; false (and nothing held) when it is not the
    // user's, or when the tree cannot be named through descriptors (no /proc of the kernel's).
    bool Hold(const std::string& folder) {
        // Made when missing, as the documents folder is: only below a folder of the user's.
        WalkedFolder walked =
            ProcIsTheKernels() ? OpenDocumentsFolder(folder, true) : WalkedFolder{};
        const std::lock_guard<std::mutex> held(mutex_);
        path_ = folder;
        while (path_.size() > 1 && path_.back() == '/')
            path_.pop_back();
        fd_.reset();
        reached_.clear();
        if (walked.reached == Reached::Opened)
            fd_ = std::make_shared<const UniqueFd>(std::move(walked.fd));
        return static_cast<bool>(fd_);
    }

    // Whether the folder `folder` below the held one is reached (its levels checked, and held).
    bool Holds(const std::string& folder) const {
        const std::lock_guard<std::mutex> held(mutex_);
        return fd_ && Reach(folder).reached == Reached::Opened;
    }

    // The tree's folder as a descriptor of its own; an empty owner when the tree is not held.
    UniqueFd TopCopy() const {
        const std::lock_guard<std::mutex> held(mutex_);
        return fd_ ? UniqueFd(fcntl(fd_->Get(), F_DUPFD_CLOEXEC, 0)) : UniqueFd();
    }

    // Where `path` lies in the tree (none for a path outside it, and `refused` when it is in the
    // tree but the tree is not held), with the leaf's folder reached (its levels checked) from
    // the held folder itself.
    std::optional<TreePath> Walk(std::string_view path, HeldFolder& folder, bool& refused) const {
        const std::lock_guard<std::mutex> held(mutex_);
        std::optional<TreePath> split = SplitHeld(path, refused);
        if (!split)
            return split;
        folder = {};
        if (split->leaf != "." && split->leaf != "..")
            folder = Reach(split->folder);
        return split;
    }

    // The tree's folder and `folder` below it opened again, as they were first: for a folder
    // that was removed while the process runs.
    ReopenFolder Reopener(const std::string& folder) const {
        const std::lock_guard<std::mutex> held(mutex_);
        return [top = path_, folder] {
            const WalkedFolder opened = OpenDocumentsFolder(top, true);
            if (opened.reached != Reached::Opened)
                return UniqueFd();
            WalkedFolder walked = WalkUserFolders(opened.fd.Get(), folder, true);
            return walked.reached == Reached::Opened ? std::move(walked.fd) : UniqueFd();
        };
    }

  private:
    // The folder `folder` below the held one, its levels walked and checked once a start: a
    // start asks for the same few folders again and again, and a descriptor checked stays the
    // folder checked. Only folders reached are kept; a missing one is looked for again, as the
    // start may have made it meanwhile. The lock is held.
    HeldFolder Reach(const std::string& folder) const {
        if (folder.empty())
            return {Reached::Opened, fd_};
        if (const auto found = reached_.find(folder); found != reached_.end())
            return {Reached::Opened, found->second};
        const std::size_t slash = folder.rfind('/');
        HeldFolder parent = slash == std::string::npos ? HeldFolder{Reached::Opened, fd_}
                                                       : Reach(folder.substr(0, slash));
        if (parent.reached != Reached::Opened)
            return parent;
        WalkedFolder walked =
            WalkUserFolders(parent.fd->Get(), std::string_view(folder).substr(slash + 1), false);
        if (walked.reached != Reached::Opened)
            return {walked.reached, nullptr};
        auto fd = std::make_shared<const UniqueFd>(std::move(walked.fd));
        reached_.emplace(folder, fd);
        return {Reached::Opened, std::move(fd)};
    }

    // Walk's split of the path, the lock held; none (and `refused`) when the tree is not held.
    std::optional<TreePath> SplitHeld(std::string_view path, bool& refused) const {
        refused = false;
        if (path_.empty() || path.substr(0, path_.size()) != path_)
            return std::nullopt;
        std::string_view rest = path.substr(path_.size());
        if (!rest.empty() && rest.front() != '/' && path_ != "/")
            return std::nullopt;
        while (!rest.empty() && rest.back() == '/')
            rest.remove_suffix(1);
        const std::size_t slash = rest.rfind('/');
        const std::string_view leaf =
            slash == std::string_view::npos ? rest : rest.substr(slash + 1);
        std::string_view folder =
            slash == std::string_view::npos ? std::string_view() : rest.substr(0, slash);
        while (!folder.empty() && folder.front() == '/')
            folder.remove_prefix(1);
        refused = !fd_;
        if (refused)
            return std::nullopt;
        return TreePath{std::string(folder), std::string(leaf)};
    }

    mutable std::mutex mutex_;
    std::string path_;
    std::shared_ptr<const UniqueFd> fd_;
    // The folders below it reached this start, by their path below it.
    mutable std::map<std::string, std::shared_ptr<const UniqueFd>> reached_;
};

// A path of the held tree, its folder open.
struct InTree {
    bool inTree = false; // false: the path lies elsewhere
    HeldFolder folder;   // the leaf's folder (the tree's own for the tree's folder itself)
    std::string leaf;    // empty for the tree's folder itself
    std::string below;   // the leaf's folder below the tree's folder
};

InTree Locate(const HeldTree& tree, std::string_view path) {
    InTree located;
    bool refused = false;
    const std::optional<TreePath> split = tree.Walk(path, located.folder, refused);
    located.inTree = split || refused;
    if (!split)
        return located;
    located.leaf = split->leaf;
    located.below = split->folder;
    return located;
}

// Whether the entry `leaf` in the folder `fd` is the user's own, or nothing is there: a link
// must be the user's, and lead to something of the user's alone.
bool EntryIsUsers(int fd, const char* leaf) {
    struct stat status;
    if (fstatat(fd, leaf, &status, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT || errno == ENOTDIR;
    if (!S_ISLNK(status.st_mode))
        return IsUsersOwn(status);
    if (status.st_uid != EffectiveUser())
        return false;
    if (fstatat(fd, leaf, &status, 0) != 0)
        return errno == ENOENT || errno == ENOTDIR;
    return IsUsersOwn(status);
}

std::string NameThrough(int folder, const std::string& leaf) {
    return DescriptorFolders() + std::to_string(folder) + "/" + leaf;
}

// log4cxx's name for `below` in the folder open on `folder`: plain ASCII up to it.
std::u16string Log4cxxNameThrough(int folder, const std::string& below) {
    return Widened(NameThrough(folder, {})) +
           (IsAscii(below) ? Widened(below) : LocaleDecoded(below));
}

class PosixLogPlatform final : public LogPlatformApi {
  public:
    std::uint32_t ModuleFileName(char* buffer, std::uint32_t size) override {
        if (!buffer || size == 0)
            return 0;
        const std::optional<std::string> path = ExecutablePath();
        if (!path || path->size() >= size) {
            buffer[0] = '\0';
            return 0;
        }
        std::memcpy(buffer, path->c_str(), path->size() + 1);
        return static_cast<std::uint32_t>(path->size());
    }

    void UseUserLocale() override { std::setlocale(LC_ALL, ""); }

    bool LocaleCarriesText() override {
        const std::string codeSet = nl_langinfo(CODESET);
        return codeSet != "ANSI_X3.4-1968" && codeSet != "ASCII" && codeSet != "US-ASCII";
    }

    bool HoldLogTree(const char* folder) override { return tree_.Hold(folder); }

    bool BelongsToUser(const char* path) override { return Judged(Locate(tree_, path), path); }

    bool FolderBelongsToUser(const char* path) override {
        // A folder of the tree reached (opened without following a link, and checked on its
        // descriptor) is a folder of the user's own, which is what the look at the entry would
        // find; it is held for what comes below it. Anything else is looked at as an entry.
        const InTree located = Locate(tree_, path);
        if (located.inTree && located.folder.reached == Reached::Opened && !located.leaf.empty() &&
            tree_.Holds(located.below.empty() ? located.leaf : located.below + "/" + located.leaf))
            return true;
        return Judged(located, path);
    }

    bool KnownAbsent(const char* path) override {
        const InTree located = Locate(tree_, path);
        if (!located.inTree || located.leaf.empty())
            return false;
        if (located.folder.reached != Reached::Opened)
            return located.folder.reached == Reached::Absent; // nothing below a missing folder
        struct stat status;
        return fstatat(located.folder.Get(), located.leaf.c_str(), &status, AT_SYMLINK_NOFOLLOW) !=
                   0 &&
               errno == ENOENT;
    }

    bool FileHolds(const char* path, std::string_view content) override {
        const InTree located = Locate(tree_, path);
        if (located.inTree && (located.folder.reached != Reached::Opened || located.leaf.empty()))
            return false;
        // A link at the name is not followed: the file is then replaced, never written through.
        const std::optional<std::string> held =
            located.inTree ? ReadSmallRegularFileAt(located.folder.Get(), located.leaf,
                                                    content.size(), FollowLinks::No)
                           : ReadSmallRegularFile(path, content.size(), FollowLinks::No);
        return held && *held == content;
    }

    SmallFile ReadSmallFile(const char* path, std::size_t maxBytes) override {
        if (std::optional<std::string> content = ReadSmallRegularFile(path, maxBytes))
            return {SmallFile::Outcome::Read, std::move(*content)};
        struct stat status;
        const bool larger = stat(path, &status) == 0 && S_ISREG(status.st_mode) &&
                            static_cast<std::uint64_t>(status.st_size) > maxBytes;
        return {larger ? SmallFile::Outcome::TooLarge : SmallFile::Outcome::Unreadable, {}};
    }

    bool ReplaceFileContent(const char* path, std::string_view content) override {
        const InTree located = Locate(tree_, path);
        if (located.inTree && (located.folder.reached != Reached::Opened || located.leaf.empty()))
            return false;
        const std::string target =
            located.inTree ? NameThrough(located.folder.Get(), located.leaf) : path;
        PosixReplaceSteps steps(target.c_str());
        return ReplaceByRename(steps, content);
    }

    std::u16string Log4cxxName(const char* path) override {
        // A file of the held tree is named through a descriptor of its checked folder: a folder
        // exchanged for a link after the check changes nothing. So is a file elsewhere whose
        // folder's bytes the runtime locale cannot name: the descriptor's name is plain ASCII.
        // log4cxx keeps using the name for as long as the process runs (it rolls its files by
        // it), so the descriptor stays open.
        InTree located = Locate(tree_, path);
        const std::string_view whole(path);
        if (!located.inTree) {
            if (IsAscii(whole))
                return Widened(whole);
            const std::size_t slash = whole.rfind('/');
            if (slash == std::string_view::npos)
                return LocaleDecoded(whole);
            const std::string folder(slash == 0 ? "/" : whole.substr(0, slash));
            located.leaf = whole.substr(slash + 1);
            UniqueFd opened(open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
            const int fd = AnchorFolder(std::move(opened), [folder] {
                return MakeFolderPath(folder)
                           ? UniqueFd(open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC))
                           : UniqueFd();
            });
            if (fd < 0)
                return LocaleDecoded(whole);
            return Widened(DescriptorFolders() + std::to_string(fd) + "/") +
                   LocaleDecoded(located.leaf);
        }
        // A folder that is missing can only be made in a folder of the user's, which no one else
        // can write: it is named through the tree's own folder (log4cxx then fails on it, as it
        // should), never through the tree's path again.
        if (located.folder.reached == Reached::Absent) {
            const int fd = AnchorFolder(tree_.TopCopy(), tree_.Reopener({}));
            if (fd < 0)
                return {};
            const std::string below =
                located.below.empty() ? located.leaf : located.below + "/" + located.leaf;
            return Log4cxxNameThrough(fd, below);
        }
        if (located.folder.reached != Reached::Opened || located.leaf.empty())
            return {}; // not the user's after all: a name that opens nothing
        // The anchor is a descriptor of its own: it is pointed elsewhere when the folder goes.
        const int fd = AnchorFolder(UniqueFd(fcntl(located.folder.Get(), F_DUPFD_CLOEXEC, 0)),
                                    tree_.Reopener(located.below));
        if (fd < 0)
            return {};
        return Log4cxxNameThrough(fd, located.leaf);
    }

  private:
    // BelongsToUser's answer for `path`, located in the tree: the tree held is judged through
    // its folder, level by level, so that what is judged is what is used.
    static bool Judged(const InTree& located, const char* path) {
        if (!located.inTree)
            return EntryIsUsers(AT_FDCWD, path);
        if (located.folder.reached != Reached::Opened)
            return located.folder.reached == Reached::Absent; // nothing there is no one's
        return located.leaf.empty() || EntryIsUsers(located.folder.Get(), located.leaf.c_str());
    }

    HeldTree tree_;
};

} // namespace

} // namespace taxlink::posix

namespace taxlink::native {
LogPlatformApi& LogPlatform() {
    static posix::PosixLogPlatform platform;
    return platform;
}
} // namespace taxlink::native
