#pragma once

// A keep-alive HTTP connection to a server on 127.0.0.1, as the sharing benchmarks' clients use
// it: a request is sent, and its whole answer read by its Content-Length.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace vbench {

class KeepAliveConnection {
public:
    explicit KeepAliveConnection(uint16_t port) {
        _socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) std::abort();
    }
    ~KeepAliveConnection() { ::close(_socket); }
    KeepAliveConnection(const KeepAliveConnection&) = delete;
    KeepAliveConnection& operator=(const KeepAliveConnection&) = delete;

    // `headers`: whole "Name: value\r\n" lines.
    void send(const std::string& path, const std::string& headers = "") {
        std::string request = "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + headers + "\r\n";
        if (::send(_socket, request.data(), request.size(), MSG_NOSIGNAL) != ssize_t(request.size())) std::abort();
    }
    // The body of the next answer, or an empty text when the answer is not a 200.
    // The header block is read once; after it only the body's length is awaited, so a large body
    // costs one copy rather than a scan or copy of all that came so far at every chunk.
    std::string receive() {
        size_t end = std::string::npos, length = 0;
        for (;;) {
            if (end == std::string::npos) {
                end = _buffer.find("\r\n\r\n");
                if (end != std::string::npos) {
                    size_t at = _buffer.find("Content-Length: ");
                    if (at == std::string::npos || at > end) std::abort();  // the server always says it
                    length = std::strtoul(_buffer.c_str() + at + 16, nullptr, 10);
                }
            }
            if (end != std::string::npos) {
                if (_buffer.size() >= end + 4 + length) {
                    bool ok = _buffer.compare(0, 12, "HTTP/1.1 200") == 0;
                    std::string body = _buffer.substr(end + 4, length);
                    _buffer.erase(0, end + 4 + length);
                    return ok ? body : std::string();
                }
            }
            char chunk[65536];
            ssize_t n = ::recv(_socket, chunk, sizeof chunk, 0);
            if (n <= 0) std::abort();
            _buffer.append(chunk, size_t(n));
        }
    }
    std::string get(const std::string& path, const std::string& headers = "") {
        send(path, headers);
        return receive();
    }

private:
    int _socket = -1;
    std::string _buffer;
};

}  // namespace vbench
