// The display probe against servers of the test's own: one that answers, one that hangs up, one
// that accepts and stays silent, none at all.
#include "platform/Unix/DisplayProbe.h"

#include "platform/Unix/Owners.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace taxlink::posix {
namespace {

using namespace std::chrono_literals;

enum class Server { Answers, HangsUp, Silent, None };

// A Unix socket server at `path` that treats its first client as `how` says, on a thread of its
// own that ends with the test.
class TestServer {
  public:
    TestServer(const std::string& path, Server how) {
        if (how == Server::None)
            return;
        socket_.Reset(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        path.copy(address.sun_path, sizeof address.sun_path - 1);
        if (bind(socket_.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            listen(socket_.Get(), 4) != 0)
            return;
        if (how == Server::Silent)
            return; // the kernel's backlog accepts; nothing ever answers
        thread_ = std::thread([this, how] {
            const UniqueFd client(accept(socket_.Get(), nullptr, nullptr));
            if (how == Server::Answers) {
                char request[12];
                if (read(client.Get(), request, sizeof request) > 0) {
                    const ssize_t sent = write(client.Get(), "reply", 5);
                    (void)sent; // the probe notices either way
                }
                std::this_thread::sleep_for(300ms);
            }
        });
    }
    ~TestServer() {
        if (thread_.joinable())
            thread_.join();
    }
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

  private:
    UniqueFd socket_;
    std::thread thread_;
};

struct ProbeCase {
    const char* name;
    Server server;
    DisplayState state;
};

class WaylandProbe : public ::testing::TestWithParam<ProbeCase> {};

TEST_P(WaylandProbe, TellsAnAnswerFromSilenceWithinTheBound) {
    const testing::TempFolder folder;
    const std::string path = folder / "wayland-9";
    const TestServer server(path, GetParam().server);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(ProbeWaylandDisplay(path, 500ms), GetParam().state);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 2s);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WaylandProbe,
    ::testing::Values(ProbeCase{"Answers", Server::Answers, DisplayState::Answers},
                      ProbeCase{"HangsUp", Server::HangsUp, DisplayState::Answers},
                      ProbeCase{"Silent", Server::Silent, DisplayState::Silent},
                      ProbeCase{"NoServer", Server::None, DisplayState::Absent}),
    [](const auto& p) { return std::string(p.param.name); });

struct DisplayNameCase {
    const char* name;
    const char* display;
    DisplayState state;
};

class XDisplayNames : public ::testing::TestWithParam<DisplayNameCase> {};

// Names that name no display at all, and a host by name, which is not looked up (a lookup has
// no bound) and left to the dialog program.
TEST_P(XDisplayNames, AreReadAsTheXLibraryReadsThem) {
    EXPECT_EQ(ProbeXDisplay(GetParam().display, 200ms), GetParam().state);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, XDisplayNames,
    ::testing::Values(DisplayNameCase{"NoColon", "77", DisplayState::Absent},
                      DisplayNameCase{"NoNumber", ":x", DisplayState::Absent},
                      DisplayNameCase{"NothingListening", ":65001", DisplayState::Absent},
                      DisplayNameCase{"NothingOnLoopback", "127.0.0.1:59000", DisplayState::Absent},
                      DisplayNameCase{"HostByName", "far.example:0", DisplayState::Answers}),
    [](const auto& p) { return std::string(p.param.name); });

} // namespace
} // namespace taxlink::posix
