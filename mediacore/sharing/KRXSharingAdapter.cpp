#include "mediacore/sharing/KRXSharingAdapter.h"

#include "mediacore/discovery/TapdeckServices.h"
#include "mediacore/library/AppContext.h"
#include "mediacore/library/LMLibraryIdentifiers.h"
#include "mediacore/runtime/LMMessageBroadcast.h"
#include "mediacore/runtime/LMPreferences.h"
#include "mediacore/runtime/LMStrCopy.h"
#include "mediacore/sharing/LMShRequestParser.h"
#include "mediacore/sharing/ShRequestTable.h"
#include "mediacore/sharing/ShServer.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <cstdio>
#include <new>

ShParsedRequest* ShAppAdapter::makeRequest() { return new (std::nothrow) LMShRequestParser(this); }

uint32_t ShAppAdapter::sessionValue(uint32_t sessionId) { return server() ? server()->sessionValue(sessionId) : 0; }

uint32_t ShAppAdapter::sessionValue(const ShParsedRequest* request) {
    return request ? sessionValue(request->sessionId) : 0;
}

KRXSharingAdapter::KRXSharingAdapter(AppContext* context) : _context(context) {
    if (_context) _context->sharingAdapter = this;
}

KRXSharingAdapter::~KRXSharingAdapter() {
    if (_context && _context->sharingAdapter == this) _context->sharingAdapter = nullptr;
}

OSStatus KRXSharingAdapter::serverWillStart() {
    _stopped = false;
    return 0;
}

bool KRXSharingAdapter::lanshareActive() {
    return _context && LMContextLanshareAllowed(_context) && _context->lanshareGroupID[0] > 0;
}

ShParsedRequest* KRXSharingAdapter::makeRequest() { return new (std::nothrow) LMShRequestParser(this); }

LMMessageSenderRecord* KRXSharingAdapter::messageSender() { return _context ? &_context->sender : nullptr; }

uint64_t KRXSharingAdapter::loginPairingGUID(const ShParsedRequest* request) {
    if (!request || !request->viewerOnly || request->requestId != 51) return 0;
    return static_cast<const LMShRequestParser*>(request)->pairingGUID();
}

void KRXSharingAdapter::sessionStarted(uint32_t sessionId, uint32_t replacedSessionId, const ShParsedRequest*,
                                       uint64_t, int32_t, int32_t) {
    LMMessageSenderRecord* sender = messageSender();
    if (!sender) return;
    if (replacedSessionId) LMMessageBroadcast(sender, LMFourCC("avTO"), replacedSessionId);
    LMMessageBroadcast(sender, LMFourCC("avTl"), sessionId);
}

void KRXSharingAdapter::sessionEnded(uint32_t sessionId, uint64_t, int32_t) {
    if (LMMessageSenderRecord* sender = messageSender()) LMMessageBroadcast(sender, LMFourCC("avTO"), sessionId);
}

bool KRXSharingAdapter::loginKind(const ShParsedRequest* request, int32_t* value) {
    if (value) *value = 0;
    if (!request || request->clientKind != kShClientRemote) return false;
    const auto* parser = static_cast<const LMShRequestParser*>(request);
    if (parser->pairingGUID() != 0) {
        if (!isPairedRemote(parser->pairingGUID())) return false;
        if (value) *value = 1;
        return true;
    }
    if (!parser->lanshareMember) return false;
    if (value) *value = 3;
    return true;
}

bool KRXSharingAdapter::isLanshareGroup(const std::string& groupId) {
    if (groupId.empty() || !lanshareActive()) return false;
    return LMPFStringCreateWithUStr(_context->lanshareGroupID).stringValue() == groupId;
}

bool KRXSharingAdapter::isPairedRemote(uint64_t pairingGUID) {
    return _context && TapdeckIsPairedRemote(_context, pairingGUID);
}

std::string ShLanshareProof(const std::string& key, const std::string& groupId, uint32_t sessionId) {
    const std::string message = groupId + ":" + std::to_string(sessionId);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!HMAC(EVP_sha256(), key.data(), int(key.size()), reinterpret_cast<const unsigned char*>(message.data()),
              message.size(), digest, &length))
        return std::string();
    std::string hex;
    char pair[3];
    for (unsigned int i = 0; i < length; ++i) {
        std::snprintf(pair, sizeof(pair), "%02x", digest[i]);
        hex += pair;
    }
    return hex;
}

bool KRXSharingAdapter::verifyLanshareProof(const ShParsedRequest* request) {
    if (_lanshareProofKey.empty() || !request) return false;
    const auto* parser = static_cast<const LMShRequestParser*>(request);
    const std::string& groupId = parser->lanshareGroupId.stringValue();
    const std::string proof = request->firstArgument("lns-proof").stringValue();
    if (groupId.empty() || proof.empty()) return false;
    const std::string expected = ShLanshareProof(_lanshareProofKey, groupId, request->sessionId);
    return !expected.empty() && proof.size() == expected.size() &&
           CRYPTO_memcmp(proof.data(), expected.data(), expected.size()) == 0;
}

int32_t KRXSharingAdapter::performControlCommand(const ShParsedRequest* request) {
    if (!request) return 500;
    const uint32_t id = request->requestId;
    if (id == 427) return 500;                                   // shufflesongs
    if ((id >= 403 && id <= 426 && id != 405) || id == 450) return 501;
    return 400;
}

bool KRXSharingAdapter::hasDACPProperties(const ShParsedRequest* request) {
    uint64_t mask = request ? request->propertyMask() : 0;
    return mask >= 1 && mask <= 0xFFFFFF;
}

KRXSharingAdapter* KRXSharingAdapterCreate(AppContext* context) {
    return context ? new (std::nothrow) KRXSharingAdapter(context) : nullptr;
}

void KRXSharingAdapterDelete(KRXSharingAdapter* adapter) { delete adapter; }

KRXSharingAdapter* KRXSharingAdapterOfContext(AppContext* context) {
    return context ? static_cast<KRXSharingAdapter*>(context->sharingAdapter) : nullptr;
}

void ShAppRegisterRequestRows() {
    if (ShRequestTableFind(301)) return;  // one server registers them once
    ShRequestTableAdd({kShRequestDAAP, "lanshare-verify", 301, true, false, ShRequestLanshareVerify});
    ShRequestTableAdd({kShRequestDAAP, "artwork", 250, true, false, ShRequestForward});
    ShRequestTableAdd({kShRequestDACP, "set-merrow-seed", 450, false, false, ShRequestForward});
    ShRequestTableAdd({kShRequestDACP, "playqueue-contents", 452, false, false, ShRequestForward});
    ShRequestTableAdd({kShRequestDACP, "playqueue-edit", 453, false, false, ShRequestForward});
    ShRequestTableAdd({kShRequestDACP, "add-lumora-radio-station", 454, false, false, ShRequestForward});
    // Video details come only from their extra path; the application answers them.
    ShRequestTableAdd({kShRequestDAAP, "", 253, true, false, ShRequestForward});
}
