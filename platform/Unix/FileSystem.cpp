// The file-system seam on Linux: readdir, statx, mkdir, the XDG documents folder and the
// current folder, answered natively. The Windows rules the library follows are its own, above.
#include "platform/NativeFileSystem.h"

#include "platform/SpecialFolder.h"
#include "platform/Unix/DirectoryListing.h"
#include "platform/Unix/DocumentsFolder.h"
#include "platform/Unix/ErrnoError.h"
#include "platform/Unix/FileIo.h"
#include "platform/Unix/FileTimes.h"
#include "platform/Unix/FolderWalk.h"
#include "platform/Unix/FullPath.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <optional>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace taxlink::posix {

namespace {

constexpr std::int32_t kFolderNumberMask = 0xFF;
constexpr std::int32_t kFolderFlagMask = 0xFF00;

// HOME, else the account database's home of the effective user, as the shells and desktop
// programs take it when HOME is unset. A HOME that is set, even to nothing usable, stands.
std::optional<std::string> HomeFolder() {
    if (const char* home = std::getenv("HOME"))
        return std::string(home);
    long room = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(room > 0 ? static_cast<std::size_t>(room) : 16384);
    for (;;) {
        struct passwd entry;
        struct passwd* found = nullptr;
        const int failed =
            getpwuid_r(EffectiveUser(), &entry, buffer.data(), buffer.size(), &found);
        if (failed == ERANGE && buffer.size() < (1u << 20)) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        if (failed != 0 || !found || !found->pw_dir)
            return std::nullopt;
        return std::string(found->pw_dir);
    }
}

class PosixLocalTime final : public LocalTimeApi {
  public:
    bool UtcToLocal(const FileTime& utc, FileTime& local) override {
        return UtcToLocalFileTime(utc, local);
    }
    bool ToFields(const FileTime& time, TimeFields& fields) override {
        return FileTimeToFields(time, fields);
    }
    std::int64_t LocalToTimeValue(std::tm& fields) override { return std::mktime(&fields); }
};

class PosixFileSystem final : public FileSystemApi {
  public:
    PathStyle Style() const override { return PathStyle::Posix; }

    std::unique_ptr<FolderListing> List(const char* pattern, std::error_code& error) override {
        return ListFolder(pattern, error);
    }

    std::error_code Status(const char* path, EntryStatus& status) override {
        return StatusAt(AT_FDCWD, path, status) ? std::error_code() : FromErrno(errno);
    }

    std::error_code MakeFolder(const char* path) override {
        // Owner-only, as a Windows user's own folders are: the folders made hold the user's log.
        return mkdir(path, 0700) == 0 ? std::error_code() : FromErrno(errno);
    }

    // The documents folder is the one special folder the desktop convention names; it has no
    // default place apart from the configured one.
    bool SpecialFolder(std::int32_t folder, bool retry, std::string& path) override {
        if ((folder & ~(kFolderNumberMask | kFolderFlagMask)) != 0 ||
            (folder & kFolderNumberMask) != kCsidlPersonal)
            return false;
        const std::optional<std::string> home = HomeFolder();
        const auto found =
            DocumentsFolderPath(home ? home->c_str() : nullptr, std::getenv("XDG_CONFIG_HOME"));
        if (!found || found->size() + 1 > kMaxNativePathBytes)
            return false;
        struct stat status;
        const bool exists = stat(found->c_str(), &status) == 0 && S_ISDIR(status.st_mode);
        const bool create = retry || (folder & kCsidlFlagCreate) != 0;
        // Made only below a folder of the user's, one level at a time through descriptors.
        if (!exists && !(create && OpenDocumentsFolder(*found, true).reached == Reached::Opened))
            return false;
        path = *found;
        return true;
    }

    std::error_code AbsolutePath(const char* path, std::string& absolute) override {
        return AbsoluteFromCurrentFolder(path, absolute);
    }

    LocalTimeApi& LocalTime() override { return localTime_; }

  private:
    PosixLocalTime localTime_;
};

} // namespace

} // namespace taxlink::posix

namespace taxlink::native {
FileSystemApi& FileSystem() {
    static posix::PosixFileSystem fileSystem;
    return fileSystem;
}
} // namespace taxlink::native
