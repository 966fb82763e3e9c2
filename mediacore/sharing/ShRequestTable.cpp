/*
 * Maps request ids and URL names to the handlers that answer them, and decides whether a parsed
 * request may run. Lookups try the fixed rows first, then the rows added while a server is made.
 * ShParsedRequest::authorize reads a row's kind and session flag to admit or refuse a request. A
 * handler then returns a finished answer, or null; ShRequestForward alone hands the request to the
 * application and sets the deferred flag. ShServer::processRequest puts a 500 in place of a null
 * answer that was not deferred, so handlers may return null on failure.
 */
#include "mediacore/sharing/ShRequestTable.h"

#include "mediacore/runtime/LMMessageBroadcast.h"
#include "mediacore/sharing/ShAppAdapter.h"
#include "mediacore/sharing/ShHTTPResponse.h"
#include "mediacore/sharing/ShParsedRequest.h"
#include "mediacore/sharing/ShServer.h"
#include "platform/base/Strings.h"

#include <strings.h>

#include <cstdio>
#include <mutex>
#include <new>
#include <string>
#include <vector>

namespace {

// Answers 501 for a request that is known but not served. The row is still needed: an id without
// one makes authorize return kShParseServerError, which processRequest treats as a 500, and the
// client could not tell an unserved request from a failing server.
ShHTTPResponse* notImplemented(ShAppAdapter* adapter, ShParsedRequest* request, const ShRequestRow*, uint32_t*,
                               const ShConnectionHandle&, bool*) {
    return ShHTMLErrorResponseCreate(adapter, 501, request);
}

// Among the built-in handlers only this one uses the sessionId out-parameter. processRequest
// starts it at 0 and turns the id left there into the session's serial when it wakes the
// connection.
ShHTTPResponse* loginHandler(ShAppAdapter* adapter, ShParsedRequest* request, const ShRequestRow*,
                             uint32_t* sessionId, const ShConnectionHandle&, bool*) {
    return ShLoginResponseCreate(request, adapter, sessionId);
}

// Ends the session before building the answer, so long polls still waiting in that session are
// completed ahead of the logout itself. An id of 0 matches no session; nothing ends and the usual
// answer is still given.
ShHTTPResponse* logoutHandler(ShAppAdapter* adapter, ShParsedRequest* request, const ShRequestRow*, uint32_t*,
                              const ShConnectionHandle&, bool*) {
    if (!adapter || !adapter->server()) return nullptr;
    adapter->server()->endSessionById(request->sessionId);
    // The session value is 0 because the session is already gone here. A failed allocation yields
    // null, which is returned as it is.
    auto* answer = new (std::nothrow) ShHTTPResponse(52, adapter, request->clientKind, 0);
    if (answer) answer->setLegacyEncoding(request->legacy);
    return answer;
}

ShHTTPResponse* updateHandler(ShAppAdapter* adapter, ShParsedRequest* request, const ShRequestRow*, uint32_t*,
                              const ShConnectionHandle&, bool*) {
    return ShUpdateResponseCreate(request, adapter);
}

ShHTTPResponse* controlPromptUpdateHandler(ShAppAdapter* adapter, ShParsedRequest* request, const ShRequestRow*,
                                           uint32_t*, const ShConnectionHandle&, bool*) {
    return ShControlPromptUpdateResponseCreate(request, adapter);
}

// Dictionary keys are decimal text, so this one is stored as "1936943460".
constexpr uint32_t kShPromptSessionKey = 0x73736964;  // 'ssid'

// Consecutive {key, length, UTF-8 text} entries, big-endian; reading ends at the first entry
// that does not fit in what is left or is not UTF-8.
pf::Value readPromptEntries(const pf::Bytes& body) {
    // Entries read before a bad one are kept; the loop stops without discarding them. For the
    // bytes 00 00 00 05, 00 00 00 02, 68 69 the key is 5 and the length 2, so the result holds
    // "hi" under "5" and reading ends at offset 10.
    pf::Value entries = pf::Value::dictionary();
    size_t at = 0;
    // Each byte is widened to uint32_t before the shift; a byte of 0x80 or more shifted left by 24
    // as a plain int would run into the sign bit. The caller must have checked that four bytes
    // remain.
    auto word = [&body](size_t offset) {
        return uint32_t(body[offset]) << 24 | uint32_t(body[offset + 1]) << 16 | uint32_t(body[offset + 2]) << 8 |
               uint32_t(body[offset + 3]);
    };
    // The offset never passes the end of the body, so this unsigned difference cannot wrap. Eight
    // bytes are the key and the length; a shorter tail is ignored.
    while (body.size() - at >= 8) {
        uint32_t key = word(at);
        uint32_t length = word(at + 4);
        at += 8;
        // The length comes from the client and is compared with what is left, since adding it to
        // the offset first could overflow where size_t has 32 bits. A length of 0 passes and gives
        // an empty text.
        if (length > body.size() - at) break;
        std::string text(reinterpret_cast<const char*>(body.data() + at), length);
        if (!pf::isValidUTF8(text)) break;
        entries.setObjectForKey(pf::Value(text), std::to_string(key));
        at += length;
    }
    return entries;
}

ShHTTPResponse* controlPromptEntryHandler(ShAppAdapter* adapter, ShParsedRequest* request, const ShRequestRow*,
                                          uint32_t*, const ShConnectionHandle&, bool*) {
    // A null adapter, a null server and an unknown session id all end in the same 403 below. Past
    // that check the adapter and the session are known to exist, which is why they are used
    // without further tests.
    ShServer* server = adapter ? adapter->server() : nullptr;
    ShSession* session = server ? server->findSession(request->sessionId) : nullptr;
    // Typing into the box's prompts takes a remote that logged in.
    if (!session || session->clientKind != kShClientRemote) return ShHTMLErrorResponseCreate(adapter, 403, request);
    // Built before the broadcast, so that when memory runs out the entry is not delivered while
    // the client is told that it failed. The 204 is sent even if the body is empty or there is no
    // sender to broadcast through.
    auto* answer = new (std::nothrow) ShHTTPResponse(353, adapter, request->clientKind, session->serial);
    if (!answer) return nullptr;
    answer->setLegacyEncoding(request->legacy);
    answer->setStatus(204);
    const pf::Bytes& body = request->body.dataValue();
    LMMessageSenderRecord* sender = adapter->messageSender();
    if (!body.empty() && sender) {
        pf::Value entries = readPromptEntries(body);
        // Sixteen hex digits and the terminator take 17 of the 24 bytes. Leading zeros are kept,
        // so a GUID of 0x1F is written as "000000000000001f".
        char guid[24];
        std::snprintf(guid, sizeof(guid), "%016llx", static_cast<unsigned long long>(session->pairingGUID));
        entries.setObjectForKey(pf::Value(guid), "0");
        // Which session sent the entry, set after the body is read so that no remote can claim
        // another's: a network remote's raw channel admits the address that session logged in from.
        entries.setObjectForKey(pf::Value(std::to_string(request->sessionId)), std::to_string(kShPromptSessionKey));
        // The dictionary is passed by address and is destroyed at the end of this block; a
        // receiver must copy what it wants to keep before the broadcast returns.
        LMMessageBroadcast(sender, LMFourCC("avTe"), request->promptId, reinterpret_cast<uintptr_t>(&entries));
    }
    return answer;
}

constexpr ShRequestHandler forward = ShRequestForward;

// The columns are kind, name, id, needs a session, takes a body, handler. Ids are unique here,
// names are not: "items" stands for 153, which takes a body, and for 156, which does not. A search
// by name returns the earlier row, 153, so the order of rows with equal names matters; 156 is
// found by its id. All rows of kind 2 answer 501.
const ShRequestRow kRows[] = {
    {1, "server-info", 50, false, false, forward},
    {1, "login", 51, false, false, loginHandler},
    {1, "logout", 52, false, false, logoutHandler},
    {1, "update", 150, true, false, updateHandler},
    {1, "combined-update", 56, true, false, forward},
    {1, "content-codes", 53, false, false, forward},
    {1, "resolve", 160, true, false, forward},
    {1, "databases", 151, true, false, forward},
    {1, "browse", 152, true, false, forward},
    {1, "items", 153, true, true, forward},
    {1, "containers", 154, true, false, forward},
    {1, "groups", 155, true, false, forward},
    {1, "items", 156, true, false, forward},
    {1, "", 158, true, false, notImplemented},
    {1, "activity", 54, true, false, notImplemented},
    {1, "edit", 55, true, false, forward},
    {2, "getasset", 527, false, false, notImplemented},
    {2, "getartwork", 528, false, false, notImplemented},
    {2, "getphotoasset", 504, false, false, notImplemented},
    {2, "getphotovideoasset", 516, false, false, notImplemented},
    {2, "updatesyncprogressinfo", 544, false, true, notImplemented},
    {2, "getdeviceinfo", 500, false, false, notImplemented},
    {2, "getdeviceprefs", 520, false, false, notImplemented},
    {2, "setdeviceprefs", 521, false, true, notImplemented},
    {2, "deviceprefschanged", 522, false, false, notImplemented},
    {2, "getstreamingprefs", 550, false, true, notImplemented},
    {2, "setstreamingprefs", 551, false, true, notImplemented},
    {2, "streamingprefschanged", 552, false, false, notImplemented},
    {2, "lansharephotoprefschanged", 517, false, true, notImplemented},
    {2, "getstreamingphotodatabase", 507, false, true, notImplemented},
    {2, "setregistrationprefs", 523, false, true, notImplemented},
    {2, "setdevicename", 524, false, true, notImplemented},
    {2, "setpairedlumorainfo", 525, false, true, notImplemented},
    {2, "setpaireddeviceinfo", 526, false, true, notImplemented},
    {2, "getdatabase", 530, false, false, notImplemented},
    {2, "getvideodetails", 549, false, false, notImplemented},
    {2, "getphotodatabase", 542, false, false, notImplemented},
    {2, "getsyncpasscodeinfo", 531, false, false, notImplemented},
    {2, "pairforsync", 532, false, true, notImplemented},
    {2, "unpairforsync", 533, false, true, notImplemented},
    {2, "getstreamingpasscodeinfo", 534, false, false, notImplemented},
    {2, "pairforstream", 535, false, true, notImplemented},
    {2, "unpairforstream", 536, false, true, notImplemented},
    {2, "readyforconnect", 512, false, true, notImplemented},
    {2, "readytoconnect", 511, false, true, notImplemented},
    {2, "connect", 513, false, true, notImplemented},
    {2, "setconnctedlumorainfo", 514, false, true, notImplemented},
    {2, "connectfailed", 515, false, true, notImplemented},
    {2, "startsync", 537, false, false, notImplemented},
    {2, "startreversesynconly", 560, false, false, notImplemented},
    {2, "stopsync", 538, false, false, notImplemented},
    {2, "syncstarted", 539, false, false, notImplemented},
    {2, "syncfinished", 540, false, false, notImplemented},
    {2, "databasechanged", 541, false, false, notImplemented},
    {2, "updateplaydata", 543, false, true, notImplemented},
    {2, "reportsyncexceptions", 545, false, true, notImplemented},
    {2, "getdiskusageinfo", 546, false, false, notImplemented},
    {2, "diskusagechanged", 547, false, false, notImplemented},
    {2, "clienthello", 548, false, false, notImplemented},
    {2, "setstreamingname", 505, false, true, notImplemented},
    {2, "updatestreamed", 506, false, true, notImplemented},
    {2, "streamingphotodatabasechanged", 508, false, true, notImplemented},
    {2, "getvodaccountselectionlist", 553, false, false, notImplemented},
    {2, "getstoreaccountinfo", 554, false, false, notImplemented},
    {2, "serverrevisionchanged", 555, false, false, notImplemented},
    {2, "clientrevisionchanged", 556, false, false, notImplemented},
    {2, "startreversesync", 557, false, true, notImplemented},
    {2, "reversesyncfinished", 558, false, true, notImplemented},
    {2, "abortreversesync", 559, false, false, notImplemented},
    {2, "getmerrowdata", 561, false, true, notImplemented},
    {3, "ctrl-int", 400, false, false, forward},
    {3, "playspec", 401, false, false, forward},
    {3, "getproperty", 402, false, false, forward},
    {3, "setproperty", 403, false, false, forward},
    {3, "increment", 404, false, false, forward},
    {3, "playpause", 406, false, false, forward},
    {3, "volumeup", 407, false, false, forward},
    {3, "volumedown", 408, false, false, forward},
    {3, "nextitem", 409, false, false, forward},
    {3, "previtem", 410, false, false, forward},
    {3, "restartitem", 411, false, false, forward},
    {3, "nextgroup", 412, false, false, forward},
    {3, "prevgroup", 413, false, false, forward},
    {3, "stop", 414, false, false, forward},
    {3, "playresume", 415, false, false, forward},
    {3, "play", 416, false, false, forward},
    {3, "pause", 417, false, false, forward},
    {3, "mutetoggle", 418, false, false, forward},
    {3, "nextchapter", 419, false, false, forward},
    {3, "prevchapter", 420, false, false, forward},
    {3, "nextcontainer", 421, false, false, forward},
    {3, "prevcontainer", 422, false, false, forward},
    {3, "shuffletoggle", 423, false, false, forward},
    {3, "repeatadv", 424, false, false, forward},
    {3, "beginff", 425, false, false, forward},
    {3, "beginrew", 426, false, false, forward},
    {3, "shufflesongs", 427, false, false, forward},
    {3, "cue", 405, false, false, forward},
    {3, "playstatusupdate", 350, false, false, forward},
    {3, "lintrosourcesupdate", 351, false, false, forward},
    {3, "nowplayingartwork", 428, false, false, forward},
    {3, "controlpromptupdate", 352, false, false, controlPromptUpdateHandler},
    {3, "controlpromptentry", 353, false, true, controlPromptEntryHandler},
    {3, "getspeakers", 429, false, false, forward},
    {3, "setspeakers", 430, false, false, forward},
};

// Written only while a server is made, before any request is read; lookups take no lock.
std::vector<ShRequestRow>& extraRows() {
    // The vector is allocated once and never destroyed, so it stays usable while other static
    // objects are torn down at exit. Adding a row can move the stored ones, so a pointer that a
    // lookup returned from here holds only until the next add or removal.
    static auto* rows = new std::vector<ShRequestRow>();
    return *rows;
}

}  // namespace

