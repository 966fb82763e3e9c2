#pragma once

#include "mediacore/runtime/LMTypes.h"
#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace pf {
class HTTPMessage;
class HTTPReadStream;
class Timer;
class URL;
}  // namespace pf
struct LMCallbackProc;
struct LMHTTPClient;
struct LMRunLoopThread;

// The media core's HTTP client: requests queued with a limit on parallel connections, each
// carried out by a platform read stream on a run-loop thread, with a time-out watchdog,
// redirects followed here, cookies, and gzip bodies undone.

inline constexpr OSStatus kLMNoHTTPResponseErr = -9074;
inline constexpr OSStatus kLMHostNotFoundErr = -3150;
inline constexpr OSStatus kLMQueuedRequestTimedOutErr = 11444;
inline constexpr OSStatus kLMMalformedResponseErr = 12001;
inline constexpr OSStatus kLMRedirectLoopErr = 12002;
inline constexpr OSStatus kLMBadURLErr = 12003;
inline constexpr OSStatus kLMConnectionLostErr = 12004;
inline constexpr OSStatus kLMCancelledErr = -128;

// Connection flags.
inline constexpr uint32_t kLMHTTPCollectBody = 0x1;
inline constexpr uint32_t kLMHTTPFollowRedirects = 0x2;
inline constexpr uint32_t kLMHTTPNoSystemProxy = 0x4;
inline constexpr uint32_t kLMHTTPNoServerCredentials = 0x8;
inline constexpr uint32_t kLMHTTPPersistentConnection = 0x10;
inline constexpr uint32_t kLMHTTPNoGzipRequest = 0x20;
inline constexpr uint32_t kLMHTTPCheckReachability = 0x40;
inline constexpr uint32_t kLMHTTPCookies = 0x800;
inline constexpr uint32_t kLMHTTPCookiesOnRedirects = 0x1000;
inline constexpr uint32_t kLMHTTPNoContentDecoding = 0x4000;

// At most this many redirects are followed for one request.
inline constexpr int kLMHTTPMaxRedirects = 20;

// Header names shared with the store client.
extern const char* const kLMHTTPMethodGET;
extern const char* const kLMHTTPMethodPOST;
extern const char* const kLMHTTPHeaderAcceptEncoding;
extern const char* const kLMHTTPHeaderAcceptLanguage;
extern const char* const kLMHTTPHeaderContentLength;
extern const char* const kLMHTTPHeaderCookie;
extern const char* const kLMHTTPHeaderDate;
extern const char* const kLMHTTPHeaderLocation;
extern const char* const kLMHTTPHeaderReferer;
extern const char* const kLMHTTPHeaderUserAgent;
extern const char* const kLMHTTPValueGzip;

using LMHTTPConnectionCompletion = void (*)(void* refCon, OSStatus status);
using LMHTTPClientCompletion = void (*)(OSStatus status, void* refCon);

// One request carried out on a run-loop thread. Owned by the caller (embedded in the client's
// queue records); LMHTTPConnectionStart resets it.
struct LMHTTPConnection {
    LMHTTPConnection();
    ~LMHTTPConnection();
    LMHTTPConnection(const LMHTTPConnection&) = delete;
    LMHTTPConnection& operator=(const LMHTTPConnection&) = delete;

    pf::Ref<pf::HTTPReadStream> stream;
    LMRunLoopThread* thread = nullptr;
    pf::Ref<pf::Timer> watchdog;
    LMCallbackProc* idle = nullptr;
    double startTime = 0;
    double timeout = 0;
    bool bytesArrived = false;
    bool timedOut = false;
    bool finished = false;
    uint32_t flags = 0;
    OSStatus status = kLMNoHTTPResponseErr;
    pf::Ref<pf::HTTPMessage> response;
    pf::Bytes body;
    pf::Ref<pf::HTTPMessage> request;
    pf::Value proxy;  // "http://host:port" or null
    pf::Value redirects;  // the URLs visited, the request's first
    int64_t expectedLength = -1;
    int64_t received = 0;
    LMHTTPConnectionCompletion completion = nullptr;
    void* refCon = nullptr;
    std::atomic<bool> cancelled{false};
    pf::Ref<pf::HTTPMessage>* outResponse = nullptr;
    pf::Value* outFinalURL = nullptr;
};

OSStatus LMHTTPInitialize();
void LMHTTPTerminate();

OSStatus LMHTTPClientCreate(LMHTTPClient** client, uint32_t maximumConnections);
// The outcome arrives only through `completion`, exactly once; -108 when nothing was queued.
OSStatus LMHTTPClientEnqueue(LMHTTPClient* client, pf::HTTPMessage* request, uint32_t callerFlags, double timeout,
                             pf::Ref<pf::HTTPMessage>* response, pf::Value* finalURL, LMCallbackProc* idle,
                             LMHTTPClientCompletion completion, void* refCon);
OSStatus LMHTTPClientCancelAll(LMHTTPClient* client);
OSStatus LMHTTPClientDispose(LMHTTPClient* client);
// The connection flags a queued request runs with.
uint32_t LMHTTPClientTranslateFlags(uint32_t callerFlags);

// 0 when the request went to its thread (null: the shared HTTP thread); the completion then
// follows exactly once.
OSStatus LMHTTPConnectionStart(LMRunLoopThread* thread, LMHTTPConnection* connection, pf::HTTPMessage* request,
                               pf::Ref<pf::HTTPMessage>* response, pf::Value* finalURL, LMCallbackProc* idle,
                               uint32_t flags, double timeout, LMHTTPConnectionCompletion completion, void* refCon);
// Blocks until the request has completed, on the thread registered under `key` (0: shared).
OSStatus LMHTTPSendSynchronous(intptr_t key, LMHTTPConnection* connection, pf::HTTPMessage* request,
                               pf::Ref<pf::HTTPMessage>* response, pf::Value* finalURL, LMCallbackProc* idle,
                               uint32_t flags, double timeout);
OSStatus LMHTTPConnectionRead(LMHTTPConnection* connection, uint8_t* buffer, uint32_t size, uint32_t* count);
void LMHTTPConnectionClose(LMHTTPConnection* connection);
OSStatus LMHTTPStatusFromStreamError(const pf::HTTPReadStream* stream);
// The URL as it goes on the wire: without its user information (and fragment).
std::string LMHTTPURLWithoutUserInfo(const pf::URL& url);

// Test seam: a PEM file trusted beside the system's certificates for every request.
void LMHTTPSetExtraTrustAnchorFile(const std::string& path);
