#include "platform/SharedLogFile.h"
#include "platform/Native.h"

#include "platform/Unix/FileIo.h"
#include "platform/Unix/FolderAnchors.h"
#include "platform/Unix/FolderWalk.h"
#include "platform/Unix/Owners.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <fcntl.h>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace taxlink::posix {

namespace {

using Clock = std::chrono::steady_clock;

// The bytes that name the file on disk: the runtime's multibyte encoding, as log4cxx forms them.
std::optional<std::string> OsPath(const std::wstring& path) {
    std::vector<char> bytes(path.size() * MB_LEN_MAX + 1);
    const std::size_t n = std::wcstombs(bytes.data(), path.c_str(), bytes.size());
    if (n == static_cast<std::size_t>(-1) || n == 0)
        return std::nullopt;
    return std::string(bytes.data(), n);
}

bool IsOwnRegularFile(const struct stat& status) {
    return S_ISREG(status.st_mode) && status.st_uid == EffectiveUser();
}

// A lock file of the user's beside the log: created owner-only, never through a link, and used
// only when it is a regular file of the effective user, so no one else can open it to take the
// lock. (A lock on the log's folder could be taken by anyone able to read the folder.)
class LockFile final : public ProcessLock {
  public:
    explicit LockFile(std::string path) : path_(std::move(path)) {}
    ~LockFile() override { Release(); }
    LockFile(const LockFile&) = delete;
    LockFile& operator=(const LockFile&) = delete;

    bool Acquire(std::chrono::milliseconds bound) override {
        // A child forked since the open shares its description, and with it any lock on it
        // (a parent's hold included): the child takes one of its own.
        if (fd_ && opener_ != getpid())
            Close();
        if (held_)
            return true;
        if (!fd_ && !OpenFile())
            return false;
        const Clock::time_point deadline = Clock::now() + bound;
        auto pause = std::chrono::milliseconds(1);
        for (;;) {
            if (flock(fd_.Get(), LOCK_EX | LOCK_NB) == 0)
                return held_ = true;
            if (errno == EINTR)
                continue;
            if (errno != EWOULDBLOCK)
                return false;
            const Clock::time_point now = Clock::now();
            if (now >= deadline)
                return false;
            std::this_thread::sleep_for(std::min<Clock::duration>(pause, deadline - now));
            pause = std::min(pause * 2, std::chrono::milliseconds(16));
        }
    }

    void Release() override {
        // Explicitly: closing would leave the lock with a forked child that shares the
        // description.
        if (held_)
            flock(fd_.Get(), LOCK_UN);
        held_ = false;
    }

  private:
    bool OpenFile() {
        UniqueFd fd(
            open(path_.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600));
        if (!fd)
            return false;
        struct stat status;
        if (fstat(fd.Get(), &status) != 0 || !IsOwnRegularFile(status))
            return false;
        fd_ = std::move(fd);
        opener_ = getpid();
        return true;
    }

    void Close() {
        fd_.Reset();
        held_ = false;
    }

    std::string path_;
    UniqueFd fd_;
    pid_t opener_ = 0;
    bool held_ = false;
};

class PosixAppendingFile final : public AppendingFile {
  public:
    explicit PosixAppendingFile(UniqueFd fd) : fd_(std::move(fd)) {}
    bool Append(const char* data, std::size_t size, std::string& reason) override {
        while (size > 0) {
            const ssize_t n = write(fd_.Get(), data, size);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                reason = n < 0 ? std::strerror(errno) : "nothing written";
                return false;
            }
            data += n;
            size -= static_cast<std::size_t>(n);
        }
        return true;
    }

  private:
    UniqueFd fd_;
};

