/*
 * Keeps a process-wide list of open folder descriptors, each with its path. AnchorFolder adds an
 * entry and nothing takes one out; RefreshAnchorOf reads a descriptor number out of a path, finds
 * its entry and, if that folder was removed, opens the path again under the same number. Both hold
 * the mutex while they use the list.
 */
#include "platform/Unix/FolderAnchors.h"

#include "platform/Unix/Owners.h"

#include "platform/Unix/DocumentsFolder.h"

#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace taxlink::posix {

namespace {

constexpr char kDescriptorFolders[] = "/proc/self/fd/";

// Every anchor with the folder path it was opened for; they live as long as the process, since
// log4cxx keeps the names.
struct Anchors {
    std::mutex mutex;
    std::vector<std::pair<int, std::string>> folders;
};

Anchors& TheAnchors() {
    static Anchors anchors;
    return anchors;
}

int OpenFolder(const std::string& folder) {
    return open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

} // namespace

int AnchorFolder(const std::string& folder) {
    const int fd = OpenFolder(folder);
    if (fd < 0)
        return -1;
    Anchors& anchors = TheAnchors();
    const std::lock_guard<std::mutex> held(anchors.mutex);
    anchors.folders.emplace_back(fd, folder);
    return fd;
}

void RefreshAnchorOf(const std::string& path) {
    constexpr std::size_t prefix = sizeof kDescriptorFolders - 1;
    if (path.compare(0, prefix, kDescriptorFolders) != 0)
        return;
    const std::size_t end = path.find('/', prefix);
    if (end == std::string::npos || end == prefix)
        return;
    int number = 0;
    for (std::size_t i = prefix; i < end; ++i) {
        // Checking before the multiplication keeps the number at 10000009 or less, so a long run
        // of digits cannot overflow the int.
        if (path[i] < '0' || path[i] > '9' || number > 1'000'000)
            return;
        number = number * 10 + (path[i] - '0');
    }
    Anchors& anchors = TheAnchors();
    const std::lock_guard<std::mutex> held(anchors.mutex);
    // A number that is not in the list belongs to some other descriptor, which must not be
    // replaced.
    for (const auto& [fd, folder] : anchors.folders) {
        if (fd != number)
            continue;
        struct stat status;
        // A removed folder keeps its descriptor but no longer any name.
        if (fstat(fd, &status) == 0 && status.st_nlink > 0)
            return;
        if (!MakeFolders(folder))
            return;
        const UniqueFd fresh(OpenFolder(folder));
        // dup3 swaps the folder behind the old number in one step, so names already given out stay
        // valid. Close-on-exec is not inherited by the copy and has to be asked for again. If the
        // open failed, the old descriptor stays.
        if (fresh)
            dup3(fresh.Get(), fd, O_CLOEXEC);
        return;
    }
}

} // namespace taxlink::posix
