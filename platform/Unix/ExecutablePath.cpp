#include "platform/Unix/ExecutablePath.h"

#include <unistd.h>
#include <vector>

namespace taxlink::posix {

std::optional<std::string> ExecutablePath() {
    // readlink cuts silently at the buffer's end: a result that fills it may have been cut.
    for (std::size_t room = 256; room <= 65536; room *= 4) {
        std::vector<char> buffer(room);
        const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n <= 0)
            return std::nullopt;
        if (static_cast<std::size_t>(n) < buffer.size()) {
            std::string path(buffer.data(), static_cast<std::size_t>(n));
            if (path.front() != '/')
                return std::nullopt;
            return path;
        }
    }
    return std::nullopt;
}

std::string FolderOf(const std::string& absolutePath) {
    const std::size_t slash = absolutePath.rfind('/');
    return slash == 0 || slash == std::string::npos ? "/" : absolutePath.substr(0, slash);
}

} // namespace taxlink::posix
