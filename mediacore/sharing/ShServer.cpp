/*
 * Runs the sharing server: it starts and stops the listeners, workers and connection handlers,
 * keeps the login sessions, and answers or parks requests. processRequest dispatches a request,
 * stores the answer on its connection and wakes it, unless the application deferred the reply.
 * Long polls wait in slots of their session until walkRevision or the end of the session sends
 * them through processRequest again. Handlers and connection counts are guarded by the handler
 * lock; sessions and revisions have no lock and rely on the main context. ShServerEvent links a
 * request to its connection without keeping that connection alive.
 */
#include "mediacore/sharing/ShServer.h"

#include "mediacore/runtime/LMRunLoopTimer.h"
#include "mediacore/runtime/LMServerInterface.h"
#include "mediacore/runtime/LMSystemInfo.h"
#include "mediacore/runtime/LMUpTime.h"
#include "mediacore/runtime/LMWorkPool.h"
#include "mediacore/runtime/YBAppEvent.h"
#include "mediacore/sharing/KRXSharingAdapter.h"
#include "mediacore/sharing/ShAppAdapter.h"
#include "mediacore/sharing/ShAppEvents.h"
#include "mediacore/sharing/ShConnection.h"
#include "mediacore/sharing/ShHTTPResponse.h"
#include "mediacore/sharing/ShListener.h"
#include "mediacore/sharing/ShParsedRequest.h"
#include "mediacore/sharing/ShRequestTable.h"

#include <sys/random.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdlib>
#include <new>

// Sessions and long polls, all on the main context:
//
//   login ──> live ──(request of the session)──> live (touched; kind 1 expiry moves on)
//              │  └─(long poll that matches the revision)─> holding ─(revision change, newer
//              │        poll of its kind 406, session end or stop: revision 0)─> live
//              └─(logout, end by id / GUID / kind, dead long-poll connection, expiry at the
//                 library-client limit)─> ended (held requests answered with revision 0)

namespace {

// The lock is a tagged record of the runtime; this keeps it held for a scope.
class HandlerLock {
public:
    explicit HandlerLock(LMMutex* mutex) : _mutex(mutex) { LMMutexLock(_mutex); }
    ~HandlerLock() { LMMutexUnlock(_mutex); }
    // A copy would unlock the same mutex a second time.
    HandlerLock(const HandlerLock&) = delete;
    HandlerLock& operator=(const HandlerLock&) = delete;

private:
    LMMutex* _mutex;
};

// Repeats until the kernel fills all four bytes, so an interrupted call is tried again. The top
// bit is cleared, which keeps the id positive as a signed 32-bit number; 0 remains possible and
// login draws again for it.
uint32_t randomSessionId() {
    uint32_t value = 0;
    while (getrandom(&value, sizeof(value), 0) != ssize_t(sizeof(value))) {
    }
    return value & 0x7FFFFFFF;
}

// Whole seconds of the monotonic clock: session activity and expiry are measured on it (a test's
// manual clock moves it).
uint32_t sessionClock() { return uint32_t(LMUpTimeSeconds()); }

}  // namespace

// The connection limit is copied out of the settings because start may lower it to suit the
// process's descriptor limit.
ShServer::ShServer(ShAppAdapter* adapter, const ShServerSettings& settings)
    : _adapter(adapter), _settings(settings), _connectionLimit(settings.connectionLimit), _port(settings.port) {
    LMMutexInit(&_handlerLock);
    if (_adapter) _adapter->setServer(this);
    ShAppRegisterRequestRows();
}

// The order matters. Connections are told to give up their waits and shut their sockets before the
// pool is disposed of, since workers may still be using them, and the handler list is cleared only
// after that. Remaining sessions are freed, not ended: no answer is sent and the adapter gets no
// sessionEnded call.
ShServer::~ShServer() {
    stop();
    if (_idleTimer != 0) (void)LMRunLoopTimerDispose(&_idleTimer);
    if (_adapter) _adapter->serverDestroyed();
    {
        HandlerLock lock(&_handlerLock);
        for (auto& connection : _handlers) {
            connection->abandonWait();
            connection->shutdownSocket();
        }
    }
    // Before the workers go: what the watcher still holds is ended here, and a worker that hands
    // a connection to it later is refused and ends the connection itself.
    if (_watcher) _watcher->stop();
    if (_workers) LMWorkPoolDispose(_workers, 0);
    _workers = nullptr;
    stopListeners();
    {
        HandlerLock lock(&_handlerLock);
        _handlers.clear();
    }
    while (!_sessions.empty()) freeSession(_sessions.begin());
    LMMutexDestroy(&_handlerLock);
    ShRequestTableRemoveAll();
    if (_adapter && _adapter->server() == this) _adapter->setServer(nullptr);
}

