#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vtest {

// A port on 127.0.0.1 that refuses every connection for as long as this lives: the socket is
// bound but never listens. A port merely found free and let go again may be taken by another test
// program on the machine before the connection is tried, which then hangs where it should fail.
class RefusingPort {
public:
    RefusingPort() : _socket(socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (_socket >= 0 && bind(_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
            socklen_t length = sizeof address;
            if (getsockname(_socket, reinterpret_cast<sockaddr*>(&address), &length) == 0) _port = ntohs(address.sin_port);
        }
    }
    ~RefusingPort() {
        if (_socket >= 0) close(_socket);
    }
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;

    int port() const { return _port; }

private:
    int _socket;
    int _port = 0;
};

}  // namespace vtest
