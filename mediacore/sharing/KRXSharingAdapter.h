#pragma once

#include "mediacore/sharing/ShAppAdapter.h"

#include <string>

struct AppContext;

// The box's side of the sharing server: which clients it serves, the request objects it makes,
// the broadcasts of session changes, paired remotes and the Lanshare group of the context.
class KRXSharingAdapter : public ShAppAdapter {
public:
    explicit KRXSharingAdapter(AppContext* context);
    ~KRXSharingAdapter() override;

    AppContext* context() const { return _context; }
    bool isStopped() const { return _stopped; }
    // The key Lanshare members prove they know; none (the default) verifies nobody.
    void setLanshareProofKey(std::string key) { _lanshareProofKey = std::move(key); }

    OSStatus serverWillStart() override;
    void serverDidStop() override { _stopped = true; }
    bool lanshareActive() override;
    ShParsedRequest* makeRequest() override;
    bool sessionsExpire() override { return true; }
    LMMessageSenderRecord* messageSender() override;
    uint64_t loginPairingGUID(const ShParsedRequest* request) override;
    void sessionStarted(uint32_t sessionId, uint32_t replacedSessionId, const ShParsedRequest* request,
                        uint64_t pairingGUID, int32_t clientKind, int32_t loginValue) override;
    void sessionEnded(uint32_t sessionId, uint64_t pairingGUID, int32_t clientKind) override;
    bool loginKind(const ShParsedRequest* request, int32_t* value) override;
    bool isLanshareGroup(const std::string& groupId) override;
    bool isPairedRemote(uint64_t pairingGUID) override;
    bool verifyLanshareProof(const ShParsedRequest* request) override;
    // The DACP commands of the box, answered with their HTTP status (none is built yet).
    int32_t performControlCommand(const ShParsedRequest* request);
    bool hasDACPProperties(const ShParsedRequest* request);

private:
    AppContext* _context;
    bool _stopped = false;
    std::string _lanshareProofKey;
};

KRXSharingAdapter* KRXSharingAdapterCreate(AppContext* context);
void KRXSharingAdapterDelete(KRXSharingAdapter* adapter);
// The adapter of a context, null when it has none.
KRXSharingAdapter* KRXSharingAdapterOfContext(AppContext* context);
// The request rows the application adds to the server's table.
void ShAppRegisterRequestRows();
// The lower-case hex HMAC-SHA256 of "<group id>:<session id>" under the key.
std::string ShLanshareProof(const std::string& key, const std::string& groupId, uint32_t sessionId);
