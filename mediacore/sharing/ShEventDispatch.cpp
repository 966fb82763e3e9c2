/*
 * Turns server events into answers. ShEventDispatch sorts events by kind and, for a request,
 * parses the message, then parks it as a long poll or passes it to the server's processRequest.
 * ShServerDispatchRequest finds the table row of a parsed request, checks its session where one is
 * needed and runs the row's handler. Both reach the server through the adapter and rely on its
 * session records.
 */
#include "mediacore/sharing/ShAppAdapter.h"
#include "mediacore/sharing/ShConnection.h"
#include "mediacore/sharing/ShHTTPResponse.h"
#include "mediacore/sharing/ShParsedRequest.h"
#include "mediacore/sharing/ShRequestTable.h"
#include "mediacore/sharing/ShServer.h"

ShHTTPResponse* ShServerDispatchRequest(ShAppAdapter* adapter, const ShConnectionHandle& connection,
                                        ShParsedRequest* request, uint32_t* sessionId, bool* deferred) {
    // Cleared before the checks, so the outputs are defined even when null comes back.
    if (sessionId) *sessionId = 0;
    if (deferred) *deferred = false;
    ShServer* server = adapter ? adapter->server() : nullptr;
    const ShRequestRow* row = request ? ShRequestTableFind(request->requestId) : nullptr;
    if (!request || !server || !row || !sessionId || !deferred) return nullptr;
    bool extended = false;
    if (row->kind == kShRequestDAAP) {
        const uint32_t id = request->requestId;
        const bool loginOrInfo = id == 50 || id == 51 || id == 53;
        // Where sessions expire, every DAAP request but 50, 51 and 53 must name a live session,
        // and extends it. Where they do not, the session is still checked but not extended, and
        // 250 is exempt too.
        const bool extend = adapter->sessionsExpire() && !loginOrInfo;
        const bool touchOnly = !extend && !loginOrInfo && id != 250;
        // Only a request that carries a revision can be redirected. With 4 sent and 7 current, an
        // id outside the list gets the row of 150 in place of its own, while request->requestId
        // stays as parsed.
        bool redirect = request->revisionNumber != 0;
        for (uint32_t exempt : {50u, 51u, 52u, 53u, 56u, 100u, 150u, 259u, 301u}) redirect = redirect && id != exempt;
        *sessionId = loginOrInfo ? 0 : request->sessionId;
        if (extend || touchOnly) {
            if (!server->touchSession(request->sessionId, extend)) return ShHTMLErrorResponseCreate(adapter, 403, request);
            extended = extend;
            connection->markAuthenticated();
        }
        // A client that browses with a stale revision is told the current one first.
        if (redirect && request->revisionNumber != server->currentRevision(150)) row = ShRequestTableFind(150);
    }
    ShHTTPResponse* answer = row->handler(adapter, request, row, sessionId, connection, deferred);
    // This only marks the answer; the body is compressed later, when it is finished.
    if (answer && request->acceptsGzip && answer->compressionAllowed()) answer->setCompress(true);
    // Touched again after the handler, with the id the handler may have replaced.
    if (extended) (void)server->touchSession(*sessionId, true);
    return answer;
}

OSStatus ShEventDispatch(ShAppAdapter* adapter, LMFourCharCode kind, const ShConnectionHandle& event) {
    if (!adapter) return -50;
    ShServer* server = adapter->server();
    if (!server || !event) return -50;
    switch (kind) {
    case kShServerEventEnded:
        // An unknown serial is no error: the session may already be gone.
        if (ShSession* session = server->findSessionBySerial(event->sessionSerial()))
            adapter->sessionExpired(session->machineId, session->clientKind);
        return 0;
    case kShServerEventSessionEnds:
        if (ShSession* session = server->findSessionBySerial(event->sessionSerial())) server->endSession(session);
        return 0;
    case kShServerEventRequest: break;
    default: return adapter->serverEvent(event);
    }
    pf::Ref<pf::HTTPMessage> message = event->requestMessage();
    std::shared_ptr<ShConnection> connection = event->connection();
    if (!message || !connection) return kShErrSocketOrState;
    const std::string peer = connection->peerAddress();
    // An address that keeps guessing session ids is not heard for a while.
    if (server->isAddressShutOut(peer)) {
        event->setAnswer(ShHTMLErrorResponseCreate(adapter, 503, nullptr));
        server->handOverResponse(event, nullptr, 0);
        return 0;
    }
    ShParsedRequest* request = adapter->makeRequest();
    if (!request) return kShErrSocketOrState;
    request->parse(message.get(), connection->userAgent(), connection->clientVersionMajor(),
                   connection->clientVersionMinor(), peer);
    // Id 0 is not counted. A nonzero id without a session is noted against the address, which is
    // looked up before parsing when its next request comes.
    if (request->sessionId != 0 && !server->findSession(request->sessionId)) server->noteDeadSessionId(peer);
    // Only an accepted long poll waits; any other verdict is answered now.
    if (request->status == kShParseAccepted && server->shouldHold(request)) {
        // Only 1 means parked. Any other result is answered at once with 403, so the client is not
        // left waiting.
        int parked = server->parkRequest(event, request);
        if (parked != 1) server->processRequest(event, request, 403);
        return 0;
    }
    server->processRequest(event, request, 0);
    return 0;
}
