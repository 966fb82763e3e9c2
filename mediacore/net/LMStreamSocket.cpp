#include "mediacore/net/LMStreamBackend.h"
#include "mediacore/net/LMURLParse.h"
#include "mediacore/runtime/LMSystemInfo.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

namespace {

constexpr OSStatus kHostNotFoundErr = -3150;
constexpr OSStatus kConnecting = 1;
constexpr uint32_t kBackendRead = LMFourCC("read");
constexpr uint32_t kBackendWrite = LMFourCC("writ");
constexpr int kConnectPollMilliseconds = 50;

// One TCP connection served by a worker thread of its own: the worker resolves and connects,
// then carries out the stream's requests with blocking calls. Closing shuts the socket down so
// that a blocked call returns at once.
class SocketBackend final : public LMStreamBackend {
public:
    SocketBackend(std::string host, uint16_t port, uint32_t zone, bool ipv6, bool shutdownBeforeClose)
        : _host(std::move(host)), _port(port), _zone(zone), _ipv6(ipv6), _shutdownBeforeClose(shutdownBeforeClose) {}

    OSStatus open() {
        _socket = socket(_ipv6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (_socket < 0) return LMErrnoToOSStatus(errno);
        try {
            _worker = std::thread([this] { run(); });
        } catch (...) {
            ::close(_socket);
            _socket = -1;
            return kLMMemFullErr;
        }
        return kLMNoErr;
    }

    void submit(LMStreamIORequest* request) override {
        std::lock_guard lock(_mutex);
        _queue.push_back(request);
        _wake.notify_all();
    }

    void close() override {
        std::lock_guard lock(_mutex);
        _closing = true;
        if (_socket >= 0) (void)shutdown(_socket, SHUT_RDWR);  // wakes a blocked call; fails harmlessly when unconnected
        _wake.notify_all();
    }

    void finish() override {
        {
            std::lock_guard lock(_mutex);
            _closing = true;
            _detached = true;
            _wake.notify_all();
        }
        if (_worker.get_id() == std::this_thread::get_id()) _worker.detach();
        else if (_worker.joinable()) _worker.join();
        if (_socket >= 0) {
            if (_connected && _shutdownBeforeClose) (void)shutdown(_socket, SHUT_RDWR);  // may already be shut down
            ::close(_socket);
            _socket = -1;
        }
    }

    OSStatus connectionStatus() const override { return _status.load(); }

private:
    OSStatus resolve(sockaddr_storage* address, socklen_t* length) {
        std::string name = _host;
        if (name.size() >= 2 && name.front() == '[' && name.back() == ']') name = name.substr(1, name.size() - 2);
        addrinfo hints = {};
        hints.ai_family = _ipv6 ? AF_INET6 : AF_INET;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* results = nullptr;
        if (getaddrinfo(name.c_str(), nullptr, &hints, &results) != 0 || !results) return kHostNotFoundErr;
        const addrinfo* chosen = results;
        for (const addrinfo* r = results; r; r = r->ai_next)
            if (r->ai_family == hints.ai_family) {
                chosen = r;
                break;
            }
        std::memcpy(address, chosen->ai_addr, chosen->ai_addrlen);
        *length = chosen->ai_addrlen;
        freeaddrinfo(results);
        if (address->ss_family == AF_INET6) {
            auto* in6 = reinterpret_cast<sockaddr_in6*>(address);
            in6->sin6_port = htons(_port);
            bool linkLocal = in6->sin6_addr.s6_addr[0] == 0xfe && (in6->sin6_addr.s6_addr[1] & 0xc0) == 0x80;
            in6->sin6_scope_id = linkLocal ? _zone : 0;
        } else {
            reinterpret_cast<sockaddr_in*>(address)->sin_port = htons(_port);
        }
        return kLMNoErr;
    }

    // A non-blocking connect polled in slices, so that closing the stream ends the wait.
    OSStatus connectSocket(const sockaddr_storage& address, socklen_t length) {
        int flags = fcntl(_socket, F_GETFL);
        (void)fcntl(_socket, F_SETFL, flags | O_NONBLOCK);  // a blocking connect only loses the early end
        int result = ::connect(_socket, reinterpret_cast<const sockaddr*>(&address), length);
        if (result != 0 && errno != EINPROGRESS) return LMErrnoToOSStatus(errno);
        if (result != 0) {
            for (;;) {
                {
                    std::lock_guard lock(_mutex);
                    if (_closing) return kLMEOFErr;
                }
                pollfd p = {_socket, POLLOUT, 0};
                int ready = poll(&p, 1, kConnectPollMilliseconds);
                if (ready < 0 && errno != EINTR) return LMErrnoToOSStatus(errno);
                if (ready > 0) break;
            }
            int error = 0;
            socklen_t size = sizeof(error);
            if (getsockopt(_socket, SOL_SOCKET, SO_ERROR, &error, &size) != 0) error = errno;
            if (error != 0) return LMErrnoToOSStatus(error);
        }
        (void)fcntl(_socket, F_SETFL, flags);  // stays non-blocking only if this fails; calls then poll below
        int on = 1;
        (void)setsockopt(_socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));  // latency only
        return kLMNoErr;
    }