// Because the fixed rows are searched first, an added row that repeats one of their ids can never
// be returned.
const ShRequestRow* ShRequestTableFind(uint32_t requestId) {
    if (requestId == 0) return nullptr;
    for (const ShRequestRow& row : kRows)
        if (row.requestId == requestId) return &row;
    for (const ShRequestRow& row : extraRows())
        if (row.requestId == requestId) return &row;
    return nullptr;
}

// The first row that fits both name and kind wins. "PLAY" with kind 3 finds id 416, while the same
// name with kind 1 finds none of the fixed rows.
const ShRequestRow* ShRequestTableFindByName(const char* name, uint32_t kind) {
    if (!name) return nullptr;
    for (const ShRequestRow& row : kRows)
        if (strcasecmp(row.name, name) == 0 && (kind == 0 || row.kind == kind)) return &row;
    for (const ShRequestRow& row : extraRows())
        if (strcasecmp(row.name, name) == 0 && (kind == 0 || row.kind == kind)) return &row;
    return nullptr;
}

// Only the name's pointer is copied, so the string must outlive the row; a literal does.
// Duplicates are not checked for.
void ShRequestTableAdd(const ShRequestRow& row) { extraRows().push_back(row); }

// The added rows belong to the process, not to one server; ShServer's destructor clears them after
// its workers are disposed of.
void ShRequestTableRemoveAll() { extraRows().clear(); }

