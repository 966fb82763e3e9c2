#include "tests/mediacore/sharing/SharingServerHarness.h"
#include "tests/mediacore/sharing/ShellCommand.h"

#include <arpa/inet.h>

namespace {

// A socket listening on one address and port, so that the server finds the port taken.
class PortBlocker {
public:
    PortBlocker(const char* address, uint16_t port) {
        bool ipv6 = std::string(address).find(':') != std::string::npos;
        _socket = ::socket(ipv6 ? AF_INET6 : AF_INET, SOCK_STREAM, 0);
        int on = 1;
        setsockopt(_socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
        sockaddr_storage storage{};
        socklen_t length;
        if (ipv6) {
            setsockopt(_socket, IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof(on));
            auto* in6 = reinterpret_cast<sockaddr_in6*>(&storage);
            in6->sin6_family = AF_INET6;
            in6->sin6_port = htons(port);
            inet_pton(AF_INET6, address, &in6->sin6_addr);
            length = sizeof(*in6);
        } else {
            auto* in4 = reinterpret_cast<sockaddr_in*>(&storage);
            in4->sin_family = AF_INET;
            in4->sin_port = htons(port);
            inet_pton(AF_INET, address, &in4->sin_addr);
            length = sizeof(*in4);
        }
        _bound = ::bind(_socket, reinterpret_cast<sockaddr*>(&storage), length) == 0 && ::listen(_socket, 1) == 0;
    }
    ~PortBlocker() { ::close(_socket); }
    PortBlocker(const PortBlocker&) = delete;
    PortBlocker& operator=(const PortBlocker&) = delete;
    bool bound() const { return _bound; }

private:
    int _socket = -1;
    bool _bound = false;
};

class ShListenersPort3689 : public mctest::SharingServerHarness {
protected:
    std::string fetch(const std::string& url) {
        return pumpUntil(std::async(std::launch::async, [url] { return mctest::runCommand("curl -s -g " + url); }));
    }
};

TEST_F(ShListenersPort3689, TheSharingPortWhenFreeAndTheDynamicRangeWhenTaken) {
    settings.port = kShServerDefaultPort;
    bool portWasFree = PortBlocker("127.0.0.1", kShServerDefaultPort).bound();
    if (portWasFree) {
        ASSERT_EQ(startServer(), 0);
        EXPECT_EQ(server->port(), kShServerDefaultPort);
        EXPECT_EQ(fetch("http://127.0.0.1:3689/v4"), "/v4");
        EXPECT_EQ(fetch("http://[::1]:3689/v6"), "/v6");
        server.reset();
    }
    // Taken by the blocker, or already by a program outside this test run.
    PortBlocker blocker("0.0.0.0", kShServerDefaultPort);
    ASSERT_EQ(startServer(), 0);
    uint16_t port = server->port();
    EXPECT_GE(port, 49152);
    EXPECT_EQ(fetch("http://127.0.0.1:" + std::to_string(port) + "/v4"), "/v4");
    // The IPv6 listener was offered the port the IPv4 one found.
    EXPECT_EQ(fetch("http://[::1]:" + std::to_string(port) + "/v6"), "/v6");
}

TEST_F(ShListenersPort3689, TheLastPortTakenFailsToOpen) {
    PortBlocker ipv4("127.0.0.1", 65535);
    PortBlocker ipv6("::1", 65535);
    // Either blocker may find the port held by a program outside this test run; taken is taken.
    settings.port = 65535;
    EXPECT_EQ(startServer(), kShErrListenerOpen);
}

TEST_F(ShListenersPort3689, PortZeroReportsTheBoundPortAndStopEndsAccepting) {
    ASSERT_EQ(startServer(), 0);
    uint16_t port = server->port();
    EXPECT_NE(port, 0);
    EXPECT_EQ(fetch("http://127.0.0.1:" + std::to_string(port) + "/a"), "/a");
    server->stop();
    server->stop();
    EXPECT_EQ(fetch("http://127.0.0.1:" + std::to_string(port) + "/a"), "");
}

}  // namespace
