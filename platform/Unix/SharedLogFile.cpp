#include "platform/SharedLogFile.h"
#include "platform/Native.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace taxlink::posix {

namespace {

// The bytes that name the file on disk: the runtime's multibyte encoding, as log4cxx forms them.
std::optional<std::string> OsPath(const std::wstring& path) {
    std::vector<char> bytes(path.size() * MB_LEN_MAX + 1);
    const std::size_t n = std::wcstombs(bytes.data(), path.c_str(), bytes.size());
    if (n == static_cast<std::size_t>(-1))
        return std::nullopt;
    return std::string(bytes.data(), n);
}

// The lock is the log file's folder, which a roll never moves: flock on it needs no file of
// its own, and the kernel drops it with the process.
class FolderLock final : public ProcessLock {
  public:
    explicit FolderLock(std::string folder) : folder_(std::move(folder)) {}
    ~FolderLock() override { Release(); }

    bool Acquire() override {
        Release();
        const int fd = open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return false;
        int locked;
        do
            locked = flock(fd, LOCK_EX);
        while (locked != 0 && errno == EINTR);
        if (locked != 0) {
            close(fd);
            return false;
        }
        fd_ = fd;
        return true;
    }

    void Release() override {
        if (fd_ >= 0)
            close(fd_);
        fd_ = -1;
    }

  private:
    std::string folder_;
    int fd_ = -1;
};

class PosixSharedLogFile final : public SharedLogFileApi {
  public:
    std::unique_ptr<ProcessLock> LockFor(const std::wstring& path) override {
        const std::optional<std::string> file = OsPath(path);
        if (!file)
            return nullptr;
        const std::size_t slash = file->rfind('/');
        std::string folder = slash == std::string::npos ? "." : file->substr(0, slash);
        if (folder.empty())
            folder = "/";
        return std::make_unique<FolderLock>(std::move(folder));
    }

    std::optional<FileIdentity> IdentityOf(const std::wstring& path) override {
        const std::optional<std::string> file = OsPath(path);
        struct stat status;
        if (!file || stat(file->c_str(), &status) != 0)
            return std::nullopt;
        return FileIdentity{static_cast<std::uint64_t>(status.st_dev),
                            static_cast<std::uint64_t>(status.st_ino)};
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
