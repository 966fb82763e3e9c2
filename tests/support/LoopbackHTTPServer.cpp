#include "tests/support/LoopbackHTTPServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

namespace vtest {

namespace {

bool sameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return std::tolower(x) == std::tolower(y); });
}

// Waits for the socket to be readable, giving up when the server stops.
bool waitReadable(int socket, const std::atomic<bool>& stopping) {
    while (!stopping) {
        pollfd p{socket, POLLIN, 0};
        int ready = poll(&p, 1, 20);
        if (ready > 0) return true;
        if (ready < 0) return false;
    }
    return false;
}

void sendAll(int socket, const std::string& data) {
    size_t sent = 0;
    while (sent < data.size()) {
        ssize_t n = send(socket, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return;
        sent += size_t(n);
    }
}

}  // namespace

std::optional<std::string> HTTPRequestRecord::header(const std::string& name) const {
    for (const auto& [key, value] : headers)
        if (sameName(key, name)) return value;
    return std::nullopt;
}

LoopbackHTTPServer::LoopbackHTTPServer(Handler handler) : LoopbackHTTPServer(std::move(handler), "127.0.0.1") {}

LoopbackHTTPServer::LoopbackHTTPServer(Handler handler, const std::string& bindAddress) : _handler(std::move(handler)) {
    _listener = socket(AF_INET, SOCK_STREAM, 0);
    if (_listener < 0) throw std::runtime_error("socket failed");
    int yes = 1;
    setsockopt(_listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    if (inet_pton(AF_INET, bindAddress.c_str(), &address.sin_addr) != 1) throw std::runtime_error("bad bind address");
    address.sin_port = 0;
    if (bind(_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(_listener, 64) != 0)
        throw std::runtime_error("bind/listen failed");
    socklen_t length = sizeof address;
    getsockname(_listener, reinterpret_cast<sockaddr*>(&address), &length);
    _port = ntohs(address.sin_port);
    _acceptThread = std::thread([this] { acceptLoop(); });
}

LoopbackHTTPServer::~LoopbackHTTPServer() {
    _stopping = true;
    _acceptThread.join();
    close(_listener);
    std::vector<std::thread> connections;
    {
        std::lock_guard lock(_mutex);
        for (int s : _openSockets) shutdown(s, SHUT_RDWR);
        connections.swap(_connections);
    }
    for (std::thread& t : connections) t.join();
}

std::string LoopbackHTTPServer::url(const std::string& path, const std::string& host) const {
    return "http://" + host + ":" + std::to_string(_port) + path;
}

std::vector<HTTPRequestRecord> LoopbackHTTPServer::requests() const {
    std::lock_guard lock(_mutex);
    return _requests;
}

size_t LoopbackHTTPServer::requestCount() const {
    std::lock_guard lock(_mutex);
    return _requests.size();
}

void LoopbackHTTPServer::acceptLoop() {
    while (waitReadable(_listener, _stopping)) {
        int client = accept(_listener, nullptr, nullptr);
        if (client < 0) continue;
        std::lock_guard lock(_mutex);
        _openSockets.push_back(client);
        _connections.emplace_back([this, client] { serve(client); });
    }
}

void LoopbackHTTPServer::serve(int socket) {
    std::string buffer;
    char chunk[4096];
    size_t headerEnd = std::string::npos;
    while (headerEnd == std::string::npos) {
        if (!waitReadable(socket, _stopping)) break;
        ssize_t n = recv(socket, chunk, sizeof chunk, 0);
        if (n <= 0) break;
        buffer.append(chunk, size_t(n));
        headerEnd = buffer.find("\r\n\r\n");
    }
    HTTPRequestRecord request;
    bool complete = headerEnd != std::string::npos;
    if (complete) {
        std::string head = buffer.substr(0, headerEnd);
        size_t lineEnd = head.find("\r\n");
        std::string requestLine = head.substr(0, lineEnd);
        size_t first = requestLine.find(' ');
        size_t second = requestLine.find(' ', first + 1);
        request.method = requestLine.substr(0, first);
        request.target = requestLine.substr(first + 1, second - first - 1);
        size_t position = lineEnd == std::string::npos ? head.size() : lineEnd + 2;
        while (position < head.size()) {
            size_t end = head.find("\r\n", position);
            if (end == std::string::npos) end = head.size();
            std::string line = head.substr(position, end - position);
            size_t colon = line.find(':');
            if (colon != std::string::npos) {
                std::string value = line.substr(colon + 1);
                value.erase(0, value.find_first_not_of(' '));
                request.headers.emplace_back(line.substr(0, colon), value);
            }
            position = end + 2;
        }
        size_t length = std::strtoul(request.header("Content-Length").value_or("0").c_str(), nullptr, 10);
        request.body = buffer.substr(headerEnd + 4);
        while (request.body.size() < length && waitReadable(socket, _stopping)) {
            ssize_t n = recv(socket, chunk, sizeof chunk, 0);
            if (n <= 0) break;
            request.body.append(chunk, size_t(n));
        }
    }
    if (complete) {
        {
            std::lock_guard lock(_mutex);
            _requests.push_back(request);
        }
        HTTPReply reply = _handler(request);
        if (reply.hang) {
            while (waitReadable(socket, _stopping)) {
                ssize_t n = recv(socket, chunk, sizeof chunk, 0);
                if (n <= 0) break;
            }
        } else if (reply.raw) {
            sendAll(socket, *reply.raw);
        } else {
            std::string text = "HTTP/1.1 " + std::to_string(reply.status) + " Reply\r\n";
            bool hasLength = false;
            for (const auto& [name, value] : reply.headers) {
                text += name + ": " + value + "\r\n";
                hasLength = hasLength || sameName(name, "Content-Length");
            }
            if (!hasLength) text += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
            text += "Connection: close\r\n\r\n";
            if (request.method != "HEAD") text += reply.body;
            sendAll(socket, text);
        }
    }
    std::lock_guard lock(_mutex);
    _openSockets.erase(std::remove(_openSockets.begin(), _openSockets.end(), socket), _openSockets.end());
    close(socket);
}

}  // namespace vtest
