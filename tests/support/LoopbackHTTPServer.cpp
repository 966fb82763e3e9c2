/*
 * Accepts connections on one thread and serves each on a thread of its own, for one request: read
 * the head and body, record the request, call the handler, send the reply, close. With a TLS
 * context the same path runs through OpenSSL. Handlers can run at the same time, so they must
 * guard what they share. `_mutex` covers the recorded requests, open sockets, connection threads
 * and the unread and release counts; it is not held while a handler runs. Stopping relies on short
 * polls, the `_released` notice and socket shutdown to get the threads to end.
 */
#include "tests/support/LoopbackHTTPServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <algorithm>
#include <cstdlib>
#include <chrono>
#include <stdexcept>

namespace vtest {

namespace {

// Header names compare without regard to case, so "content-length" finds "Content-Length".
bool sameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return std::tolower(x) == std::tolower(y); });
}

// Waits for the socket to be readable, giving up when the server stops.
bool waitReadable(int socket, const std::atomic<bool>& stopping, SSL* tls = nullptr) {
    while (!stopping) {
        // Bytes OpenSSL has already decrypted no longer show on the socket, so poll alone could
        // wait for data that is already here.
        if (tls && SSL_pending(tls) > 0) return true;
        pollfd p{socket, POLLIN, 0};
        // The 20 ms limit is how long a stop can go unnoticed.
        int ready = poll(&p, 1, 20);
        if (ready > 0) return true;
        if (ready < 0) return false;
    }
    return false;
}

bool sendAll(int socket, const std::string& data, SSL* tls = nullptr) {
    size_t sent = 0;
    // One call may take only part of the data; the loop goes on from where it ended.
    while (sent < data.size()) {
        ssize_t n = tls ? SSL_write(tls, data.data() + sent, int(data.size() - sent))
                        : send(socket, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += size_t(n);
    }
    return true;
}

ssize_t receive(int socket, char* buffer, size_t size, SSL* tls) {
    return tls ? SSL_read(tls, buffer, int(size)) : recv(socket, buffer, size, 0);
}

}  // namespace

// With repeated headers, the first one wins.
std::optional<std::string> HTTPRequestRecord::header(const std::string& name) const {
    for (const auto& [key, value] : headers)
        if (sameName(key, name)) return value;
    return std::nullopt;
}

LoopbackHTTPServer::LoopbackHTTPServer(Handler handler) : LoopbackHTTPServer(std::move(handler), "127.0.0.1") {}

LoopbackHTTPServer::LoopbackHTTPServer(Handler handler, const std::string& bindAddress) : _handler(std::move(handler)) {
    start(bindAddress);
}

LoopbackHTTPServer::LoopbackHTTPServer(Handler handler, const std::string& chainFile, const std::string& keyFile)
    : _handler(std::move(handler)) {
    // OpenSSL writes to the socket with write(), which raises SIGPIPE when a client has gone.
    signal(SIGPIPE, SIG_IGN);
    _tls = SSL_CTX_new(TLS_server_method());
    if (!_tls || SSL_CTX_use_certificate_chain_file(_tls, chainFile.c_str()) != 1 ||
        SSL_CTX_use_PrivateKey_file(_tls, keyFile.c_str(), SSL_FILETYPE_PEM) != 1)
        throw std::runtime_error("TLS set-up failed");
    start("127.0.0.1");
}