    void serve(LMStreamIORequest* request) {
        request->moved = 0;
        if (!_connected) {
            request->status = kLMEOFErr;
            return;
        }
        OSStatus status = kLMNoErr;
        while (request->moved < request->length) {
            ssize_t n;
            if (request->code == kBackendWrite) {
                n = send(_socket, request->data + request->moved, request->length - request->moved, MSG_NOSIGNAL);
            } else if (request->code == kBackendRead) {
                n = recv(_socket, request->data + request->moved, request->length - request->moved, 0);
            } else {
                status = kLMEOFErr;
                break;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                pollfd p = {_socket, short(request->code == kBackendWrite ? POLLOUT : POLLIN), 0};
                (void)poll(&p, 1, kConnectPollMilliseconds);
                std::lock_guard lock(_mutex);
                if (_closing) {
                    status = kLMEOFErr;
                    break;
                }
                continue;
            }
            if (n <= 0) {
                status = kLMEOFErr;
                break;
            }
            request->moved += uint64_t(n);
            if (request->code == kBackendRead) _received += uint64_t(n);
            else _sent += uint64_t(n);
            if (request->code == kBackendRead && (request->mode & kLMStreamModePartial)) break;
        }
        request->status = status;
    }

    void run() {
        sockaddr_storage address = {};
        socklen_t length = 0;
        OSStatus status = resolve(&address, &length);
        if (status == kLMNoErr) status = connectSocket(address, length);
        {
            std::lock_guard lock(_mutex);
            _connected = status == kLMNoErr && !_closing;
        }
        _status.store(status);
        for (;;) {
            LMStreamIORequest* request = nullptr;
            bool closing;
            {
                std::unique_lock lock(_mutex);
                _wake.wait(lock, [this] { return !_queue.empty() || _detached; });
                if (_queue.empty()) return;
                request = _queue.front();
                _queue.pop_front();
                closing = _closing;
            }
            if (closing) {
                request->moved = 0;
                request->status = kLMEOFErr;
            } else {
                serve(request);
            }
            request->completion(request);
        }
    }

    std::string _host;
    uint16_t _port;
    uint32_t _zone;
    bool _ipv6;
    bool _shutdownBeforeClose;
    int _socket = -1;
    std::thread _worker;
    std::mutex _mutex;
    std::condition_variable _wake;
    std::deque<LMStreamIORequest*> _queue;
    bool _closing = false;
    bool _detached = false;
    bool _connected = false;
    std::atomic<OSStatus> _status{kConnecting};
    uint64_t _sent = 0;
    uint64_t _received = 0;
};

}  // namespace

OSStatus LMStreamSocketOpen(const char* address, uint32_t length, uint32_t flags, LMStreamBackend** backend) {
    *backend = nullptr;
    std::string text(address, length);
    LMURLComponents parts;
    LMURLParse(text.c_str(), &parts);
    if (parts.host.length == 0) return kLMParamErr;
    uint16_t port = LMURLConnectionPort(parts);
    auto* socketBackend = new (std::nothrow) SocketBackend(std::string(parts.host.text, parts.host.length), port,
                                                           parts.zoneIndex, parts.isIPv6, flags & kLMStreamShutdownBeforeClose);
    if (!socketBackend) return kLMMemFullErr;
    OSStatus status = socketBackend->open();
    if (status != kLMNoErr) {
        delete socketBackend;
        return status;
    }
    *backend = socketBackend;
    return kLMNoErr;
}
