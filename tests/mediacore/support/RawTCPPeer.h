/*
 * Runs a tiny one-shot TCP server on its own thread, so a test can see the raw request and decide
 * each byte of the answer. The constructor binds and starts the thread, which accepts, reads,
 * replies and perhaps closes; the test meanwhile waits in request() or writes through send(). The
 * mutex guards the connection descriptor and the two flags, and the condition variable announces a
 * new connection and a finished request. Check isBound() first, since without a bound socket no
 * thread runs.
 */
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace vtest {

// One TCP peer on a loopback address for tests that need exact bytes on the wire: it accepts a
// single connection, reads until the request's blank line (or the connection's end), answers
// `reply` and then closes, unless told to stay open, in which case the test sends and closes.
class RawTCPPeer {
public:
    explicit RawTCPPeer(std::string reply, bool closeAfterReply = true, const char* address = "127.0.0.1", int port = 0)
        : _reply(std::move(reply)), _closeAfterReply(closeAfterReply) {
        _listener = socket(AF_INET, SOCK_STREAM, 0);
        int on = 1;
        setsockopt(_listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
        sockaddr_in in = {};
        in.sin_family = AF_INET;
        in.sin_port = htons(uint16_t(port));
        inet_pton(AF_INET, address, &in.sin_addr);
        _bound = bind(_listener, reinterpret_cast<sockaddr*>(&in), sizeof(in)) == 0 && listen(_listener, 4) == 0;
        // With port 0 the system picks a free port at bind, so the real number has to be read
        // back.
        socklen_t length = sizeof(in);
        getsockname(_listener, reinterpret_cast<sockaddr*>(&in), &length);
        _port = ntohs(in.sin_port);
        // Started in the constructor's body, when all members exist. Starting it from the
        // initialiser of _thread would let serve() use the mutex and flags declared after it
        // before they are constructed.
        if (_bound) _thread = std::thread([this] { serve(); });
    }

    ~RawTCPPeer() {
        {
            std::lock_guard lock(_mutex);
            _stopping = true;
        }
        // Wakes a thread still blocked in accept. The listener is closed only after the join, so
        // its descriptor number cannot be reused while the thread may still use it.
        shutdown(_listener, SHUT_RDWR);
        closeConnection();
        if (_thread.joinable()) _thread.join();
        close(_listener);
    }

    bool isBound() const { return _bound; }
    int port() const { return _port; }

    // What arrived up to the blank line (waits up to ten seconds for it).
    std::string request() {
        std::unique_lock lock(_mutex);
        // If nothing completes within the wait, the result is an empty string, not an error.
        _changed.wait_for(lock, std::chrono::seconds(10), [this] { return _requestDone; });
        return _received;
    }

    void send(const std::string& bytes) {
        std::unique_lock lock(_mutex);
        // Waits for a connection, not for the request, so a test that wants its bytes to follow
        // the peer's reply calls request() first.
        _changed.wait_for(lock, std::chrono::seconds(10), [this] { return _connection >= 0 || _stopping; });
        if (_connection >= 0) (void)::send(_connection, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    }

    // May be called by the test, the serving thread and the destructor in turn: the -1 marks the
    // descriptor as closed, so it is closed only once.
    void closeConnection() {
        std::lock_guard lock(_mutex);
        if (_connection >= 0) {
            shutdown(_connection, SHUT_RDWR);
            close(_connection);
            _connection = -1;
        }
    }

private:
    void serve() {
        int connection = accept(_listener, nullptr, nullptr);
        if (connection < 0) return;
        {
            std::lock_guard lock(_mutex);
            // Covers a connection accepted just as the destructor begins. Checked under the same
            // lock that sets the flag, so either this closes the connection or closeConnection
            // finds it stored.
            if (_stopping) {
                close(connection);
                return;
            }
            _connection = connection;
        }
        _changed.notify_all();
        std::string received;
        char buffer[4096];
        // Searches all bytes so far, since the blank line can be split over two reads. Body bytes
        // that arrive in the same read are kept too.
        while (received.find("\r\n\r\n") == std::string::npos) {
            pollfd p = {connection, POLLIN, 0};
            if (poll(&p, 1, 10000) <= 0) break;
            ssize_t n = recv(connection, buffer, sizeof(buffer), 0);
            if (n <= 0) break;
            received.append(buffer, size_t(n));
        }
        {
            std::lock_guard lock(_mutex);
            _received = received;
            _requestDone = true;
            // Sent under the lock, so the descriptor cannot be closed between the check and the
            // send, and request() returns only after the reply was written. MSG_NOSIGNAL turns a
            // client that has gone into an error instead of a SIGPIPE that would end the test
            // process.
            if (_connection >= 0 && !_reply.empty()) (void)::send(_connection, _reply.data(), _reply.size(), MSG_NOSIGNAL);
        }
        _changed.notify_all();
        if (_closeAfterReply) closeConnection();
    }

    std::string _reply;
    bool _closeAfterReply;
    int _listener = -1;
    int _port = 0;
    bool _bound = false;
    std::thread _thread;
    std::mutex _mutex;
    std::condition_variable _changed;
    int _connection = -1;
    bool _requestDone = false;
    bool _stopping = false;
    std::string _received;
};

}  // namespace vtest
