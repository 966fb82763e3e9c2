#pragma once

#include "mediacore/runtime/LMMutex.h"
#include "mediacore/runtime/LMTypes.h"
#include "mediacore/sharing/Forward.h"
#include "mediacore/sharing/ShWatcher.h"
#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <sys/socket.h>

#include <atomic>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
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
    // Connections from one address at once; past it a connection is answered 503.
    uint32_t connectionsPerPeer = 16;
    // Connections at once in all, whatever they do; past it a connection is answered 503. At
    // start it is lowered to leave room below the process's descriptor limit.
    uint32_t connectionLimit = 1000;
    // A request's line and headers must be in this long after the connection opened (on a
    // kept-alive connection, after the first byte of the request); else 408 and the connection
    // closes. The body must be in `requestBodySeconds` after the head.
    double requestHeadSeconds = 10;
    double requestBodySeconds = 30;
    // A peer that takes none of an answer's bytes for this long loses its connection.
    double writeStallSeconds = 30;
    // How long a kept-alive connection may wait for its next request.
    double idleSecondsUnauthenticated = 60;
    double idleSecondsAuthenticated = 1800;
    // Requests naming sessions that are not live, counted per peer address: this many within the
    // window shut that address out (503, no dispatch) for the block time.
    uint32_t deadSessionIdLimit = 10;
    double deadSessionIdWindowSeconds = 60;
    double deadSessionIdBlockSeconds = 60;
    // What accepts a connection: accept(2) unless a test puts failures in its way.
    int (*acceptCall)(int socket, sockaddr* address, socklen_t* length) = nullptr;
};

inline constexpr LMFourCharCode kShServerEventSessionEnds = LMFourCC("NSVL");
inline constexpr LMFourCharCode kShServerEventOther = LMFourCC("NSVF");
inline constexpr uint32_t kShSessionNeverExpires = 0xFFFFFFFF;
inline constexpr uint32_t kShSessionLifetime = 1800;

// The long polls a session may hold, one of each kind, and the slot of a combined update.
enum ShHeldSlot : int {
    kShHeldLibrary = 0,      // 150 "update"
    kShHeldImageLibrary = 1, // 259
    kShHeldPlayStatus = 2,   // 350 "playstatusupdate"
    kShHeldSources = 3,      // 351 "lintrosourcesupdate"
    kShHeldControlPrompt = 4,// 352 "controlpromptupdate"
    kShHeldGeneral = 5,      // 56 "combined-update"
    kShHeldSlotCount = 6,
};

struct ShHeldRequest {
    ShParsedRequest* request = nullptr;  // owned while held
    ShConnectionHandle connection;
};

// One logged-in client.
struct ShSession {
    uint32_t serial = 0;
    uint32_t lastActivity = 0;
    uint32_t expiry = kShSessionNeverExpires;
    uint32_t sessionId = 0;
    uint64_t machineId = 0;
    uint64_t pairingGUID = 0;
    int32_t clientKind = 0;
    int32_t loginValue = 0;
    std::string address;
    bool lanshareVerified = false;
    ShHeldRequest held[kShHeldSlotCount];
    uint32_t recordedRevision[5] = {};  // by slot, 150 to 352
    bool keepsBoxAwake = false;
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
    // Watches the connections that wait for bytes; none before start and after the destructor.
    ShWatcher* watcher() const { return _watcher.get(); }
    // Counts a cut-off or turned-away connection for the log.
    void noteBurst(ShBurstKind kind);
    // The settings' connection limit as start lowered it.
    uint32_t connectionLimit() const { return _connectionLimit; }

    OSStatus startListeners();
    void stopListeners();
    OSStatus createConnectionHandlers();
    std::shared_ptr<ShConnection> takeConnectionHandler();
    void dropConnectionHandler(const std::shared_ptr<ShConnection>& connection);
    void closeAllConnectionHandlers();
    size_t connectionHandlerCount();
    bool allConnectionHandlersFree();
    // Counts a new connection from `address` in unless a limit is reached: 0, or the burst kind
    // of the limit (kShBurstPeerLimit, kShBurstTotalLimit).
    int admitConnection(const std::string& address);
    // A connection counted in has ended.
    void releaseConnection(const std::string& address);
    // Connections counted in, from this peer address and in all.
    uint32_t connectionsFrom(const std::string& address);
    uint32_t connectionCount();

    // Main context: the answer stored in the connection goes out; the parsed request is deleted.
    void handOverResponse(const ShConnectionHandle& connection, ShParsedRequest* request, uint32_t sessionValue);
    // Turns a parsed request into its answer; true when the application answers it later.
    bool processRequest(const ShConnectionHandle& connection, ShParsedRequest* request, int32_t forcedStatus);
    // 1 parked, 0 not (no live session, or not a long poll), -50 without a request.
    int parkRequest(const ShConnectionHandle& connection, ShParsedRequest* request);
    // Whether a request waits for the next revision change.
    bool shouldHold(const ShParsedRequest* request) const;

