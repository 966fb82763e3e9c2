#include "tests/mediacore/sharing/SharingServerHarness.h"
#include "tests/mediacore/sharing/ShellCommand.h"

#include <arpa/inet.h>

#include <vector>

namespace {

// A port this test holds on 127.0.0.1 and ::1, both, so that no other program (nor another test
// run on the machine) takes it meanwhile: taken (listening, so the server finds it in use), or only
// reserved (bound, not listening, so only a socket that reuses addresses, as the server's do,
// binds it beside the test's).
class HeldPort {
public:
    enum Use { Taken, Reserved };
    explicit HeldPort(Use use) {
        for (int attempt = 0; attempt < 20 && !_port; ++attempt) {
            closeAll();
            uint16_t port = bindTo(false, 0);
            if (port && bindTo(true, port) == port) _port = port;
        }
        if (use == Taken)
            for (int socket : _sockets)
                if (::listen(socket, 1) != 0) _port = 0;
    }
    ~HeldPort() { closeAll(); }
    HeldPort(const HeldPort&) = delete;
    HeldPort& operator=(const HeldPort&) = delete;
    // 0 when the system gave none free on both addresses.
    uint16_t port() const { return _port; }

private:
    uint16_t bindTo(bool ipv6, uint16_t port) {
        int socket = ::socket(ipv6 ? AF_INET6 : AF_INET, SOCK_STREAM, 0);
        if (socket < 0) return 0;
        _sockets.push_back(socket);
        int on = 1;
        setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
        sockaddr_storage storage{};
        socklen_t length;
        if (ipv6) {
            setsockopt(socket, IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof(on));
            auto* in6 = reinterpret_cast<sockaddr_in6*>(&storage);
            in6->sin6_family = AF_INET6;
            in6->sin6_port = htons(port);
            in6->sin6_addr = in6addr_loopback;
            length = sizeof(*in6);
        } else {
            auto* in4 = reinterpret_cast<sockaddr_in*>(&storage);
            in4->sin_family = AF_INET;
            in4->sin_port = htons(port);
            in4->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            length = sizeof(*in4);
        }
        if (::bind(socket, reinterpret_cast<sockaddr*>(&storage), length) != 0) return 0;
        if (getsockname(socket, reinterpret_cast<sockaddr*>(&storage), &length) != 0) return 0;
        return ntohs(ipv6 ? reinterpret_cast<sockaddr_in6*>(&storage)->sin6_port
                          : reinterpret_cast<sockaddr_in*>(&storage)->sin_port);
    }
    void closeAll() {
        for (int socket : _sockets) ::close(socket);
        _sockets.clear();
    }

    std::vector<int> _sockets;
    uint16_t _port = 0;
};

class ShListeners : public mctest::SharingServerHarness {
protected:
    std::string fetch(const std::string& url) {
        return pumpUntil(std::async(std::launch::async, [url] { return mctest::runCommand("curl -s -g " + url); }));
    }
    std::string fetchBoth(uint16_t port) {
        return fetch("http://127.0.0.1:" + std::to_string(port) + "/v4") + fetch("http://[::1]:" + std::to_string(port) + "/v6");
    }
};

TEST_F(ShListeners, TheSettingsPortWhenFreeAndTheFallbackRangeWhenTaken) {
    HeldPort preferred(HeldPort::Reserved);
    ASSERT_NE(preferred.port(), 0);
    settings.port = preferred.port();
    ASSERT_EQ(startServer(), 0);
    EXPECT_EQ(server->port(), preferred.port());
    EXPECT_EQ(fetchBoth(server->port()), "/v4/v6");
    server.reset();

    // Taken: the server moves into its fallback range, and the IPv6 listener is offered the port
    // the IPv4 one found.
    HeldPort taken(HeldPort::Taken);
    HeldPort fallback(HeldPort::Reserved);
    ASSERT_NE(taken.port(), 0);
    ASSERT_NE(fallback.port(), 0);
    settings.port = taken.port();
    settings.fallbackPortFirst = settings.fallbackPortLast = fallback.port();
    ASSERT_EQ(startServer(), 0);
    EXPECT_EQ(server->port(), fallback.port());
    EXPECT_EQ(fetchBoth(server->port()), "/v4/v6");
}

TEST_F(ShListeners, TheLastPortOfTheRangeTakenFailsToOpen) {
    HeldPort taken(HeldPort::Taken);
    HeldPort last(HeldPort::Taken);
    ASSERT_NE(taken.port(), 0);
    ASSERT_NE(last.port(), 0);
    settings.port = taken.port();
    settings.fallbackPortFirst = settings.fallbackPortLast = last.port();
    EXPECT_EQ(startServer(), kShErrListenerOpen);
}

TEST_F(ShListeners, PortZeroReportsTheBoundPortAndStopEndsAccepting) {
    ASSERT_EQ(startServer(), 0);
    uint16_t port = server->port();
    EXPECT_NE(port, 0);
    EXPECT_EQ(fetch("http://127.0.0.1:" + std::to_string(port) + "/a"), "/a");
    server->stop();
    server->stop();
    EXPECT_EQ(fetch("http://127.0.0.1:" + std::to_string(port) + "/a"), "");
}

}  // namespace