// Offers the request to the application's receivers in a synchronous broadcast and learns through
// takenNotice whether one of them accepted it. The deferred pointer must not be null, as it is
// written without a check.
ShHTTPResponse* ShRequestForward(ShAppAdapter* adapter, ShParsedRequest* request, const ShRequestRow*, uint32_t*,
                                 const ShConnectionHandle& connection, bool* deferred) {
    LMMessageSenderRecord* sender = adapter ? adapter->messageSender() : nullptr;
    if (sender && LMMessageSenderReceiverCount(sender) > 0) {
        // The connection stays referenced while the broadcast runs.
        ShConnectionHandle held = connection;
        // The flag lives on this stack frame and not in the request, since a receiver that takes
        // the request may have answered and deleted it by the time the broadcast returns. For the
        // same reason the request is not touched once the flag is set.
        bool taken = false;
        request->takenNotice = &taken;
        LMMessageBroadcast(sender, LMFourCC("avsq"), reinterpret_cast<uintptr_t>(request),
                           reinterpret_cast<uintptr_t>(held.get()));
        if (taken) {
            *deferred = true;
            return nullptr;
        }
    }
    // Nobody took the request: it is answered now rather than left to wait for nothing.
    request->takenNotice = nullptr;
    return ShHTMLErrorResponseCreate(adapter, 500, request);
}

