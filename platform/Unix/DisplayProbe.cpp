/*
 * Finds out within a time bound whether an X server or a Wayland compositor replies, by sending it
 * a small request over a socket. The two probes turn a display name or socket path into an address
 * for Ask, which connects, sends and waits for a first sign of a reply without reading it. The
 * waits run against a deadline, not a duration, so that several steps share one bound.
 * GraphicalSessionAnswers picks and combines the probes from the environment.
 */
#include "platform/Unix/DisplayProbe.h"

#include "platform/Unix/Owners.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace taxlink::posix {

namespace {

using Clock = std::chrono::steady_clock;

// Clamped at zero because poll takes a negative timeout as no limit. The cast drops fractions, so
// 0.9 ms left gives 0 and poll then checks without waiting.
int MillisecondsLeft(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// Waits for `events` on `fd` until the deadline; false on a timeout or an error.
bool WaitFor(int fd, short events, Clock::time_point deadline) {
    // A signal can interrupt poll with EINTR; each turn works out the remaining time anew, so
    // repeated signals cannot stretch the wait past the deadline.
    for (;;) {
        pollfd polled{fd, events, 0};
        const int ready = poll(&polled, 1, MillisecondsLeft(deadline));
        if (ready > 0)
            return true;
        if (ready == 0 || errno != EINTR)
            return false;
    }
}

// Connects without blocking past the deadline, sends `request`, and waits for any reply.
DisplayState Ask(int family, const sockaddr* address, socklen_t length, const void* request,
                 std::size_t requestBytes, Clock::time_point deadline) {
    const UniqueFd socket(::socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!socket)
        return DisplayState::Absent;
    if (connect(socket.Get(), address, length) != 0) {
        if (errno != EINPROGRESS && errno != EAGAIN)
            return DisplayState::Absent;
        if (!WaitFor(socket.Get(), POLLOUT, deadline))
            return DisplayState::Silent;
        // The socket turns writable when the connection attempt ends, whether it succeeded or
        // failed; SO_ERROR tells which.
        int error = 0;
        socklen_t size = sizeof error;
        if (getsockopt(socket.Get(), SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0)
            return DisplayState::Absent;
    }
    // Without MSG_NOSIGNAL, a peer that has already closed would raise SIGPIPE, which by default
    // ends the process.
    if (send(socket.Get(), request, requestBytes, MSG_NOSIGNAL) !=
        static_cast<ssize_t>(requestBytes))
        return DisplayState::Answers; // it closed on us: a dialog would fail at once too
    // The end of the stream also makes a socket readable, so a server that hangs up after the
    // request counts as answering.
    return WaitFor(socket.Get(), POLLIN, deadline) ? DisplayState::Answers : DisplayState::Silent;
}

DisplayState AskLocal(const std::string& path, bool abstract, const void* request,
                      std::size_t requestBytes, Clock::time_point deadline) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // An abstract name starts with a zero byte, here left by the zeroed address, and ends where
    // its length says; a path counts its closing zero instead. For "/tmp/.X11-unix/X0", 17
    // characters, both forms give 2 + 17 + 1 = 20 bytes.
    const std::size_t offset = abstract ? 1 : 0;
    if (path.size() + offset >= sizeof address.sun_path)
        return DisplayState::Absent;
    std::memcpy(address.sun_path + offset, path.data(), path.size());
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset +
                                               path.size() + (abstract ? 0 : 1));
    return Ask(AF_UNIX, reinterpret_cast<const sockaddr*>(&address), length, request, requestBytes,
               deadline);
}

// The X connection set-up without authorisation: any server replies (with a refusal, if it
// wants one), a dialog program then goes on with its own credentials.
constexpr unsigned char kXSetup[12] = {'l', 0, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0};
// wl_display.sync (object 1, request 0, 12 bytes) with new callback object 2.
constexpr std::uint32_t kWaylandSync[3] = {1, 12u << 16, 2};

std::optional<int> DisplayNumber(const std::string& text) {
    // Six digits at most keep the sum within int: 999999 is the largest result.
    if (text.empty() || text.size() > 6)
        return std::nullopt;
    int number = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        number = number * 10 + (c - '0');
    }
    return number;
}

} // namespace

