#include "platform/LogPlatform.h"

#include "platform/Unix/ExecutablePath.h"
#include "platform/Unix/FileIo.h"

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <string>
#include <unistd.h>

namespace taxlink::posix {

namespace {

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

    bool ReplaceFileContent(const char* path, std::string_view content) override {
        // Beside the target, so that the move stays within one file system. The name is this
        // process's own (no live process shares its number), so one a crashed start left behind
        // is simply overwritten.
        const std::string temporary = std::string(path) + "." + std::to_string(getpid()) + ".tmp";
        const int fd =
            open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0)
            return false;
        const bool written = WriteAll(fd, content);
        if (close(fd) != 0 || !written || rename(temporary.c_str(), path) != 0) {
            unlink(temporary.c_str());
            return false;
        }
        return true;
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