// The listeners start last, so the pool, the watcher, the adapter and the first handlers are in
// place before a client can connect. A nonzero status from any step skips the rest and undoes the
// start through stop, which this object does not recover from: the stopping flag is never cleared
// here.
OSStatus ShServer::start() {
    LMWorkPoolParams params{};
    params.priorityOffset = 1;
    params.minimumThreads = 2;
    params.maximumThreads = 100;
    params.idleTimeoutSeconds = 20;
    OSStatus status = LMWorkPoolCreate(&params, &_workers);
    if (status != 0) {
        _workers = nullptr;
        stop();
        return status;
    }
    // Every connection takes a descriptor; the limit leaves room for the rest of the process.
    constexpr rlim_t kDescriptorsKept = 256;
    rlimit descriptors{};
    if (getrlimit(RLIMIT_NOFILE, &descriptors) == 0 && descriptors.rlim_cur != RLIM_INFINITY) {
        // With a soft limit of 1024 the room is 1024 - 256 = 768; with 300, not above 512, it is
        // half, 150. The configured limit is only ever lowered.
        rlim_t room = descriptors.rlim_cur > 2 * kDescriptorsKept ? descriptors.rlim_cur - kDescriptorsKept
                                                                  : descriptors.rlim_cur / 2;
        if (room < _connectionLimit) _connectionLimit = uint32_t(room);
    }
    _watcher = std::make_unique<ShWatcher>();
    status = _watcher->start();
    if (status == 0 && _adapter) status = _adapter->serverWillStart();
    if (status == 0) status = createConnectionHandlers();
    if (status == 0) status = startListeners();
    if (status != 0) stop();
    return status;
}

// The exchange lets the first caller do the work and turns later calls into no-ops, so a failed
// start, forceClose and the destructor may all call it.
void ShServer::stop() {
    if (_stopping.exchange(true)) return;
    _stopTime = LMUpTimeSeconds();
    stopListeners();
    {
        HandlerLock lock(&_handlerLock);
        for (auto& connection : _handlers) connection->closeIfWaitingForRequest();
    }
    // Every waiting long poll hears revision 0: the server is going.
    for (int slot : {kShHeldLibrary, kShHeldPlayStatus, kShHeldControlPrompt, kShHeldImageLibrary, kShHeldSources}) {
        *revisionField(slot) = 0;
        // Serials are collected first because completing a poll runs request handlers, which may
        // end sessions and would upset a walk over the list itself.
        std::vector<uint32_t> serials;
        for (const ShSession& session : _sessions)
            if (session.recordedRevision[slot] != 0 || session.held[slot].request) serials.push_back(session.serial);
        for (uint32_t serial : serials)
            if (ShSession* session = findSessionBySerial(serial)) completeHeldRequest(*session, slot, 0, 0);
    }
    // Catches combined polls that recorded no revision of any kind and so were not picked up by
    // the loop above.
    for (ShSession& session : _sessions) completeHeldRequest(session, kShHeldGeneral, 0, 0);
    if (_adapter) _adapter->serverDidStop();
}

void ShServer::forceClose() {
    stop();
    HandlerLock lock(&_handlerLock);
    for (auto& connection : _handlers) {
        connection->abandonWait();
        connection->shutdownSocket();
    }
}

// One working address family is enough. Both listeners are stored before the result is judged, so
// stopListeners can free them even when neither started; the status reported then is the IPv4 one.
OSStatus ShServer::startListeners() {
    auto* ipv4 = new (std::nothrow) ShListener;
    auto* ipv6 = new (std::nothrow) ShListener;
    if (!ipv4 || !ipv6) {
        delete ipv4;
        delete ipv6;
        return -108;
    }
    ipv4->server = ipv6->server = this;
    ipv6->ipv6 = true;
    ipv4->port = _port;
    OSStatus status4 = ShListenerStart(ipv4);
    if (status4 == 0) _port = ipv4->port;
    // IPv6 asks for the port IPv4 ended up with, so both families share one number: if IPv4
    // reports 50000, IPv6 tries 50000 too.
    ipv6->port = _port;
    OSStatus status6 = ShListenerStart(ipv6);
    _ipv4 = ipv4;
    _ipv6 = ipv6;
    if (status4 == 0 || status6 == 0) {
        _port = status4 == 0 ? ipv4->port : ipv6->port;
        return 0;
    }
    stopListeners();
    return status4;
}

// Clears each pointer after deleting, which makes repeated calls harmless; stop and the destructor
// both come through here.
void ShServer::stopListeners() {
    for (ShListener** listener : {&_ipv4, &_ipv6}) {
        if (!*listener) continue;
        ShListenerStop(*listener);
        delete *listener;
        *listener = nullptr;
    }
}

OSStatus ShServer::createConnectionHandlers() {
    HandlerLock lock(&_handlerLock);
    for (int i = 0; i < 2; ++i) {
        auto connection = std::make_shared<ShConnection>(this);
        _handlers.push_back(std::move(connection));
    }
    return 0;
}

// Hands out a free handler and trims the surplus in the same pass. With eight free ones the first
// is taken, the next four stay and the last three are erased.
std::shared_ptr<ShConnection> ShServer::takeConnectionHandler() {
    HandlerLock lock(&_handlerLock);
    std::shared_ptr<ShConnection> taken;
    int freeSeen = 0;
    for (auto it = _handlers.begin(); it != _handlers.end();) {
        if ((*it)->state() != kShConnectionFree) {
            ++it;
            continue;
        }
        ++freeSeen;
        if (!taken) {
            taken = *it;
            ++it;
        } else if (freeSeen > 5) {
            it = _handlers.erase(it);
        } else {
            ++it;
        }
    }
    // Two are added when none is free: the one returned and a spare for the next caller.
    if (!taken) {
        _handlers.push_back(std::make_shared<ShConnection>(this));
        taken = std::make_shared<ShConnection>(this);
        _handlers.push_back(taken);
    }
    // Claimed while the lock is still held; otherwise a second caller could find the same handler
    // free.
    taken->setState(kShConnectionClaimed);
    return taken;
}