DisplayState ProbeXDisplay(const std::string& display, std::chrono::milliseconds bound) {
    const Clock::time_point deadline = Clock::now() + bound;
    // The last colon divides host from number, so the colons of an IPv6 address stay with the
    // host: "[::1]:0.1" gives host "[::1]" and, with the part from the dot cut off, display 0.
    const std::size_t colon = display.rfind(':');
    if (colon == std::string::npos)
        return DisplayState::Absent;
    const std::string host = display.substr(0, colon);
    const std::string rest = display.substr(colon + 1);
    const std::optional<int> number = DisplayNumber(rest.substr(0, rest.find('.')));
    if (!number)
        return DisplayState::Absent;
    if (host.empty() || host == "unix") {
        // As the X library does: the abstract name first, then the socket file.
        const std::string path = "/tmp/.X11-unix/X" + std::to_string(*number);
        const DisplayState abstract = AskLocal(path, true, kXSetup, sizeof kXSetup, deadline);
        // Only an absent server lets the socket file be tried, with what is left of the same
        // deadline; a silent one settles the result.
        if (abstract != DisplayState::Absent)
            return abstract;
        return AskLocal(path, false, kXSetup, sizeof kXSetup, deadline);
    }
    // Display 10 on localhost, for example, is asked at TCP port 6010.
    const auto port = static_cast<std::uint16_t>(6000 + *number);
    sockaddr_in v4{};
    v4.sin_family = AF_INET;
    v4.sin_port = htons(port);
    if (host == "localhost" || inet_pton(AF_INET, host.c_str(), &v4.sin_addr) == 1) {
        if (host == "localhost")
            v4.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return Ask(AF_INET, reinterpret_cast<const sockaddr*>(&v4), sizeof v4, kXSetup,
                   sizeof kXSetup, deadline);
    }
    sockaddr_in6 v6{};
    v6.sin6_family = AF_INET6;
    v6.sin6_port = htons(port);
    // inet_pton takes an IPv6 address only without its brackets.
    const std::string bare =
        host.size() > 2 && host.front() == '[' ? host.substr(1, host.size() - 2) : host;
    if (inet_pton(AF_INET6, bare.c_str(), &v6.sin6_addr) == 1)
        return Ask(AF_INET6, reinterpret_cast<const sockaddr*>(&v6), sizeof v6, kXSetup,
                   sizeof kXSetup, deadline);
    return DisplayState::Answers;
}

DisplayState ProbeWaylandDisplay(const std::string& socketPath, std::chrono::milliseconds bound) {
    return AskLocal(socketPath, false, kWaylandSync, sizeof kWaylandSync, Clock::now() + bound);
}

bool GraphicalSessionAnswers(std::chrono::milliseconds bound) {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const bool named = (x && *x) || (wayland && *wayland);
    if (!named)
        return false;
    const Clock::time_point deadline = Clock::now() + bound;
    // The X probe gets only what the Wayland probe left of the bound.
    const auto left = [&] { return std::chrono::milliseconds(MillisecondsLeft(deadline)); };
    // The toolkit tries Wayland first, at its default socket when none is named, and waits on a
    // compositor that does not answer before it would ever try X.
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const std::string socketName = wayland && *wayland ? wayland : "wayland-0";
    std::optional<std::string> waylandPath;
    if (socketName.front() == '/')
        waylandPath = socketName;
    else if (runtime && runtime[0] == '/')
        waylandPath = std::string(runtime) + "/" + socketName;
    const DisplayState compositor =
        waylandPath ? ProbeWaylandDisplay(*waylandPath, left()) : DisplayState::Absent;
    if (compositor == DisplayState::Silent)
        return false;
    // An answering compositor settles it unless GDK_BACKEND is set, since that can send the
    // toolkit to X. X then decides if DISPLAY names a server; otherwise the compositor's answer
    // stands.
    const char* backend = std::getenv("GDK_BACKEND");
    if (compositor == DisplayState::Answers && !(backend && *backend))
        return true;
    if (x && *x)
        return ProbeXDisplay(x, left()) == DisplayState::Answers;
    return compositor == DisplayState::Answers;
}

} // namespace taxlink::posix