    // 0, or 100 when the library clients are at their limit, 101 when the client table is full,
    // 102 without memory, 103 for a login not admitted.
    int32_t login(const ShParsedRequest* request, uint32_t* sessionId);
    ShSession* findSession(uint32_t sessionId);
    ShSession* findSessionBySerial(uint32_t serial);
    // The session's serial, 0 for none: what a connection records of the session it answered.
    uint32_t sessionValue(uint32_t sessionId);
    bool touchSession(uint32_t sessionId, bool extend);
    bool endSession(ShSession* session);
    bool endSessionById(uint32_t sessionId);
    void endSessionsOfClient(uint64_t pairingGUID);
    // Kind 0 any kind, value -1 any value.
    void endSessionsMatching(int32_t clientKind, int32_t loginValue);
    void purgeDeadSessions();
    size_t sessionCount() const { return _sessions.size(); }
    // Long polls waiting in sessions.
    size_t heldRequestCount() const;
    uint32_t countOfKind(int32_t kind) const { return kind >= 1 && kind <= 5 ? _kindCounts[kind] : 0; }
    void idleTimerFired();
    bool hasIdleTimer() const { return _idleTimer != 0; }

    // Requests naming a session that is not live, per peer address.
    void noteDeadSessionId(const std::string& address);
    bool isAddressShutOut(const std::string& address);

    uint32_t currentRevision(uint32_t kind) const;
    void setDatabaseRevision(bool reset, uint32_t revision);
    void bumpPlayStatusRevision(bool reset);
    void bumpSourcesRevision(bool reset);
    void setControlPrompt(const pf::Value& prompt);
    void clearControlPrompt() { _controlPrompt = pf::Value(); }
    bool getControlPrompt(uint32_t* revision, pf::Value* prompt) const;
    bool hasControlPrompt() const { return !_controlPrompt.isNull(); }
    // Closes every socket and ends every wait: the server goes away busy or not.
    void forceClose();

private:
    ShAppAdapter* _adapter;
    ShServerSettings _settings;
    LMWorkPool* _workers = nullptr;
    std::unique_ptr<ShWatcher> _watcher;
    uint32_t _connectionLimit;
    uint16_t _port;
    ShListener* _ipv4 = nullptr;
    ShListener* _ipv6 = nullptr;
    std::vector<std::shared_ptr<ShConnection>> _handlers;
    LMMutex _handlerLock{};
    // Guarded by the handler lock.
    std::unordered_map<std::string, uint32_t> _connectionsByPeer;
    uint32_t _connectionTotal = 0;
    uint32_t _libraryRevision = 2;
    uint32_t _playStatusRevision = 2;
    uint32_t _sourcesRevision = 2;
    uint32_t _imageLibraryRevision = 2;
    uint32_t _controlPromptRevision = 2;
    pf::Value _controlPrompt;
    std::list<ShSession> _sessions;
    uint32_t _kindCounts[6] = {};
    std::atomic<bool> _stopping{false};
    double _stopTime = 0;
    uint32_t _idleTimer = 0;
    struct DeadIds {
        std::vector<double> times;
        double shutOutUntil = 0;
    };
    std::map<std::string, DeadIds> _deadIds;

    uint32_t* revisionField(int slot);
    void completeHeldRequest(ShSession& session, int slot, uint32_t revision, int32_t status);
    void answerHeldRequests(ShSession& session);
    void refuseHeldRequests(ShSession& session);
    void walkRevision(int slot, uint32_t revision);
    void startIdleTimer();
    void preventIdleSleep(ShSession& session);
    void allowIdleSleep(ShSession& session);
    void freeSession(std::list<ShSession>::iterator it);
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
    void setSessionSerial(uint32_t serial) { _sessionSerial = serial; }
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
// Main context: the dispatch of the server's events ('NSVR', 'NSVE', 'NSVL', 'NSVF').
OSStatus ShEventDispatch(ShAppAdapter* adapter, LMFourCharCode kind, const ShConnectionHandle& event);
// Runs a request's row handler with the session checks; none without an answer.
ShHTTPResponse* ShServerDispatchRequest(ShAppAdapter* adapter, const ShConnectionHandle& connection,
                                        ShParsedRequest* request, uint32_t* sessionId, bool* deferred);
// "Remote/1.x" below 1.2.
bool ShIsOldRemote(const pf::Value& userAgent);
// Takes the reference out of an application event's value; call it once per event.
ShConnectionHandle ShServerEventFromAppEvent(size_t length, const void* data);
