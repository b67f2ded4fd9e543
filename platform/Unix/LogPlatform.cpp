#include "platform/LogPlatform.h"
#include "platform/Native.h"
#include "platform/ReplaceFile.h"

#include "platform/Unix/CodeSet.h"
#include "platform/Unix/ExecutablePath.h"
#include "platform/Unix/FileIo.h"
#include "platform/Unix/FolderAnchors.h"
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

    bool BelongsToUser(const char* path) override {
        // Nothing there (also below a file) is no one's.
        const auto absent = [] { return errno == ENOENT || errno == ENOTDIR; };
        struct stat status;
        if (lstat(path, &status) != 0)
            return absent();
        if (status.st_uid != geteuid())
            return false;
        if (!S_ISLNK(status.st_mode))
            return true;
        if (stat(path, &status) != 0)
            return absent();
        return status.st_uid == geteuid();
    }

    bool FileHolds(const char* path, std::string_view content) override {
        // A link at the name is not followed: the file is then replaced, never written through.
        const std::optional<std::string> held =
            ReadSmallRegularFile(path, content.size(), FollowLinks::No);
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
        PosixReplaceSteps steps(path);
        return ReplaceByRename(steps, content);
    }

    std::u16string Log4cxxName(const char* path) override {
        const std::string_view whole(path);
        if (IsAscii(whole))
            return Widened(whole);
        // The folder is reached through a descriptor of our own, whose name is plain ASCII
        // whatever bytes the folder's own name holds. log4cxx keeps using the name for as long
        // as the process runs (it rolls its files by it), so the descriptor stays open.
        const std::size_t slash = whole.rfind('/');
        if (slash == std::string_view::npos)
            return LocaleDecoded(whole);
        const std::string folder(slash == 0 ? "/" : whole.substr(0, slash));
        const int fd = AnchorFolder(folder);
        if (fd < 0)
            return LocaleDecoded(whole);
        return Widened("/proc/self/fd/" + std::to_string(fd) + "/") +
               LocaleDecoded(whole.substr(slash + 1));
    }
};

} // namespace

} // namespace taxlink::posix

namespace taxlink::native {
LogPlatformApi& LogPlatform() {
    static posix::PosixLogPlatform platform;
    return platform;
}
} // namespace taxlink::native
