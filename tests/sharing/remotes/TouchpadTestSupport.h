#pragma once

// What the tests of the touch-pad remotes share: the frames a remote app writes (every word
// scrambled with the receiver's key) and a loopback client that writes them.

#include "platform/base/Value.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

namespace tptest {

// The sender's side of the scrambling: the big-endian form of (value XOR the byte-reversed key).
inline void appendWord(pf::Bytes& bytes, uint32_t value, uint32_t key) {
    uint32_t word = value ^ __builtin_bswap32(key);
    for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(uint8_t(word >> shift));
}

inline pf::Bytes frame(uint32_t key, const std::vector<uint32_t>& words) {
    pf::Bytes bytes;
    for (uint32_t word : words) appendWord(bytes, word, key);
    return bytes;
}

// A button frame: length 20, version 1.0, no payload.
inline pf::Bytes buttonFrame(uint32_t key, uint32_t type, uint32_t value = 1) {
    return frame(key, {20, 0x00010000, type, value, 0});
}

inline pf::Bytes join(std::vector<pf::Bytes> parts) {
    pf::Bytes all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// A TCP client of the box on loopback, from the given source address.
class LoopbackClient {
public:
    LoopbackClient(uint16_t port, const char* source = "127.0.0.1", const char* destination = "127.0.0.1") {
        const bool v6 = std::string(destination).find(':') != std::string::npos;
        _fd = ::socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (v6) {
            sockaddr_in6 to{};
            to.sin6_family = AF_INET6;
            to.sin6_port = htons(port);
            inet_pton(AF_INET6, destination, &to.sin6_addr);
            connected = ::connect(_fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
            return;
        }
        sockaddr_in from{};
        from.sin_family = AF_INET;
        inet_pton(AF_INET, source, &from.sin_addr);
        ::bind(_fd, reinterpret_cast<sockaddr*>(&from), sizeof from);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        inet_pton(AF_INET, destination, &to.sin_addr);
        connected = ::connect(_fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
    }
    ~LoopbackClient() { close(); }
    LoopbackClient(const LoopbackClient&) = delete;
    LoopbackClient& operator=(const LoopbackClient&) = delete;

    bool send(const pf::Bytes& bytes) {
        return _fd >= 0 && ::send(_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == ssize_t(bytes.size());
    }
    // Waits (10 s at most, by default) for the box to end the connection.
    bool closedByPeer(int milliseconds = 10000) {
        pollfd entry{_fd, POLLIN, 0};
        if (::poll(&entry, 1, milliseconds) != 1) return false;
        char byte;
        ssize_t got = ::recv(_fd, &byte, 1, 0);
        return got == 0 || (got < 0 && errno == ECONNRESET);
    }
    void close() {
        if (_fd >= 0) ::close(_fd);
        _fd = -1;
    }

    bool connected = false;

private:
    int _fd = -1;
};

}  // namespace tptest
