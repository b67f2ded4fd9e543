/*
 * Moves whole byte strings through raw descriptors, carrying on after partial transfers and
 * repeating calls that a signal interrupted.
 */
#include "platform/Unix/FileIo.h"

#include "platform/Unix/Owners.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace taxlink::posix {

bool WriteAll(int fd, std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        // Zero counts as failure too, since repeating such a call might never end. Bytes already
        // written stay written when this returns false.
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

std::optional<std::string> ReadSmallRegularFile(const std::string& path, std::size_t maxBytes,
                                                FollowLinks links) {
    // Non-blocking: opening a FIFO would otherwise wait for a writer.
    const UniqueFd owner(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY |
                                                (links == FollowLinks::No ? O_NOFOLLOW : 0)));
    if (!owner)
        return std::nullopt;
    const int fd = owner.Get();
    std::optional<std::string> content;
    struct stat status;
    // Type and size are taken from the open descriptor, not the path, so they describe the very
    // file that is read even if the path is replaced meanwhile.
    if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode) &&
        static_cast<std::size_t>(status.st_size) <= maxBytes) {
        // Read to the limit and one byte past it, in case the file grew since fstat.
        std::string bytes(maxBytes + 1, '\0');
        std::size_t done = 0;
        bool failed = false;
        while (done < bytes.size()) {
            const ssize_t n = read(fd, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                failed = true;
            if (n <= 0)
                break;
            done += static_cast<std::size_t>(n);
        }
        // With maxBytes 4 the buffer holds 5: a file of 4 bytes gives done 4 and is returned, one
        // grown to 5 is refused rather than cut. An empty file gives an empty string, not none.
        if (!failed && done <= maxBytes) {
            bytes.resize(done);
            content = std::move(bytes);
        }
    }
    return content;
}

} // namespace taxlink::posix