void ShServer::dropConnectionHandler(const std::shared_ptr<ShConnection>& connection) {
    HandlerLock lock(&_handlerLock);
    for (auto it = _handlers.begin(); it != _handlers.end(); ++it) {
        if (*it == connection) {
            _handlers.erase(it);
            return;
        }
    }
}

void ShServer::closeAllConnectionHandlers() {
    HandlerLock lock(&_handlerLock);
    for (auto& connection : _handlers) connection->closeIfWaitingForRequest();
}

size_t ShServer::connectionHandlerCount() {
    HandlerLock lock(&_handlerLock);
    return _handlers.size();
}

bool ShServer::allConnectionHandlersFree() {
    HandlerLock lock(&_handlerLock);
    for (auto& connection : _handlers)
        if (connection->state() != kShConnectionFree) return false;
    return true;
}

// Returns 0 when the connection is counted, or the kind of limit that refused it, the peer's own
// limit first. With four allowed per peer, the fourth is admitted because three are counted, and
// the fifth is refused. Each admission needs one releaseConnection with the same address string.
int ShServer::admitConnection(const std::string& address) {
    HandlerLock lock(&_handlerLock);
    uint32_t& fromPeer = _connectionsByPeer[address];
    int refused = 0;
    if (fromPeer >= _settings.connectionsPerPeer) refused = kShBurstPeerLimit;
    else if (_connectionTotal >= _connectionLimit) refused = kShBurstTotalLimit;
    if (refused != 0) {
        // The lookup above created an entry with count 0; leaving it would let refused addresses
        // pile up in the map.
        if (fromPeer == 0) _connectionsByPeer.erase(address);
        return refused;
    }
    ++fromPeer;
    ++_connectionTotal;
    return 0;
}

// An address that is not counted returns early, so the total falls only for connections that were
// admitted.
void ShServer::releaseConnection(const std::string& address) {
    HandlerLock lock(&_handlerLock);
    auto it = _connectionsByPeer.find(address);
    if (it == _connectionsByPeer.end()) return;
    if (--it->second == 0) _connectionsByPeer.erase(it);
    if (_connectionTotal > 0) --_connectionTotal;
}

uint32_t ShServer::connectionsFrom(const std::string& address) {
    HandlerLock lock(&_handlerLock);
    auto it = _connectionsByPeer.find(address);
    return it == _connectionsByPeer.end() ? 0 : it->second;
}

uint32_t ShServer::connectionCount() {
    HandlerLock lock(&_handlerLock);
    return _connectionTotal;
}

void ShServer::noteBurst(ShBurstKind kind) {
    if (_watcher) _watcher->note(kind);
}

// Consumes the request in every case, even when the connection is gone, so the caller must not use
// it afterwards. The generation tells the connection record which exchange this wake-up belongs
// to.
void ShServer::handOverResponse(const ShConnectionHandle& connection, ShParsedRequest* request,
                                uint32_t sessionValue) {
    if (connection) {
        if (std::shared_ptr<ShConnection> record = connection->connection()) {
            record->wake(connection->generation(), sessionValue);
        }
    }
    delete request;
}

