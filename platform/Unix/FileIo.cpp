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

namespace {

// Non-blocking: opening a FIFO would otherwise wait for a writer.
int OpenToRead(int folder, const std::string& path, FollowLinks links) {
    return openat(folder, path.c_str(),
                  O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY |
                      (links == FollowLinks::No ? O_NOFOLLOW : 0));
}

std::optional<std::string> ReadOpened(int fd, const struct stat& status, std::size_t maxBytes) {
    std::optional<std::string> content;
    if (S_ISREG(status.st_mode) && static_cast<std::size_t>(status.st_size) <= maxBytes) {
        // Read to the limit and one byte past it, in case the file grew since fstat.
        std::string bytes(maxBytes + 1, '\0');
        const std::size_t size = static_cast<std::size_t>(status.st_size);
        std::size_t done = 0;
        bool failed = false;
        while (done < bytes.size()) {
            const std::size_t asked = bytes.size() - done;
            const ssize_t n = read(fd, bytes.data() + done, asked);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                failed = true;
            if (n <= 0)
                break;
            done += static_cast<std::size_t>(n);
            // A read of a regular file that stops short at the length fstat gave has met the
            // file's end: no further read to be told so.
            if (static_cast<std::size_t>(n) < asked && done == size)
                break;
        }
        if (!failed && done <= maxBytes) {
            bytes.resize(done);
            content = std::move(bytes);
        }
    }
    return content;
}

} // namespace

std::optional<std::string> ReadSmallRegularFile(const std::string& path, std::size_t maxBytes,
                                                FollowLinks links) {
    return ReadSmallRegularFileAt(AT_FDCWD, path, maxBytes, links);
}

std::optional<std::string> ReadSmallRegularFileAt(int folder, const std::string& name,
                                                  std::size_t maxBytes, FollowLinks links) {
    const UniqueFd owner(OpenToRead(folder, name, links));
    struct stat status;
    if (!owner || fstat(owner.Get(), &status) != 0)
        return std::nullopt;
    return ReadOpened(owner.Get(), status, maxBytes);
}

uid_t EffectiveUser() {
    static const uid_t user = geteuid();
    return user;
}

bool IsUsersOwn(const struct stat& status) {
    return status.st_uid == EffectiveUser() && (status.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

UserFileRead ReadSmallUserFile(const std::string& path, std::size_t maxBytes,
                               std::string& content) {
    const UniqueFd owner(OpenToRead(AT_FDCWD, path, FollowLinks::Yes));
    struct stat status;
    if (!owner || fstat(owner.Get(), &status) != 0 || !S_ISREG(status.st_mode))
        return UserFileRead::PassedOver;
    if (!IsUsersOwn(status))
        return UserFileRead::Refused;
    std::optional<std::string> read = ReadOpened(owner.Get(), status, maxBytes);
    if (!read)
        return UserFileRead::PassedOver;
    content = std::move(*read);
    return UserFileRead::Read;
}

} // namespace taxlink::posix