void LoopbackHTTPServer::start(const std::string& bindAddress) {
    _listener = socket(AF_INET, SOCK_STREAM, 0);
    if (_listener < 0) throw std::runtime_error("socket failed");
    int yes = 1;
    setsockopt(_listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    if (inet_pton(AF_INET, bindAddress.c_str(), &address.sin_addr) != 1) throw std::runtime_error("bad bind address");
    // Port 0 lets the system pick a free one; getsockname below reads back which, for url().
    address.sin_port = 0;
    if (bind(_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(_listener, 64) != 0)
        throw std::runtime_error("bind/listen failed");
    socklen_t length = sizeof address;
    getsockname(_listener, reinterpret_cast<sockaddr*>(&address), &length);
    _port = ntohs(address.sin_port);
    // Accepts are taken under the lock that guards the count of unread connections, so the
    // listener must never block there.
    fcntl(_listener, F_SETFL, fcntl(_listener, F_GETFL) | O_NONBLOCK);
    // Started last, because the thread uses the listener and, through serve(), the TLS context.
    _acceptThread = std::thread([this] { acceptLoop(); });
}

// The order matters. The accept thread is joined first, so no connection can be added afterwards;
// then the open sockets are shut down to wake threads blocked on them, and last those threads are
// joined. The TLS context outlives them all.
LoopbackHTTPServer::~LoopbackHTTPServer() {
    {
        // Under the lock, so that a held body sees it before it waits or is woken by the notice.
        std::lock_guard lock(_mutex);
        _stopping = true;
    }
    _released.notify_all();
    _acceptThread.join();
    close(_listener);
    std::vector<std::thread> connections;
    {
        std::lock_guard lock(_mutex);
        for (int s : _openSockets) shutdown(s, SHUT_RDWR);
        // Taken out so the joins happen without the lock, which each connection thread needs once
        // more before it ends.
        connections.swap(_connections);
    }
    for (std::thread& t : connections) t.join();
    if (_tls) SSL_CTX_free(_tls);
}

std::string LoopbackHTTPServer::url(const std::string& path, const std::string& host) const {
    return std::string(_tls ? "https://" : "http://") + host + ":" + std::to_string(_port) + path;
}

std::vector<HTTPRequestRecord> LoopbackHTTPServer::requests() const {
    std::lock_guard lock(_mutex);
    return _requests;
}

// Cuts bodies into pieces of `bytes` with a pause between them; 0 sends header and body together.
// A reply reads the piece size once, after its handler returns, so a change does not alter the
// pieces of one under way.
void LoopbackHTTPServer::setTrickle(size_t bytes, int pauseMs) {
    _trickleBytes = bytes;
    _tricklePauseMs = pauseMs;
}

// Sends the first `bytes` of a longer body and keeps the rest until releaseBodies(); 0 holds
// nothing.
void LoopbackHTTPServer::holdBodiesAfter(size_t bytes) { _holdBodiesAfter = bytes; }

void LoopbackHTTPServer::releaseBodies() {
    {
        std::lock_guard lock(_mutex);
        // Ends the hold for later replies as well; the raised count is what lets the waiting ones
        // go.
        _holdBodiesAfter = 0;
        ++_releases;
    }
    _released.notify_all();
}

// Waits until no connection has a request still to be read, neither among those accepted nor in
// the listener's queue. Handlers and replies may still be running. The state is checked at least
// once, even with a bound of zero.
bool LoopbackHTTPServer::waitUntilQuiet(std::chrono::milliseconds bound) {
    const auto giveUp = std::chrono::steady_clock::now() + bound;
    while (true) {
        {
            std::lock_guard lock(_mutex);
            // acceptLoop() accepts and counts under the same lock, so a connection is seen either
            // here in the queue or in `_unread`, never between the two.
            pollfd queued{_listener, POLLIN, 0};
            if (_unread == 0 && poll(&queued, 1, 0) == 0) return true;
        }
        if (std::chrono::steady_clock::now() >= giveUp) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

size_t LoopbackHTTPServer::requestCount() const {
    std::lock_guard lock(_mutex);
    return _requests.size();
}

void LoopbackHTTPServer::acceptLoop() {
    while (waitReadable(_listener, _stopping)) {
        std::lock_guard lock(_mutex);
        int client = accept(_listener, nullptr, nullptr);
        // The client may have gone between the poll and the accept; the non-blocking listener then
        // gives an error and the loop waits again.
        if (client < 0) continue;
        ++_unread;
        _openSockets.push_back(client);
        // Finished threads stay in this list until the destructor joins them.
        _connections.emplace_back([this, client] { serve(client); });
    }
}

// Runs on the connection's own thread and owns the socket. Each way out lowers `_unread` once, or
// waitUntilQuiet() would never succeed again, and takes the socket off the open list before
// closing it.
void LoopbackHTTPServer::serve(int socket) {
    SSL* tls = nullptr;
    if (_tls) {
        tls = SSL_new(_tls);
        SSL_set_fd(tls, socket);
        if (SSL_accept(tls) != 1) {
            SSL_free(tls);
            tls = nullptr;
            // OpenSSL keeps errors in a queue per thread; the failed handshake's are dropped here.
            ERR_clear_error();
            std::lock_guard lock(_mutex);
            --_unread;
            _openSockets.erase(std::remove(_openSockets.begin(), _openSockets.end(), socket), _openSockets.end());
            close(socket);
            return;
        }
    }
    std::string buffer;
    char chunk[4096];
    size_t headerEnd = std::string::npos;
    while (headerEnd == std::string::npos) {
        if (!waitReadable(socket, _stopping, tls)) break;
        ssize_t n = receive(socket, chunk, sizeof chunk, tls);
        if (n <= 0) break;
        buffer.append(chunk, size_t(n));
        // Searches all that has come so far, so a blank line split between two reads is still
        // found. A read may also bring the start of the body.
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
        // For "GET /a.png HTTP/1.1" the spaces are at 3 and 10, so 6 characters from position 4
        // give "/a.png". A query stays part of the target.
        request.target = requestLine.substr(first + 1, second - first - 1);
        // Without a line break there are no headers, and starting at the end skips the loop.
        size_t position = lineEnd == std::string::npos ? head.size() : lineEnd + 2;
        while (position < head.size()) {
            size_t end = head.find("\r\n", position);
            if (end == std::string::npos) end = head.size();
            std::string line = head.substr(position, end - position);
            size_t colon = line.find(':');
            if (colon != std::string::npos) {
                std::string value = line.substr(colon + 1);
                // Strips the spaces after the colon; a value of spaces alone becomes empty.
                value.erase(0, value.find_first_not_of(' '));
                request.headers.emplace_back(line.substr(0, colon), value);
            }
            position = end + 2;
        }
        // A missing or non-numeric length counts as 0, so nothing is read beyond what came with
        // the head.
        size_t length = std::strtoul(request.header("Content-Length").value_or("0").c_str(), nullptr, 10);
        // Skips the four characters of the blank line; the bytes after it were already received.
        request.body = buffer.substr(headerEnd + 4);
        // If the client closes early or the server stops, the request is still recorded, with the
        // shorter body.
        while (request.body.size() < length && waitReadable(socket, _stopping, tls)) {
            ssize_t n = receive(socket, chunk, sizeof chunk, tls);
            if (n <= 0) break;
            request.body.append(chunk, size_t(n));
        }
    }
    {
        std::lock_guard lock(_mutex);
        // Lowered in the same locked step that records the request, so once waitUntilQuiet()
        // succeeds, requests() holds each complete request read by then. An incomplete one is
        // counted off but not recorded, and gets no reply.
        --_unread;
        if (complete) _requests.push_back(request);
    }
    if (complete) {
        HTTPReply reply = _handler(request);
        // Raw bytes go out as they are, without status line or headers. With `hang` as well, the
        // connection then stays open instead of closing.
        if (reply.raw) sendAll(socket, *reply.raw, tls);
        if (reply.hang) {
            // Reads and discards, so that the client's closing is noticed as well as the server's
            // stop.
            while (waitReadable(socket, _stopping, tls)) {
                ssize_t n = receive(socket, chunk, sizeof chunk, tls);
                if (n <= 0) break;
            }
        } else if (!reply.raw) {
            std::string text = "HTTP/1.1 " + std::to_string(reply.status) + " Reply\r\n";
            bool hasLength = false;
            for (const auto& [name, value] : reply.headers) {
                text += name + ": " + value + "\r\n";
                hasLength = hasLength || sameName(name, "Content-Length");
            }
            // A length the handler gave is kept, even if it differs from the body. `unsized`
            // leaves the header out, and the closing connection marks the end.
            if (!hasLength && !reply.unsized) text += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
            text += "Connection: close\r\n\r\n";
            // HEAD gets the headers, with the full body's length, but no body.
            std::string body = request.method != "HEAD" ? reply.body : std::string();
            const size_t piece = _trickleBytes;
            // The header (when given) and a part of the body, in the trickle's pieces.
            auto sendPart = [&](const std::string& header, const std::string& part) {
                if (piece == 0) return sendAll(socket, header + part, tls);
                if (!sendAll(socket, header, tls)) return false;
                // A part of 10 bytes in pieces of 4 goes out as 4, 4 and 2, with a pause before
                // the second and third.
                for (size_t at = 0; at < part.size() && !_stopping; at += piece) {
                    if (at > 0) std::this_thread::sleep_for(std::chrono::milliseconds(_tricklePauseMs.load()));
                    if (!sendAll(socket, part.substr(at, piece), tls)) return false;
                }
                return true;
            };
            const size_t holdAt = _holdBodiesAfter;
            // A body no longer than the limit has nothing to keep back and goes out whole.
            if (holdAt == 0 || holdAt >= body.size()) {
                sendPart(text, body);
            } else {
                uint64_t releases;
                {
                    std::lock_guard lock(_mutex);
                    // Noted before the first part is sent: a client may see that part and have the
                    // test release before the wait below begins. If the count was 0 and is 1 by
                    // then, the wait ends at once instead of missing the notice.
                    releases = _releases;
                }
                if (sendPart(text, body.substr(0, holdAt))) {
                    std::unique_lock lock(_mutex);
                    _released.wait(lock, [&] { return _releases != releases || _stopping; });
                    // The rest is sent without the lock, as a slow client would otherwise block
                    // the whole server.
                    lock.unlock();
                    // For 1000 bytes held after 300, the header announced 1000 and this sends the
                    // other 700. The header is empty because it has already gone out.
                    if (!_stopping) sendPart("", body.substr(holdAt));
                }
            }
        }
    }
    if (tls) {
        SSL_shutdown(tls);
        SSL_free(tls);
    }
    // Removal and close share one locked step, so the destructor cannot shut down a descriptor
    // number that has been closed and given to something else.
    std::lock_guard lock(_mutex);
    _openSockets.erase(std::remove(_openSockets.begin(), _openSockets.end(), socket), _openSockets.end());
    close(socket);
}

}  // namespace vtest
