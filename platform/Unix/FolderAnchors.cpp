#include "platform/Unix/FolderAnchors.h"


#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace taxlink::posix {

namespace {

constexpr char kDescriptorFolders[] = "/proc/self/fd/";

struct Anchor {
    int fd;
    ReopenFolder reopen;
};

// Every anchor with the way to open its folder again; they live as long as the process, since
// log4cxx keeps the names.
struct Anchors {
    std::mutex mutex;
    std::vector<Anchor> folders;
};

Anchors& TheAnchors() {
    static Anchors anchors;
    return anchors;
}

// The descriptor a path "/proc/self/fd/N/..." leads through, with `end` at the separator after
// its number; -1 for any other path.
int DescriptorOf(const std::string& path, std::size_t& end) {
    constexpr std::size_t prefix = sizeof kDescriptorFolders - 1;
    if (path.compare(0, prefix, kDescriptorFolders) != 0)
        return -1;
    end = path.find('/', prefix);
    if (end == std::string::npos || end == prefix)
        return -1;
    int number = 0;
    for (std::size_t i = prefix; i < end; ++i) {
        if (path[i] < '0' || path[i] > '9' || number > 1'000'000)
            return -1;
        number = number * 10 + (path[i] - '0');
    }
    return number;
}

} // namespace

int AnchorFolder(UniqueFd folder, ReopenFolder reopen) {
    if (!folder)
        return -1;
    Anchors& anchors = TheAnchors();
    const std::lock_guard<std::mutex> held(anchors.mutex);
    const int fd = folder.Release();
    anchors.folders.push_back({fd, std::move(reopen)});
    return fd;
}

const char* DescriptorFolders() {
    return kDescriptorFolders;
}

AnchoredName ThroughAnchor(const std::string& path) {
    std::size_t end = 0;
    const int number = DescriptorOf(path, end);
    if (number < 0 || end + 1 >= path.size() || path[end + 1] == '/')
        return {AT_FDCWD, path};
    Anchors& anchors = TheAnchors();
    const std::lock_guard<std::mutex> held(anchors.mutex);
    for (const Anchor& anchor : anchors.folders)
        if (anchor.fd == number)
            return {number, path.substr(end + 1)};
    return {AT_FDCWD, path};
}

void RefreshAnchorOf(const std::string& path) {
    std::size_t end = 0;
    const int number = DescriptorOf(path, end);
    if (number < 0)
        return;
    Anchors& anchors = TheAnchors();
    const std::lock_guard<std::mutex> held(anchors.mutex);
    for (const Anchor& anchor : anchors.folders) {
        if (anchor.fd != number)
            continue;
        struct stat status;
        // A removed folder keeps its descriptor but no longer any name.
        if (fstat(anchor.fd, &status) == 0 && status.st_nlink > 0)
            return;
        const UniqueFd fresh(anchor.reopen ? anchor.reopen() : UniqueFd());
        if (fresh)
            dup3(fresh.Get(), anchor.fd, O_CLOEXEC);
        return;
    }
}

} // namespace taxlink::posix
