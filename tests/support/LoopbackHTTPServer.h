#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

struct ssl_ctx_st;

namespace vtest {

// One request as the server read it.
struct HTTPRequestRecord {
    std::string method;
    std::string target;  // path and query
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;

    // The first field of that name (compared without case), or none.
    std::optional<std::string> header(const std::string& name) const;
};

// What the server answers. Content-Length is added unless given or `unsized`; "Connection: close"
// always.
struct HTTPReply {
    int status = 200;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    // Never answer: hold the connection open until the server stops.
    bool hang = false;
    // Sent as it stands instead of a response built from the fields above. With `hang` too, the
    // connection is then held open until the server stops.
    std::optional<std::string> raw;
    // Sent without a Content-Length, as a station sends its stream: the body ends only when the
    // connection does.
    bool unsized = false;
};

// A small HTTP/1.1 server on 127.0.0.1 and a free port, for tests of clients. Each connection
// is served on a thread of its own, one request per connection; the handler may run on
// several threads at once. The destructor stops it and closes every connection.
class LoopbackHTTPServer {
public:
    using Handler = std::function<HTTPReply(const HTTPRequestRecord&)>;

    explicit LoopbackHTTPServer(Handler handler);
    // On another loopback address ("127.0.0.2"), for tests that cross hosts.
    LoopbackHTTPServer(Handler handler, const std::string& bindAddress);
    // Speaking TLS on every connection with that certificate chain (PEM, leaf first) and key.
    LoopbackHTTPServer(Handler handler, const std::string& chainFile, const std::string& keyFile);
    ~LoopbackHTTPServer();
    LoopbackHTTPServer(const LoopbackHTTPServer&) = delete;
    LoopbackHTTPServer& operator=(const LoopbackHTTPServer&) = delete;

    int port() const { return _port; }
    // "http://127.0.0.1:<port>" (https in TLS mode) and the path; with `host`, that name instead
    // of the address.
    std::string url(const std::string& path, const std::string& host = "127.0.0.1") const;
    std::vector<HTTPRequestRecord> requests() const;
    // Sends each body built from a reply's fields in pieces of `bytes` with a pause between them;
    // 0 sends it at once.
    void setTrickle(size_t bytes, int pauseMs);
    // From now on each body built from a reply's fields stops after its first `bytes` (0: none
    // stops) and its rest waits until releaseBodies() or the server stops, so a client can be
    // caught with part of a reply read and the rest still on its way.
    void holdBodiesAfter(size_t bytes);
    // Sends the rest of every held body; later bodies are sent whole.
    void releaseBodies();
    size_t requestCount() const;
    // True once every connection clients have opened so far has its request recorded or has ended
    // without one: nothing waits in the listen queue and nothing is still being read. A client that
    // finished before the call adds no request after it, however late the server got to its
    // connection. False when that is not so within `bound`.
    bool waitUntilQuiet(std::chrono::milliseconds bound);

private:
    void start(const std::string& bindAddress);
    void acceptLoop();
    void serve(int socket);

    Handler _handler;
    ssl_ctx_st* _tls = nullptr;
    int _listener = -1;
    int _port = 0;
    std::atomic<bool> _stopping{false};
    std::atomic<size_t> _trickleBytes{0};
    std::atomic<int> _tricklePauseMs{0};
    std::atomic<size_t> _holdBodiesAfter{0};
    uint64_t _releases = 0;  // under _mutex
    std::condition_variable _released;
    std::thread _acceptThread;
    mutable std::mutex _mutex;
    std::vector<std::thread> _connections;
    std::vector<int> _openSockets;
    std::vector<HTTPRequestRecord> _requests;
    size_t _unread = 0;  // connections accepted whose request is neither recorded nor given up
};

}  // namespace vtest
