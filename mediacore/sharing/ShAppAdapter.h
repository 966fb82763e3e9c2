#pragma once

#include "mediacore/runtime/LMTypes.h"
#include "mediacore/sharing/Forward.h"
#include "platform/base/Value.h"

#include <cstdint>

struct LMDatabase;
struct LMMessageSenderRecord;

// The server's view of the application: the version it announces, the codes of its resolve
// answer, which clients it serves, the request objects it makes and what it keeps per session.
// The answers here are the plain ones a server with no application behind it gives; the box's
// adapter (`KRXSharingAdapter`) gives its own.
inline constexpr const char* kShAppServerVersion = "11.1b37";
inline constexpr LMFourCharCode kShAppResolveContainerCode = LMFourCC("arsv");
inline constexpr LMFourCharCode kShAppResolveInfoCode = LMFourCC("arif");

class ShAppAdapter {
public:
    virtual ~ShAppAdapter() = default;

    ShServer* server() const { return _server; }
    void setServer(ShServer* server) { _server = server; }

    virtual OSStatus serverWillStart() { return 0; }
    virtual void serverDidStop() {}
    virtual void serverDestroyed() {}

    virtual bool libraryClientsAllowed() { return true; }
    virtual bool libraryClientsMayControl() { return true; }
    virtual bool remoteClientsAllowed(const ShParsedRequest* request) { return true; }
    virtual bool lanshareActive() { return false; }
    // A new parsed request for this adapter, or null.
    virtual ShParsedRequest* makeRequest();
    // The share's password, null when none.
    virtual pf::Value password() { return pf::Value(); }
    virtual bool passwordRequired(int32_t clientKind) { return false; }
    // True: requests extend their session's expiry.
    virtual bool sessionsExpire() { return true; }
    virtual bool activeRemoteAllowed(uint32_t activeRemote, uint32_t* value) {
        if (value) *value = 0;
        return false;
    }
    // Where 'avsq', 'avTe' and the session broadcasts go; null when nowhere.
    virtual LMMessageSenderRecord* messageSender() { return nullptr; }
    virtual OSStatus serverEvent(const ShConnectionHandle& event) { return 18000; }
    virtual void sessionExpired(uint64_t machineId, int32_t clientKind) {}
    virtual uint64_t loginPairingGUID(const ShParsedRequest* request) { return 0; }
    // What the server keeps for a session: its serial (see `ShServer::sessionValue`).
    virtual uint32_t sessionValue(uint32_t sessionId);
    uint32_t sessionValue(const ShParsedRequest* request);
    virtual void sessionStarted(uint32_t sessionId, uint32_t replacedSessionId, const ShParsedRequest* request,
                                uint64_t pairingGUID, int32_t clientKind, int32_t loginValue) {}
    virtual void sessionEnded(uint32_t sessionId, uint64_t pairingGUID, int32_t clientKind) {}
    virtual bool tracksSessionsOfKind(int32_t clientKind, uint64_t pairingGUID) { return false; }
    // Whether a client of kind 2, 3 or 5 may log in, and the value its session keeps.
    virtual bool loginKind(const ShParsedRequest* request, int32_t* value) {
        if (value) *value = 0;
        return false;
    }
    virtual bool isLanshareGroup(const std::string& groupId) { return false; }
    virtual bool isPairedRemote(uint64_t pairingGUID) { return false; }
    // Proof that the request comes from a peer box; without a shared secret nobody is one.
    virtual bool verifyPeerBox(const ShParsedRequest* request) { return false; }
    // Proof that a Lanshare member knows the group's key ("lns-proof").
    virtual bool verifyLanshareProof(const ShParsedRequest* request) { return false; }

    // The database a request names by id, or by the id of a remote source; none while the box
    // shares no database through the server.
    virtual LMDatabase* databaseForId(uint64_t databaseId) { return nullptr; }
    virtual LMDatabase* databaseForRemoteSourceId(uint64_t sourceId) { return nullptr; }

    // Around the writing of a listing answer.
    virtual void willBuildListing(const ShParsedRequest* request) {}
    virtual void didBuildListing(const ShParsedRequest* request) {}

private:
    ShServer* _server = nullptr;
};
