#include "platform/Unix/ProcessStart.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace taxlink::posix {

namespace {

// Whether each standard descriptor is closed: one look at all three, a closed one answering
// POLLNVAL; one by one where that look fails.
void FindClosed(bool (&closed)[3]) {
    pollfd standard[3] = {{STDIN_FILENO, 0, 0}, {STDOUT_FILENO, 0, 0}, {STDERR_FILENO, 0, 0}};
    if (poll(standard, 3, 0) >= 0) {
        for (int fd = 0; fd < 3; ++fd)
            closed[fd] = (standard[fd].revents & POLLNVAL) != 0;
        return;
    }
    for (int fd = 0; fd < 3; ++fd)
        closed[fd] = fcntl(fd, F_GETFD) == -1 && errno == EBADF;
}

} // namespace

void FillStandardDescriptors() {
    bool closed[3] = {};
    FindClosed(closed);
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (!closed[fd])
            continue;
        // The lowest free descriptor is the closed one; nothing else is open that could take it.
        const int opened = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        if (opened >= 0 && opened != fd) {
            dup2(opened, fd);
            close(opened);
        }
    }
}

} // namespace taxlink::posix