// Admits a lanshare member to its session once the adapter accepts its proof. The verified mark is
// kept on the session, so it lasts as long as the session does.
ShHTTPResponse* ShRequestLanshareVerify(ShAppAdapter* adapter, ShParsedRequest* request, const ShRequestRow*,
                                        uint32_t*, const ShConnectionHandle&, bool*) {
    ShServer* server = adapter ? adapter->server() : nullptr;
    if (!server) return nullptr;
    ShSession* session = server->findSession(request->sessionId);
    // Created while the session still exists, because sessionValue looks up its serial; after
    // endSession the lookup would give 0. If the allocation fails the session is left as it was,
    // neither verified nor ended.
    auto* answer = new (std::nothrow) ShResolveResponse(adapter, request->clientKind, server->sessionValue(request->sessionId));
    if (!answer) return nullptr;
    answer->setLegacyEncoding(request->legacy);
    const bool member = request->clientKind == kShClientLanshareMember;
    if (member && session && adapter->verifyLanshareProof(request)) {
        session->lanshareVerified = true;
        answer->setStatus(200);
        answer->startResolveBody();
        return answer;
    }
    // The group id is advertised and proves nothing; a session that cannot show the key ends.
    if (session) server->endSession(session);
    answer->setStatus(403);
    return answer;
}