// True for agents "Remote/1.0" and "Remote/1.1", with or without a third number. "Remote/1.1.2"
// gives the parts 1, 1, 2 and qualifies; "Remote/1.2", "Remote/1" and four-part versions do not.
// processRequest sends such clients 500 where others get 403.
bool ShIsOldRemote(const pf::Value& userAgent) {
    const std::string& agent = userAgent.stringValue();
    size_t slash = agent.find('/');
    if (slash == std::string::npos || agent.substr(0, slash) != "Remote") return false;
    std::string version = agent.substr(slash + 1);
    version = version.substr(0, version.find('/'));
    int parts[3] = {0, 0, 0};
    int count = 0;
    size_t start = 0;
    while (count < 4) {
        size_t dot = version.find('.', start);
        std::string piece = version.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        // Pieces are limited to six digits, which keeps atoi well inside the range of int. Any
        // other character, such as a space after the number, makes the whole version unrecognised.
        if (piece.empty() || piece.find_first_not_of("0123456789") != std::string::npos || piece.size() > 6) return false;
        if (count < 3) parts[count] = std::atoi(piece.c_str());
        ++count;
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    return (count == 2 || count == 3) && parts[0] == 1 && parts[1] < 2;
}

// Returns true only when the application keeps the request to answer later. Otherwise a valid
// request has been deleted by handOverResponse on return. A nonzero forcedStatus skips the
// dispatch and sends that error directly, which is how polls are refused with 406.
bool ShServer::processRequest(const ShConnectionHandle& connection, ShParsedRequest* request, int32_t forcedStatus) {
    if (!connection || !request) return false;
    ShHTTPResponse* answer = nullptr;
    bool deferred = false;
    uint32_t sessionId = 0;
    const bool oldRemote = ShIsOldRemote(request->userAgent);
    if (forcedStatus != 0) {
        answer = ShHTMLErrorResponseCreate(_adapter, forcedStatus == 403 && oldRemote ? 500 : forcedStatus, request);
    } else {
        switch (request->status) {
        case kShParseAccepted:
            answer = ShServerDispatchRequest(_adapter, connection, request, &sessionId, &deferred);
            if (!answer && !deferred) answer = ShHTMLErrorResponseCreate(_adapter, 500, request);
            break;
        case kShParseBadRequest: answer = ShHTMLErrorResponseCreate(_adapter, 400, request); break;
        case kShParseNeedsCredentials: answer = ShHTMLErrorResponseCreate(_adapter, 401, request); break;
        case kShParseForbidden:
            if (oldRemote) {
                answer = ShHTMLErrorResponseCreate(_adapter, 500, request);
            } else if (request->errorAnswer) {
                ShErrorRecord record{request->errorAnswer->status, std::string(), request->errorAnswer->code};
                answer = ShDMAPErrorResponseCreate(_adapter, &record, request);
            } else {
                answer = ShHTMLErrorResponseCreate(_adapter, 403, request);
            }
            break;
        case kShParseNotForThisClient: answer = ShHTMLErrorResponseCreate(_adapter, 501, request); break;
        default: answer = ShHTMLErrorResponseCreate(_adapter, 500, request); break;
        }
    }
    if (answer) {
        if (request->dmapEcho.isString()) answer->setEcho(request->dmapEcho);
        if (!deferred) connection->setAnswer(answer);
        else delete answer;
    }
    // A deferred request belongs to the application's request object now.
    if (deferred) return true;
    // Runs even if no answer could be allocated, so the connection is woken and does not wait on.
    handOverResponse(connection, request, sessionValue(sessionId));
    return false;
}

namespace {

int slotOfRequest(uint32_t requestId) {
    switch (requestId) {
    case 150: return kShHeldLibrary;
    case 259: return kShHeldImageLibrary;
    case 350: return kShHeldPlayStatus;
    case 351: return kShHeldSources;
    case 352: return kShHeldControlPrompt;
    case 56: return kShHeldGeneral;
    default: return -1;
    }
}

// Both halves are needed: without its connection a stored request has nowhere to send an answer.
bool slotHolds(const ShHeldRequest& slot) { return slot.request && slot.connection; }

}  // namespace

// A long poll waits while the client already has the current state, that is, while its revision
// equals the server's; any difference means there is news to send at once.
bool ShServer::shouldHold(const ShParsedRequest* request) const {
    auto promptHolds = [this](uint32_t promptId) {
        // With the current revision at 4, prompt id 4 waits and 3 is answered. Id 1 waits only if
        // no prompt is stored or the revision is itself 1, so a client starting at 1 gets a stored
        // prompt immediately.
        uint32_t revision = _controlPromptRevision;
        if (revision != 0 && promptId == 1) return _controlPrompt.isNull() || promptId == revision;
        return promptId == revision;
    };
    switch (request->requestId) {
    case 150: return request->revisionNumber == _libraryRevision;
    case 350: return request->revisionNumber == _playStatusRevision;
    case 351: return request->revisionNumber == _sourcesRevision;
    case 352: return promptHolds(request->promptId);
    case 56: {
        // In a combined poll a revision of 0 means that kind is not watched. One watched kind that
        // differs is enough to answer; if none differs the poll waits.
        if (request->daapRevision && request->daapRevision != _libraryRevision) return false;
        if (request->playStatusRevision && request->playStatusRevision != _playStatusRevision) return false;
        if (request->imageLibraryRevision && request->imageLibraryRevision != _imageLibraryRevision) return false;
        if (request->sourcesRevision && request->sourcesRevision != _sourcesRevision) return false;
        if (request->controlPromptRevision && !promptHolds(request->controlPromptRevision)) return false;
        return true;
    }
    default: return false;
    }
}

// Returns 1 when the session has taken ownership of the request, 0 when it cannot be parked and
// -50 for a null request; in the last two cases nothing is stored. The connection must not be
// null.
int ShServer::parkRequest(const ShConnectionHandle& connection, ShParsedRequest* request) {
    if (!request) return -50;
    ShSession* session = findSession(request->sessionId);
    if (!session) return 0;
    // While a combined poll waits in the general slot, any new poll goes to that slot too and
    // displaces it, because completeHeldRequest looks there first.
    int slot = slotHolds(session->held[kShHeldGeneral]) ? kShHeldGeneral : slotOfRequest(request->requestId);
    if (slot < 0) return 0;
    if (session->held[slot].request) {
        if (request->requestId == 56) {
            refuseHeldRequests(*session);
        } else {
            int own = slotOfRequest(request->requestId);
            // A combined poll is found through this call as well, since the general slot takes
            // precedence; the next line then has nothing left to do. The 406 is sent without
            // dispatching, so no handler runs and the session pointer stays valid.
            if (own >= 0 && own != kShHeldGeneral) completeHeldRequest(*session, own, 0, 406);
            completeHeldRequest(*session, kShHeldGeneral, 0, 406);
        }
    }
    ShHeldRequest& held = session->held[slot];
    delete held.request;  // a slot emptied above holds none; this only guards a stale entry
    held.request = request;
    held.connection = connection;
    connection->markHeld();
    if (request->requestId == 56) {
        // These record what the client already has. walkRevision compares them with a new revision
        // to decide which sessions to answer.
        session->recordedRevision[kShHeldLibrary] = request->daapRevision;
        session->recordedRevision[kShHeldImageLibrary] = request->imageLibraryRevision;
        session->recordedRevision[kShHeldPlayStatus] = request->playStatusRevision;
        session->recordedRevision[kShHeldSources] = request->sourcesRevision;
        session->recordedRevision[kShHeldControlPrompt] = request->controlPromptRevision;
    } else if (request->requestId == 352) {
        session->recordedRevision[kShHeldControlPrompt] = request->promptId;
    } else if (int own = slotOfRequest(request->requestId); own >= 0 && own < kShHeldGeneral) {
        // Recorded under its own kind even when it waits in the general slot.
        session->recordedRevision[own] = request->revisionNumber;
    }
    return 1;
}

// Takes a waiting poll out of its slot and sends it through processRequest. With status 0 it is
// dispatched afresh, so its handler sees the state at this moment; any other status becomes an
// error answer. An empty slot is left alone.
void ShServer::completeHeldRequest(ShSession& session, int slot, uint32_t revision, int32_t status) {
    int used = slotHolds(session.held[kShHeldGeneral]) ? kShHeldGeneral : slot;
    if (slot < 0 || slot >= kShHeldSlotCount) return;
    ShHeldRequest& held = session.held[used];
    if (!slotHolds(held)) return;
    ShParsedRequest* request = held.request;
    ShConnectionHandle connection = std::move(held.connection);
    // The slot is emptied before the request is processed, because processing may park a new poll
    // or end the session, and freeSession would delete a request still stored here.
    held.request = nullptr;
    held.connection.reset();
    if (slot != kShHeldGeneral) session.recordedRevision[slot] = revision;
    processRequest(connection, request, status);
}

// Gives null for the general slot, which has no revision of its own; callers that dereference the
// result pass only the five single kinds.
uint32_t* ShServer::revisionField(int slot) {
    switch (slot) {
    case kShHeldLibrary: return &_libraryRevision;
    case kShHeldImageLibrary: return &_imageLibraryRevision;
    case kShHeldPlayStatus: return &_playStatusRevision;
    case kShHeldSources: return &_sourcesRevision;
    case kShHeldControlPrompt: return &_controlPromptRevision;
    default: return nullptr;
    }
}

// The general slot is cleared first, since otherwise it would stand in for every single kind in
// the loop.
void ShServer::answerHeldRequests(ShSession& session) {
    completeHeldRequest(session, kShHeldGeneral, 0, 0);
    for (int slot : {kShHeldLibrary, kShHeldPlayStatus, kShHeldImageLibrary, kShHeldControlPrompt, kShHeldSources}) {
        if (!slotHolds(session.held[slot]) && !slotHolds(session.held[kShHeldGeneral])) continue;
        // The waiting client learns that its session is over from revision 0.
        uint32_t* field = revisionField(slot);
        // The field is shared by all sessions, so it reads 0 only while this one poll is completed
        // and is then restored. The saved value is also what gets recorded for the session.
        uint32_t saved = *field;
        *field = 0;
        completeHeldRequest(session, slot, saved, 0);
        *field = saved;
    }
}

void ShServer::refuseHeldRequests(ShSession& session) {
    completeHeldRequest(session, kShHeldGeneral, 0, 406);
    for (int slot : {kShHeldLibrary, kShHeldPlayStatus, kShHeldImageLibrary, kShHeldSources, kShHeldControlPrompt})
        completeHeldRequest(session, slot, 0, 406);
}

// A reset to 0 wakes nobody unless the server is stopping. For revision 8, a session that recorded
// 7 is answered and one that recorded 8 keeps waiting.
void ShServer::walkRevision(int slot, uint32_t revision) {
    if (revision == 0 && !isStopping()) return;
    // Completing a held request may end sessions; walk by serial so that a removed one is skipped.
    std::vector<uint32_t> serials;
    for (const ShSession& session : _sessions) serials.push_back(session.serial);
    for (uint32_t serial : serials) {
        ShSession* session = findSessionBySerial(serial);
        if (session && session->recordedRevision[slot] != revision) completeHeldRequest(*session, slot, revision, 0);
    }
}

// Here the caller supplies the revision, whereas the play status and sources revisions count up by
// one.
void ShServer::setDatabaseRevision(bool reset, uint32_t revision) {
    _libraryRevision = reset ? 0 : revision;
    walkRevision(kShHeldLibrary, _libraryRevision);
}

void ShServer::bumpPlayStatusRevision(bool reset) {
    _playStatusRevision = reset ? 0 : _playStatusRevision + 1;
    walkRevision(kShHeldPlayStatus, _playStatusRevision);
}

void ShServer::bumpSourcesRevision(bool reset) {
    _sourcesRevision = reset ? 0 : _sourcesRevision + 1;
    walkRevision(kShHeldSources, _sourcesRevision);
}

// A null prompt is ignored and the earlier one stays. The prompt is stored before the walk because
// handlers run during it and must read the new text with the new number.
void ShServer::setControlPrompt(const pf::Value& prompt) {
    if (prompt.isNull()) return;
    _controlPrompt = prompt;
    ++_controlPromptRevision;
    walkRevision(kShHeldControlPrompt, _controlPromptRevision);
}

// Success with a null prompt means that none has been set yet, at revision 0. False means a
// missing out-pointer, or a revision without a stored prompt.
bool ShServer::getControlPrompt(uint32_t* revision, pf::Value* prompt) const {
    if (!revision || !prompt) return false;
    *revision = _controlPromptRevision;
    *prompt = pf::Value();
    if (_controlPromptRevision == 0) return true;
    if (_controlPrompt.isNull()) return false;
    *prompt = _controlPrompt;
    return true;
}

// Takes the request id of the poll, not a slot number, and gives 0 for an id that has no revision.
uint32_t ShServer::currentRevision(uint32_t kind) const {
    switch (kind) {
    case 150: return _libraryRevision;
    case 259: return _imageLibraryRevision;
    case 350: return _playStatusRevision;
    case 351: return _sourcesRevision;
    case 352: return _controlPromptRevision;
    default: return 0;
    }
}

namespace {

void idleTimerCallback(uint32_t, void* server) { static_cast<ShServer*>(server)->idleTimerFired(); }

}  // namespace

// The flag on the session pairs each LMPreventIdleSleep with one LMAllowIdleSleep, however often
// the session is touched.
void ShServer::preventIdleSleep(ShSession& session) {
    if (session.keepsBoxAwake) return;
    session.keepsBoxAwake = true;
    LMPreventIdleSleep();
}

void ShServer::allowIdleSleep(ShSession& session) {
    if (!session.keepsBoxAwake) return;
    session.keepsBoxAwake = false;
    LMAllowIdleSleep();
}

void ShServer::startIdleTimer() {
    if (_idleTimer == 0) (void)LMRunLoopTimerCreate(nullptr, 300, 300, idleTimerCallback, this, &_idleTimer);
}

// Releases only the hold on sleep; the session stays logged in. At 299 quiet seconds the hold
// remains, at 300 it goes. The unsigned difference stays correct when the 32-bit clock wraps.
void ShServer::idleTimerFired() {
    uint32_t now = sessionClock();
    for (ShSession& session : _sessions)
        if (now - session.lastActivity >= 300) allowIdleSleep(session);
}

// Returns 0 on success, 100 when the library-client limit is reached, 102 without a request or
// adapter, and 103 when the client's kind or its pairing is not accepted. The out id is set to 0
// first, so it is 0 after every failure.
int32_t ShServer::login(const ShParsedRequest* request, uint32_t* sessionId) {
    if (sessionId) *sessionId = 0;
    if (!request || !_adapter) return 102;
    const int32_t kind = request->clientKind;
    const uint64_t guid = _adapter->loginPairingGUID(request);
    int32_t loginValue = 0;
    bool keepsAwake = true;
    bool mayReuse = false;
    switch (kind) {
    case kShClientLibrary: {
        // Room is made in two steps: sessions whose long-poll connection has died go first, then,
        // if the limit still stands, one expired session. The loop must break after endSession
        // because the list element it stood on is gone.
        purgeDeadSessions();
        if (_kindCounts[kind] >= _settings.libraryClientLimit) {
            uint32_t now = sessionClock();
            for (auto& session : _sessions) {
                if (session.clientKind == kShClientLibrary && session.expiry <= now) {
                    endSession(&session);
                    break;
                }
            }
        }
        if (_kindCounts[kind] >= _settings.libraryClientLimit) return 100;
        break;
    }
    case kShClientBox:
    case kShClientMobileDevice:
        if (!_adapter->loginKind(request, &loginValue)) return 103;
        if (kind == kShClientBox && request->peerAddress.empty()) return 103;
        mayReuse = true;
        break;
    case kShClientRemote:
        if (!_adapter->loginKind(request, &loginValue)) return 103;
        mayReuse = true;
        keepsAwake = false;
        break;
    case kShClientLanshareMember: break;
    default: return 103;
    }
    uint32_t id = 0;
    do {
        id = randomSessionId();
    } while (id == 0 || findSession(id));

    // A client is known again only by the pairing it proved; an address is shared by every
    // client behind one router and is no identity.
    ShSession* session = nullptr;
    // A GUID of 0 means no pairing was proved, so such a client always gets a new session.
    if (mayReuse && guid != 0)
        for (ShSession& candidate : _sessions)
            if (candidate.pairingGUID == guid) session = &candidate;
    uint32_t replaced = 0;
    if (session) {
        replaced = session->sessionId;
        // A known client keeps its session record and serial but gets a new id, so its old id
        // stops working and polls made under it are refused with 406.
        refuseHeldRequests(*session);
        allowIdleSleep(*session);
    } else {
        _sessions.emplace_back();
        session = &_sessions.back();
        // Serial 0 stands for "no session" in server events.
        do {
            session->serial = LMNextSerialNumber();
        } while (session->serial == 0);
        // Counted only when a record is added, as freeSession subtracts once per record.
        ++_kindCounts[kind];
    }
    const uint32_t now = sessionClock();
    session->sessionId = id;
    session->clientKind = kind;
    session->machineId = request->machineId;
    session->pairingGUID = guid;
    session->loginValue = loginValue;
    session->address = request->peerAddress.substr(0, 255);
    session->lastActivity = now;
    // Only library sessions can expire, and an expired one is ended only when login needs its
    // place.
    session->expiry = kind == kShClientLibrary ? now + kShSessionLifetime : kShSessionNeverExpires;
    _adapter->sessionStarted(id, replaced, request, guid, kind, loginValue);
    if (keepsAwake) {
        preventIdleSleep(*session);
        startIdleTimer();
    }
    if (sessionId) *sessionId = id;
    return 0;
}

ShSession* ShServer::findSession(uint32_t sessionId) {
    if (sessionId == 0) return nullptr;
    for (ShSession& session : _sessions)
        if (session.sessionId == sessionId) return &session;
    return nullptr;
}

size_t ShServer::heldRequestCount() const {
    size_t count = 0;
    for (const ShSession& session : _sessions)
        for (const ShHeldRequest& held : session.held) count += held.request != nullptr;
    return count;
}

// The serial stays the same when a client logs in again and its session id changes, so it is the
// value to keep across calls that may end or renew sessions.
ShSession* ShServer::findSessionBySerial(uint32_t serial) {
    if (serial == 0) return nullptr;
    for (ShSession& session : _sessions)
        if (session.serial == serial) return &session;
    return nullptr;
}

uint32_t ShServer::sessionValue(uint32_t sessionId) {
    ShSession* session = findSession(sessionId);
    return session ? session->serial : 0;
}

// Marks the session as used now; extend also pushes a finite expiry forward by a full lifetime.
// False means that the id names no session.
bool ShServer::touchSession(uint32_t sessionId, bool extend) {
    ShSession* session = findSession(sessionId);
    if (!session) return false;
    session->lastActivity = sessionClock();
    // A remote in use keeps the box awake too; the idle timer lets it sleep once the remote
    // has been quiet for five minutes, so it must run whatever kinds logged in.
    preventIdleSleep(*session);
    startIdleTimer();
    if (extend && session->expiry != kShSessionNeverExpires) session->expiry = session->lastActivity + kShSessionLifetime;
    return true;
}

// Releases the record without answering: requests still held are deleted, so endSession completes
// them beforehand. The kind is checked before it is used as an index, and the idle timer goes with
// the last session.
void ShServer::freeSession(std::list<ShSession>::iterator it) {
    allowIdleSleep(*it);
    for (ShHeldRequest& held : it->held) {
        delete held.request;
        held.request = nullptr;
        held.connection.reset();
    }
    if (it->clientKind >= 1 && it->clientKind <= 5 && _kindCounts[it->clientKind] > 0) --_kindCounts[it->clientKind];
    _sessions.erase(it);
    if (_sessions.empty() && _idleTimer != 0) (void)LMRunLoopTimerDispose(&_idleTimer);
}

// The session is looked up again by serial after each outside call, because the adapter or a
// handler may already have ended it. The caller's pointer is dangling afterwards. The result is
// true for any non-null argument.
bool ShServer::endSession(ShSession* session) {
    if (!session) return false;
    const uint32_t serial = session->serial;
    if (_adapter) _adapter->sessionEnded(session->sessionId, session->pairingGUID, session->clientKind);
    if ((session = findSessionBySerial(serial))) answerHeldRequests(*session);
    for (auto it = _sessions.begin(); it != _sessions.end(); ++it) {
        if (it->serial != serial) continue;
        freeSession(it);
        break;
    }
    return true;
}

bool ShServer::endSessionById(uint32_t sessionId) { return endSession(findSession(sessionId)); }

// Returns right after ending the first match, since the loop cannot continue from a removed
// element. GUID 0 stands for unpaired clients and matches none.
void ShServer::endSessionsOfClient(uint64_t pairingGUID) {
    if (pairingGUID == 0) return;
    for (ShSession& session : _sessions) {
        if (session.pairingGUID != pairingGUID) continue;
        endSession(&session);
        return;
    }
}

// A kind of 0 and a login value of -1 each match anything, so passing both ends all sessions.
// Serials are gathered first because each end removes a list element.
void ShServer::endSessionsMatching(int32_t clientKind, int32_t loginValue) {
    std::vector<uint32_t> serials;
    for (const ShSession& session : _sessions) {
        if (clientKind != 0 && session.clientKind != clientKind) continue;
        if (loginValue != -1 && session.loginValue != loginValue) continue;
        serials.push_back(session.serial);
    }
    for (uint32_t serial : serials) endSession(findSessionBySerial(serial));
}

// Only a session with a waiting long poll can be found dead, as an idle one has no connection to
// check. One dead slot is enough, and the break keeps a serial from being listed twice.
void ShServer::purgeDeadSessions() {
    std::vector<uint32_t> dead;
    for (ShSession& session : _sessions) {
        for (int slot : {kShHeldLibrary, kShHeldPlayStatus, kShHeldImageLibrary, kShHeldSources, kShHeldControlPrompt,
                         kShHeldGeneral}) {
            const ShConnectionHandle& handle = session.held[slot].connection;
            if (!handle) continue;
            std::shared_ptr<ShConnection> record = handle->connection();
            if (record && record->isAlive()) continue;
            dead.push_back(session.serial);
            break;
        }
    }
    for (uint32_t serial : dead) {
        ShSession* session = findSessionBySerial(serial);
        if (!session) continue;
        if (_adapter) _adapter->sessionExpired(session->machineId, session->clientKind);
        endSession(session);
    }
}

// Counts uses of dead session ids per address in a sliding window. With a limit of 3 and a window
// of 10 seconds, misses at 0, 4 and 9 shut the address out; at 0, 4 and 11 the first has aged out
// and two remain.
void ShServer::noteDeadSessionId(const std::string& address) {
    const double now = LMUpTimeSeconds();
    // Past 4096 addresses, only those still shut out are kept, which bounds the growth from
    // addresses seen once.
    if (_deadIds.size() > 4096) {
        for (auto it = _deadIds.begin(); it != _deadIds.end();)
            it = it->second.shutOutUntil <= now ? _deadIds.erase(it) : std::next(it);
    }
    DeadIds& entry = _deadIds[address];
    auto& times = entry.times;
    times.erase(std::remove_if(times.begin(), times.end(),
                               [&](double t) { return now - t >= _settings.deadSessionIdWindowSeconds; }),
                times.end());
    times.push_back(now);
    if (times.size() >= _settings.deadSessionIdLimit) {
        entry.shutOutUntil = now + _settings.deadSessionIdBlockSeconds;
        times.clear();
    }
}

// Uses find, not the index operator, so that asking about an address does not add it to the map.
bool ShServer::isAddressShutOut(const std::string& address) {
    auto it = _deadIds.find(address);
    return it != _deadIds.end() && it->second.shutOutUntil > LMUpTimeSeconds();
}

// The generation marks which use of the connection record this event belongs to, since a record
// can move on to another one while the event is still around.
ShServerEvent::ShServerEvent(LMFourCharCode kind, ShServer* server, const std::shared_ptr<ShConnection>& connection,
                             uint64_t generation)
    : _kind(kind), _server(server), _connection(connection), _generation(generation) {
    LMMutexInit(&_lock);
}

ShServerEvent::~ShServerEvent() { LMMutexDestroy(&_lock); }

std::shared_ptr<ShConnection> ShServerEvent::connection() const { return _connection.lock(); }

// Null when the connection is gone or has moved on to another generation, so a late event cannot
// read a different request.
pf::Ref<pf::HTTPMessage> ShServerEvent::requestMessage() const {
    std::shared_ptr<ShConnection> record = connection();
    return record && record->generation() == _generation ? record->requestMessage() : nullptr;
}

std::string ShServerEvent::peerAddress() const {
    std::shared_ptr<ShConnection> record = connection();
    return record ? record->peerAddress() : std::string();
}

// Takes ownership of the answer: it goes to the connection under this event's generation, or is
// deleted if the connection no longer exists.
void ShServerEvent::setAnswer(ShHTTPResponse* answer) {
    if (std::shared_ptr<ShConnection> record = connection()) record->storeAnswer(_generation, answer);
    else delete answer;
}

void ShServerEvent::markHeld() {
    if (std::shared_ptr<ShConnection> record = connection()) record->markHeld(_generation);
}

void ShServerEvent::markAuthenticated() {
    if (std::shared_ptr<ShConnection> record = connection()) record->markAuthenticated();
}

// The reference is stored in the event, so the object lives at least until the event lets go of
// it. The lock allows calls from more than one thread.
void ShServerEvent::keepAlive(std::shared_ptr<void> reference) {
    LMMutexLock(&_lock);
    _keptAlive.push_back(std::move(reference));
    LMMutexUnlock(&_lock);
}

// The out handle is cleared before anything can fail. Without a connection the event is still
// made, with generation 0.
OSStatus ShServerEventCreate(ShServer* server, LMFourCharCode kind, const std::shared_ptr<ShConnection>& connection,
                             ShConnectionHandle* out) {
    if (!out) return -50;
    out->reset();
    uint64_t generation = connection ? connection->generation() : 0;
    auto* event = new (std::nothrow) ShServerEvent(kind, server, connection, generation);
    if (!event) return -108;
    *out = ShConnectionHandle(event);
    return 0;
}

// The event travels as the address of a handle on the heap, which keeps it referenced while
// queued. If posting fails the copy is deleted here; otherwise ShServerEventFromAppEvent must
// collect it.
OSStatus ShServerEventPost(const ShConnectionHandle& event) {
    if (!event) return -50;
    auto* copy = new (std::nothrow) ShConnectionHandle(event);
    if (!copy) return -108;
    OSStatus status = YBAppEventPostWithValue(kShServerEventClass, event->kind(), nullptr, intptr_t(copy));
    if (status != 0) delete copy;
    return status;
}

// Takes the posted handle back and deletes the heap copy, so it must be called exactly once for
// each delivered event. Data that cannot be read gives an empty handle.
ShConnectionHandle ShServerEventFromAppEvent(size_t length, const void* data) {
    intptr_t value = 0;
    if (!data || YBAppEventCopyData(length, data, sizeof(value), &value) != 0 || value == 0) return {};
    auto* copy = reinterpret_cast<ShConnectionHandle*>(value);
    ShConnectionHandle event = std::move(*copy);
    delete copy;
    return event;
}
