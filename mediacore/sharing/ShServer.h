#pragma once

#include "mediacore/runtime/LMMutex.h"
#include "mediacore/runtime/LMTypes.h"
#include "mediacore/sharing/Forward.h"
#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <sys/socket.h>

#include <atomic>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

namespace pf {
class HTTPMessage;
}

struct LMWorkPool;

inline constexpr LMFourCharCode kShServerEventRequest = LMFourCC("NSVR");
inline constexpr LMFourCharCode kShServerEventEnded = LMFourCC("NSVE");
inline constexpr uint16_t kShServerDefaultPort = 3689;

// The limits that keep one peer or one request from tying the server up; tests shorten them.
struct ShServerSettings {
    // The port tried first; 0 takes what the system gives.
    uint16_t port = kShServerDefaultPort;
    // When `port` is taken, the ports tried after it, in turn (from the one after `port` when
    // that lies inside the range).
    uint16_t fallbackPortFirst = 49152;
    uint16_t fallbackPortLast = 65535;
    // Wildcard addresses on the box; 127.0.0.1 and ::1 when set.
    bool loopbackOnly = false;
    uint16_t libraryClientLimit = 5;
    uint64_t maximumBodyLength = 1 << 20;
    double answerTimeoutSeconds = 60;
    uint32_t connectionsPerPeer = 16;
    double idleSecondsUnauthenticated = 60;
    double idleSecondsAuthenticated = 1800;
    // What accepts a connection: accept(2) unless a test puts failures in its way.
    int (*acceptCall)(int socket, sockaddr* address, socklen_t* length) = nullptr;
};

// One logged-in client.
struct ShSession {
    uint32_t serial = 0;
    uint32_t sessionId = 0;
    int32_t clientKind = 0;
    std::string address;
};

// The box's DAAP and DACP server: listeners on its port, a pool of connection workers, and the
// sessions and revisions the main context answers from.
class ShServer {
public:
    ShServer(ShAppAdapter* adapter, const ShServerSettings& settings);
    virtual ~ShServer();
    ShServer(const ShServer&) = delete;
    ShServer& operator=(const ShServer&) = delete;

    // Worker pool, two idle connection records, listeners.
    OSStatus start();
    // Idempotent: no new connections; kept-alive connections waiting for a request are closed.
    void stop();
    bool isStopping() const { return _stopping.load(); }
    uint16_t port() const { return _port; }
    const ShServerSettings& settings() const { return _settings; }
    ShAppAdapter* adapter() const { return _adapter; }
    LMWorkPool* workers() const { return _workers; }

    OSStatus startListeners();
    void stopListeners();
    OSStatus createConnectionHandlers();
    std::shared_ptr<ShConnection> takeConnectionHandler();
    void dropConnectionHandler(const std::shared_ptr<ShConnection>& connection);
    void closeAllConnectionHandlers();
    size_t connectionHandlerCount();
    bool allConnectionHandlersFree();
    // Busy connections from this peer address.
    uint32_t connectionsFrom(const std::string& address);

    // Main context: the answer stored in the connection goes out; the parsed request is deleted.
    void handOverResponse(const ShConnectionHandle& connection, ShParsedRequest* request, uint32_t sessionValue);

    // 0, or 100 when the library clients are at their limit, 102 without memory, 103 for a kind
    // that may not log in here.
    int32_t login(const ShParsedRequest* request, uint32_t* sessionId);
    ShSession* findSession(uint32_t sessionId);
    uint32_t currentRevision(uint32_t kind) const;
    void setDatabaseRevision(bool reset, uint32_t revision) { _libraryRevision = reset ? 0 : revision; }
    void setControlPrompt(const pf::Value& prompt);
    void clearControlPrompt() { _controlPrompt = pf::Value(); }
    bool getControlPrompt(uint32_t* revision, pf::Value* prompt) const;

private:
    ShAppAdapter* _adapter;
    ShServerSettings _settings;
    LMWorkPool* _workers = nullptr;
    uint16_t _port;
    ShListener* _ipv4 = nullptr;
    ShListener* _ipv6 = nullptr;
    std::vector<std::shared_ptr<ShConnection>> _handlers;
    LMMutex _handlerLock{};
    uint32_t _libraryRevision = 2;
    uint32_t _playStatusRevision = 2;
    uint32_t _sourcesRevision = 2;
    uint32_t _imageLibraryRevision = 2;
    uint32_t _controlPromptRevision = 2;
    pf::Value _controlPrompt;
    std::list<ShSession> _sessions;
    uint16_t _libraryClientCount = 0;
    std::atomic<bool> _stopping{false};
};

// The bridge from a connection's worker to the main context, always held by a shared reference.
class ShServerEvent : public std::enable_shared_from_this<ShServerEvent> {
public:
    ShServerEvent(LMFourCharCode kind, ShServer* server, const std::shared_ptr<ShConnection>& connection,
                  uint64_t generation);
    virtual ~ShServerEvent();

    LMFourCharCode kind() const { return _kind; }
    ShServer* server() const { return _server; }
    // Null once the connection has moved on (it timed out, or was closed).
    std::shared_ptr<ShConnection> connection() const;
    // The request the connection read, null when it has moved on.
    pf::Ref<pf::HTTPMessage> requestMessage() const;
    // The peer's address text.
    std::string peerAddress() const;
    // Main context: the answer goes to the connection if it still waits for this request;
    // otherwise it is deleted.
    void setAnswer(ShHTTPResponse* answer);
    // A long poll: the connection waits without its time limit.
    void markHeld();
    // The session behind the request is authenticated: the connection idles longer.
    void markAuthenticated();
    void keepAlive(std::shared_ptr<void> reference);
    uint32_t sessionSerial() const { return _sessionSerial; }
    uint64_t generation() const { return _generation; }

private:
    LMFourCharCode _kind;
    std::vector<std::shared_ptr<void>> _keptAlive;
    LMMutex _lock{};
    ShServer* _server;
    std::weak_ptr<ShConnection> _connection;
    uint64_t _generation;
    uint32_t _sessionSerial = 0;
};

OSStatus ShServerEventCreate(ShServer* server, LMFourCharCode kind, const std::shared_ptr<ShConnection>& connection,
                             ShConnectionHandle* out);
OSStatus ShServerEventPost(const ShConnectionHandle& event);
// Takes the reference out of an application event's value; call it once per event.
ShConnectionHandle ShServerEventFromAppEvent(size_t length, const void* data);