// The lock file's path: "<log>.lock" beside the log, or, for a log whose name leaves no room for
// the suffix, a shorter name of the log's own (its start and a hash of the whole name), the same
// for every process that names the file.
std::string LockPathOf(const std::string& path) {
    constexpr std::string_view kSuffix = ".lock";
    const std::size_t slash = path.find_last_of('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t nameLength = path.size() - nameStart;
    if (nameLength + kSuffix.size() <= NAME_MAX)
        return path + std::string(kSuffix);
    std::uint64_t hash = 14695981039346656037ull;
    for (std::size_t i = nameStart; i < path.size(); ++i)
        hash = (hash ^ static_cast<unsigned char>(path[i])) * 1099511628211ull;
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    const std::size_t kept = NAME_MAX - kSuffix.size() - 1 - 16;
    return path.substr(0, nameStart + kept) + "." + hex + std::string(kSuffix);
}

class PosixSharedFile final : public SharedFile {
  public:
    explicit PosixSharedFile(std::string path)
        : path_(std::move(path)), at_(ThroughAnchor(path_)), lock_(LockPathOf(path_)) {}

    ProcessLock& Lock() override { return lock_; }

    std::optional<FileState> Current() override {
        struct stat status;
        if (fstatat(at_.at, at_.name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0)
            return std::nullopt;
        return FileState{
            {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)},
            static_cast<std::uint64_t>(status.st_size)};
    }

    bool Prepare() override {
        RefreshAnchorOf(path_);
        checked_ = {};
        if (const std::optional<bool> plain = IsOwnRegularFileAtPath())
            return *plain;
        // Created here rather than by log4cxx, which would make it readable by everyone.
        const std::size_t slash = path_.find_last_of('/');
        if (slash != std::string::npos && slash > 0 && !MakeFolderPath(path_.substr(0, slash)))
            return false;
        UniqueFd(openat(at_.at, at_.name.c_str(),
                        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        // Another start may have made it meanwhile: what counts is what is there now.
        return IsOwnRegularFileAtPath().value_or(false);
    }

    std::optional<FileState> Prepared() override {
        if (!checked_.fd)
            return Current();
        return FileState{{static_cast<std::uint64_t>(checked_.device),
                          static_cast<std::uint64_t>(checked_.inode)},
                         checked_.length};
    }

    void Opened() override {
        const UniqueFd fd(
            openat(at_.at, at_.name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        if (!fd)
            return;
        struct stat status;
        if (fstat(fd.Get(), &status) == 0 && IsOwnRegularFile(status) && status.st_size == 0)
            fchmod(fd.Get(), status.st_mode & 0600);
    }

    std::unique_ptr<AppendingFile> OpenForAppending() override {
        // The file Prepare() has just opened and checked serves while it is still the one at
        // the path (log4cxx opens its own in between).
        Checked checked = std::move(checked_);
        struct stat now;
        if (checked.fd && fstatat(at_.at, at_.name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
            now.st_dev == checked.device && now.st_ino == checked.inode)
            return std::make_unique<PosixAppendingFile>(std::move(checked.fd));
        UniqueFd fd(openat(at_.at, at_.name.c_str(),
                           O_WRONLY | O_APPEND | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
        struct stat status;
        if (!fd || fstat(fd.Get(), &status) != 0 || !IsOwnRegularFile(status))
            return nullptr;
        return std::make_unique<PosixAppendingFile>(std::move(fd));
    }

  private:
    // Whether what the path opens is a regular file of the user's; nothing when there is none.
    // Opened for writing without waiting and never through a link: a pipe without a reader
    // refuses at once, one with a reader and a device are seen for what they are once open.
    // One that is, opened for appending, is kept for OpenForAppending.
    std::optional<bool> IsOwnRegularFileAtPath() {
        UniqueFd fd(openat(at_.at, at_.name.c_str(),
                           O_WRONLY | O_APPEND | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
        if (!fd)
            return errno == ENOENT ? std::nullopt : std::optional<bool>(false);
        struct stat status;
        if (fstat(fd.Get(), &status) != 0 || !IsOwnRegularFile(status))
            return false;
        checked_ = {std::move(fd), status.st_dev, status.st_ino,
                    static_cast<std::uint64_t>(status.st_size)};
        return true;
    }

    // The file Prepare() last found at the path, which file that was and its length then.
    struct Checked {
        UniqueFd fd;
        dev_t device = 0;
        ino_t inode = 0;
        std::uint64_t length = 0;
    };

    std::string path_;
    AnchoredName at_; // the path as this layer reaches it
    LockFile lock_;
    Checked checked_;
};

class PosixSharedLogFile final : public SharedLogFileApi {
  public:
    std::unique_ptr<SharedFile> Open(const std::wstring& path) override {
        std::optional<std::string> file = OsPath(path);
        if (!file)
            return nullptr;
        return std::make_unique<PosixSharedFile>(std::move(*file));
    }

    // As log4cxx's locale encoder: ASCII as it is, every other character through the locale,
    // '?' for one the locale's code set lacks.
    std::string DefaultEncoded(const std::wstring& text) override {
        std::string bytes;
        bytes.reserve(text.size());
        std::mbstate_t state{};
        char character[MB_LEN_MAX];
        for (const wchar_t c : text) {
            if (c >= 0 && c < 0x80 && std::mbsinit(&state)) {
                bytes += static_cast<char>(c);
                continue;
            }
            const std::size_t n = std::wcrtomb(character, c, &state);
            if (n == static_cast<std::size_t>(-1)) {
                bytes += '?';
                state = std::mbstate_t{};
            } else {
                bytes.append(character, n);
            }
        }
        return bytes;
    }
};

} // namespace

} // namespace taxlink::posix

namespace taxlink::native {
SharedLogFileApi& SharedLogFile() {
    static posix::PosixSharedLogFile platform;
    return platform;
}
} // namespace taxlink::native