// Runs its checks in a fixed order: row and server, policy for the client's kind, password, rights
// for the request's kind, and last whether the session id fits the client. The password check
// covers library-sharing requests including login (51), but leaves out 50, 52, 54 and 158, so a
// client can reach server-info before it has credentials.
int32_t ShParsedRequest::authorize() {
    if (status != kShParseAccepted || requestId == 0) return kShParseServerError;
    const ShRequestRow* row = ShRequestTableFind(requestId);
    ShServer* server = adapter ? adapter->server() : nullptr;
    if (!row || !server) return kShParseServerError;
    const int32_t k = clientKind;
    // The adapter's policy is asked separately for reading and for control, so a library client
    // may be let in to browse and still be refused control. A kind not named in a branch passes
    // here: a lanshare member sending a control request is judged further down by
    // isLanshareVerified.
    if (k != kShClientBox) {
        bool served = true;
        if (row->kind == kShRequestDAAP) {
            if (k == kShClientRemote) served = adapter->remoteClientsAllowed(this);
            else if (k == kShClientLibrary) served = adapter->libraryClientsAllowed();
            else if (k == kShClientLanshareMember || k == kShClientMobileDevice) served = adapter->lanshareActive();
        } else if (row->kind == kShRequestDACP) {
            if (k == kShClientRemote) served = adapter->remoteClientsAllowed(this);
            else if (k == kShClientLibrary) served = adapter->libraryClientsMayControl();
        }
        if (!served) return kShParseNotForThisClient;
    }
    // A self-declared viewer or special client is still asked for the password.
    if (passwordRequired && !authenticated && k != kShClientLanshareMember && k != kShClientMobileDevice &&
        row->kind == kShRequestDAAP && requestId != 50 && requestId != 52 && requestId != 54 && requestId != 158 &&
        k != kShClientBox)
        return kShParseNeedsCredentials;

    ShSession* session = server->findSession(sessionId);
    // The error record makes processRequest send a DMAP error with status 403 and code 918 instead
    // of the plain HTML page, except to old remotes, which get a 500.
    auto deadSession = [this]() {
        errorAnswer = ErrorAnswer{403, 918};
        return kShParseForbidden;
    };
    if (row->kind == kShRequestDAAP) {
        if (row->needsSession) {
            if (!session) return deadSession();
            if (k == kShClientRemote) {
                // Inclusive id ranges open to a remote on rows that need a session. Resolve (160)
                // falls in {159, 160}; 158 lies in no range and is refused. A new request meant
                // for remotes needs its id covered here as well as a row.
                static const std::pair<uint32_t, uint32_t> allowed[] = {
                    {50, 56}, {150, 157}, {159, 160}, {250, 250}, {253, 255}, {301, 301},
                    {350, 353}, {400, 403}, {405, 430}, {450, 451}};
                bool ok = false;
                for (const auto& [low, high] : allowed) ok = ok || (requestId >= low && requestId <= high);
                if (!ok) return kShParseForbidden;
            } else if (k == kShClientLanshareMember || k == kShClientMobileDevice) {
                if (!isLanshareVerified()) return kShParseForbidden;
            }
        }
    } else if (row->kind == kShRequestDACP && requestId != 400) {
        uint32_t value = 0;
        // Any one of three grounds is enough for a control request. Request 400 skips this test
        // but not the session check below.
        bool allowed = (viewerOnly && session) || (hasActiveRemote && adapter->activeRemoteAllowed(activeRemote, &value)) ||
                       isLanshareVerified();
        if (!allowed) return kShParseForbidden;
    }
    // Reached only after the checks above have passed, so a request without a session id is
    // accepted here. A nonzero id must name a live session, even on rows that do not ask for one.
    if (sessionId == 0) return kShParseAccepted;
    if (!session) return deadSession();
    // A session serves the kind of client that logged in. The one exception is a lanshare member,
    // which may also use the session of a box or a remote.
    if (k == session->clientKind) return kShParseAccepted;
    if (k == kShClientLanshareMember && (session->clientKind == kShClientBox || session->clientKind == kShClientRemote))
        return kShParseAccepted;
    return kShParseForbidden;
}
