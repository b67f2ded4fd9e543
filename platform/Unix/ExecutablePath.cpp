#include "platform/Unix/ExecutablePath.h"

#include <climits>
#include <cstdlib>
#include <linux/magic.h>
#include <sys/auxv.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>
#include <vector>

namespace taxlink::posix {

namespace {

std::optional<std::string> FromProc() {
    if (!ProcIsTheKernels())
        return std::nullopt;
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

// The exec path made absolute against the start folder and resolved through its links (the
// engine sits beside the program itself, not beside a link to it); none for a path that names
// no regular file now.
std::optional<std::string> ResolvedStartPath() {
    const char* const started = reinterpret_cast<const char*>(getauxval(AT_EXECFN));
    if (!started || !*started)
        return std::nullopt;
    std::string path;
    if (started[0] != '/') {
        char folder[PATH_MAX];
        if (!getcwd(folder, sizeof folder) || folder[0] != '/')
            return std::nullopt;
        path.assign(folder).append("/");
    }
    path.append(started);
    char resolved[PATH_MAX];
    struct stat status;
    if (!realpath(path.c_str(), resolved) || resolved[0] != '/' || stat(resolved, &status) != 0 ||
        !S_ISREG(status.st_mode))
        return std::nullopt;
    return std::string(resolved);
}

// Found once: the log's name and the engine's folder come from the same answer, and the start
// path is resolved (a readlink a level) only where /proc cannot tell.
const std::optional<std::string>& StartPath() {
    static const std::optional<std::string> path = [] {
        std::optional<std::string> found = FromProc();
        return found ? found : ResolvedStartPath();
    }();
    return path;
}

} // namespace

void RememberStartPath() {
    StartPath();
}

std::optional<std::string> ExecutablePath() {
    return StartPath();
}

std::string FolderOf(const std::string& absolutePath) {
    const std::size_t slash = absolutePath.rfind('/');
    return slash == 0 || slash == std::string::npos ? "/" : absolutePath.substr(0, slash);
}

bool ProcIsTheKernels() {
    // The descriptors' folder is reached through /proc and /proc/self: the kernel's there is
    // the kernel's all the way.
    static const bool kernels = [] {
        struct statfs system;
        return statfs("/proc/self/fd/", &system) == 0 && system.f_type == PROC_SUPER_MAGIC;
    }();
    return kernels;
}

} // namespace taxlink::posix
