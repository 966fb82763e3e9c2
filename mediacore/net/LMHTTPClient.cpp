/*
 * Runs HTTP requests on run-loop threads, either singly through a connection record or through a
 * client that queues them and caps how many run at once. LMHTTPConnectionStart copies the request
 * and posts openStreamTask; stream events then go to handleEvent and timer ticks to tick, and both
 * end in finish, which settles the status, follows redirects, decodes the body and calls the
 * completion. For queued requests that completion is queueCompletion, which retires the record and
 * pumps the next. A client's mutex guards its queues and is released before a caller's completion
 * runs; the thread pool has its own mutex.
 */
#include "mediacore/net/LMHTTPClient.h"

#include "mediacore/net/LMCookies.h"
#include "mediacore/net/LMCredentials.h"
#include "mediacore/net/LMHTTPBody.h"
#include "mediacore/net/LMNetUtilities.h"
#include "mediacore/net/LMProxies.h"
#include "mediacore/runtime/LMCompletion.h"
#include "mediacore/runtime/LMPreferences.h"
#include "mediacore/runtime/LMRunLoopThread.h"
#include "mediacore/runtime/LMRunLoopTimer.h"
#include "mediacore/runtime/LMSystemInfo.h"
#include "mediacore/runtime/LMThread.h"
#include "mediacore/runtime/LMUpTime.h"
#include "platform/base/Error.h"
#include "platform/base/Strings.h"
#include "platform/foundation/HTTPHeaderFields.h"
#include "platform/foundation/HTTPMessage.h"
#include "platform/foundation/HTTPReadStream.h"
#include "platform/foundation/HTTPURLResponse.h"
#include "platform/foundation/ProxySettings.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/URLError.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <new>
#include <vector>

// A connection record goes: started (status -9074, stream open, watchdog armed) -> bytes
// arriving -> finished (completion called once) -> torn down. A redirect goes finished -> torn
// down -> started again on the same record, the list of visited URLs and the deadline kept.
// Everything a connection does with its stream happens on its run-loop thread.

LMHTTPConnection::LMHTTPConnection() = default;
LMHTTPConnection::~LMHTTPConnection() = default;

const char* const kLMHTTPMethodGET = "GET";
const char* const kLMHTTPMethodPOST = "POST";
const char* const kLMHTTPHeaderAcceptEncoding = "Accept-Encoding";
const char* const kLMHTTPHeaderAcceptLanguage = "Accept-Language";
const char* const kLMHTTPHeaderContentLength = "Content-Length";
const char* const kLMHTTPHeaderCookie = "Cookie";
const char* const kLMHTTPHeaderDate = "Date";
const char* const kLMHTTPHeaderLocation = "Location";
const char* const kLMHTTPHeaderReferer = "Referer";
const char* const kLMHTTPHeaderUserAgent = "User-Agent";
const char* const kLMHTTPValueGzip = "gzip";

namespace {

constexpr uint32_t kClientTag = LMFourCC("htdc");
// Bounds how late a cancel from another thread or a passed deadline is noticed while the run loop
// is free, and sets how often the idle callback is asked.
constexpr double kWatchdogInterval = 0.05;
constexpr int64_t kBodyGrowth = 32768;

// The mutex guards the thread lists and the trust anchor path. A thread borrowed by a client moves
// between `inUse` and `freeThreads`; `keyed` threads belong to LMHTTPSendSynchronous and stay in
// the map.
struct Globals {
    std::mutex poolMutex;
    LMRunLoopThread* shared = nullptr;
    std::vector<LMRunLoopThread*> inUse;
    std::vector<LMRunLoopThread*> freeThreads;
    std::map<intptr_t, LMRunLoopThread*> keyed;
    bool noLargeDownload = false;
    std::string extraTrustAnchors;
};

Globals& globals() {
    // Allocated and never deleted, so no destructor runs at process exit while an HTTP thread may
    // still be using it.
    static Globals* g = new Globals();
    return *g;
}

// Takes the pool mutex, which is not recursive, so it must not be called with that mutex held. A
// failed creation leaves the pointer null and the next call tries again.
LMRunLoopThread* sharedThread() {
    Globals& g = globals();
    std::lock_guard lock(g.poolMutex);
    if (!g.shared) g.shared = LMRunLoopThreadCreate(0, "HTTP");
    return g.shared;
}

bool isLoopback(const std::string& host) { return host == "127.0.0.1" || host == "::1" || host == "[::1]"; }

std::string bracketed(const std::string& host) {
    // An IPv6 host needs brackets in a URL, or its colons would read as the port separator: "::1"
    // becomes "[::1]", while a host already in brackets is left alone. The front() call is reached
    // only after a colon was found, so the text is not empty.
    return host.find(':') != std::string::npos && host.front() != '[' ? "[" + host + "]" : host;
}

pf::Ref<pf::HTTPMessage> copyRequest(const pf::HTTPMessage& request, const std::string& url, const std::string& method,
                                     bool keepBody) {
    auto copy = pf::HTTPMessage::createRequest(method, url, request.version().empty() ? "HTTP/1.1" : request.version());
    pf::Value fields = request.allHeaderFields();
    for (const auto& [name, value] : fields.dictionaryValue()) copy->setHeaderFieldValue(name, value.stringValue());
    if (keepBody) copy->setBody(request.body());
    return copy;
}

// Basic credentials of the URL go out only where nobody on the way can read them.
void addURLCredentials(pf::HTTPMessage* request, const pf::URL& url) {
    std::string user = url.user(), password = url.password();
    if (user.empty() && password.empty()) return;
    if (!url.isHTTPSURL() && !isLoopback(url.host())) return;
    request->setHeaderFieldValue("Authorization", "Basic " + pf::base64Encode(user + ":" + password));
}

// Posts `work` to the connection's thread. When waiting, the call record can live on this stack;
// otherwise it is on the heap and the task frees it, or this function does when posting fails. The
// heap record is apart from the connection, so it can still be deleted after work that freed the
// connection.
OSStatus runOnThread(LMRunLoopThread* thread, void (*work)(LMHTTPConnection*), LMHTTPConnection* connection, bool wait) {
    struct Call {
        void (*work)(LMHTTPConnection*);
        LMHTTPConnection* connection;
    };
    if (wait) {
        Call call{work, connection};
        return LMRunLoopThreadPerform(thread, [](void* data) -> OSStatus {
            auto* c = static_cast<Call*>(data);
            c->work(c->connection);
            return kLMNoErr;
        }, &call, true);
    }
    auto* call = new (std::nothrow) Call{work, connection};
    if (!call) return kLMMemFullErr;
    OSStatus status = LMRunLoopThreadPerform(thread, [](void* data) -> OSStatus {
        auto* c = static_cast<Call*>(data);
        c->work(c->connection);
        delete c;
        return kLMNoErr;
    }, call, false);
    if (status != kLMNoErr) delete call;
    return status;
}

void openStream(LMHTTPConnection* c);
void finish(LMHTTPConnection* c, OSStatus status, bool close);

// Stops everything that could call back into the connection, but keeps the stream, so that finish
// can still read its header and LMHTTPConnectionRead its remaining bytes. Harmless when repeated.
void detachStream(LMHTTPConnection* c) {
    if (c->watchdog) c->watchdog->invalidate();
    c->watchdog = nullptr;
    if (c->stream) {
        c->stream->setClient(0, nullptr);
        c->stream->unscheduleFromRunLoop(c->thread->runLoop);
    }
}

// Resets the record for another start. It also drops the request and the idle callback, which
// followRedirect must put back, but leaves flags, start time, visited URLs and the cancel mark
// alone.
void teardown(LMHTTPConnection* c) {
    c->idle = nullptr;
    detachStream(c);
    if (c->stream) c->stream->close();
    c->stream = nullptr;
    c->request = nullptr;
    c->response = nullptr;
    c->body.clear();
    c->expectedLength = -1;
    c->received = 0;
}

void readAvailable(LMHTTPConnection* c) {
    // True just before the first bytes are stored: afterwards the stated length is known or the
    // buffer is no longer empty. A stated length sizes the buffer once, and finish can be called
    // as soon as it is filled.
    if (c->expectedLength < 0 && c->received == 0 && c->body.empty()) {
        pf::Ref<pf::HTTPMessage> header = c->stream->responseHeader();
        c->expectedLength = LMHTTPMessageGetContentLength(header.get());
        if (c->expectedLength > 0) c->body.resize(size_t(c->expectedLength));
    }
    while (c->stream->hasBytesAvailable()) {
        // Without a stated length at least 32768 bytes are kept free. The buffer starts at 32768;
        // after a read of 10000 only 22768 are left, so it grows to 65536. finish cuts off the
        // unused tail.
        if (int64_t(c->body.size()) - c->received < kBodyGrowth && c->expectedLength < 0)
            c->body.resize(c->body.size() + size_t(kBodyGrowth));
        int64_t room = int64_t(c->body.size()) - c->received;
        if (room <= 0) {
            // More than the stated length: the stated length was wrong; keep the bytes.
            c->body.resize(c->body.size() + size_t(kBodyGrowth));
            room = kBodyGrowth;
        }
        int64_t n = c->stream->read(c->body.data() + c->received, size_t(room));
        if (n <= 0) break;
        c->received += n;
    }
}

void handleEvent(LMHTTPConnection* c, pf::ReadStreamEvent event) {
    if (c->finished) return;
    switch (event) {
    case pf::ReadStreamEvent::ErrorOccurred:
        finish(c, LMHTTPStatusFromStreamError(c->stream.get()), true);
        break;
    case pf::ReadStreamEvent::EndEncountered:
        // Bytes may still be waiting when the end is reported; they are collected before finish
        // trims the body to what was received.
        if (c->flags & kLMHTTPCollectBody) readAvailable(c);
        finish(c, kLMNoErr, true);
        break;
    case pf::ReadStreamEvent::HasBytesAvailable:
        c->bytesArrived = true;
        if (!(c->flags & kLMHTTPCollectBody)) {
            // Without body collection the first bytes mean that the header is there. The request
            // is complete for the caller, but the stream is left open for LMHTTPConnectionRead.
            finish(c, kLMNoErr, false);
            break;
        }
        readAvailable(c);
        // Does not wait for the end event, which may come late on a connection the server keeps
        // open. When more than the stated length arrived the counts differ, and the end event
        // finishes the request.
        if (c->expectedLength >= 0 && c->received == c->expectedLength) finish(c, kLMNoErr, true);
        break;
    default:
        break;
    }
}

// Checks cancel, then deadline, then the idle callback, so a cancelled request no longer asks its
// caller. A timeout of zero or less means no deadline, and a nonzero idle answer becomes the
// request's status.
void tick(LMHTTPConnection* c) {
    if (c->finished) return;
    if (c->cancelled.load()) return finish(c, kLMCancelledErr, true);
    if (c->timeout > 0 && LMUpTimeSeconds() > c->startTime + c->timeout) {
        // The status is the same as for a cancel; this mark is what lets the queue report a
        // time-out instead.
        c->timedOut = true;
        return finish(c, kLMCancelledErr, true);
    }
    if (c->idle) {
        if (int32_t answer = LMCallbackProcInvoke(c->idle, kLMCallbackIdle, -1, -1)) return finish(c, answer, true);
    }
}

void openStream(LMHTTPConnection* c) {
    // Needed after a redirect, where finish has already set it; with it still true, finish,
    // handleEvent and tick would return at once and the completion would never come.
    c->finished = false;
    // Catches a cancel made between posting this task and running it. There is no stream to close
    // yet, but the completion is still called.
    if (c->cancelled.load()) return finish(c, kLMCancelledErr, false);
    // Looked up here, on the connection's thread, because an auto-configuration script may
    // have to be fetched and run first.
    c->proxy = (c->flags & kLMHTTPNoSystemProxy)
                   ? pf::Value()
                   : LMProxyCopyForURL(c->request.get(), pf::ProxySettings::systemProxySettings());
    // Either flag turns stored credentials off altogether, for the server as well as the proxy.
    if (!(c->flags & (kLMHTTPNoSystemProxy | kLMHTTPNoServerCredentials))) LMCredentialApplyStored(c->request.get(), c->proxy);
    pf::URLRequest options;
    // Redirects and content coding are handled in finish, which needs to see the redirect response
    // itself and the body as it was sent.
    options.setHTTPShouldFollowRedirects(false);
    options.setDecodesContent(false);
    options.setHTTPShouldUsePersistentConnection(c->flags & kLMHTTPPersistentConnection);
    // The client decided: its proxy, or none at all (not the environment's behind its back).
    options.setHTTPProxy(c->proxy.isString() ? c->proxy.stringValue() : std::string());
    {
        std::lock_guard lock(globals().poolMutex);
        options.setExtraTrustAnchorFile(globals().extraTrustAnchors);
    }
    // The watchdog decides about time-outs; the loader's own only catches a silent peer.
    if (c->timeout > 0) options.setTimeoutInterval(c->timeout + 1);
    c->stream = pf::HTTPReadStream::createForRequest(*c->request, options, false);
    if (!c->stream) return finish(c, kLMParamErr, false);
    // The client and the run-loop source are in place before open, so that events from opening
    // find a receiver.
    c->stream->setClient(uint32_t(pf::ReadStreamEvent::HasBytesAvailable) | uint32_t(pf::ReadStreamEvent::ErrorOccurred) |
                             uint32_t(pf::ReadStreamEvent::EndEncountered),
                         [c](pf::HTTPReadStream&, pf::ReadStreamEvent event) { handleEvent(c, event); });
    c->stream->scheduleInRunLoop(pf::Ref<pf::RunLoop>(c->thread->runLoop));
    c->watchdog = pf::Timer::monotonicTimerWithTimeIntervalRepeatsBlock(kWatchdogInterval, true, [c](pf::Timer*) { tick(c); });
    c->thread->runLoop->addTimer(c->watchdog.get(), pf::kRunLoopDefaultMode);
    if (!c->stream->open()) finish(c, kLMParamErr, true);
}

void openStreamTask(LMHTTPConnection* c) { openStream(c); }

// True when the response was a redirect this connection follows; it has then started again.
bool followRedirect(LMHTTPConnection* c, const pf::HTTPMessage& header, OSStatus* status) {
    std::optional<std::string> location = header.headerFieldValue("Location");
    if (!location) return false;
    pf::URL last = pf::URL::URLWithString(c->redirects[c->redirects.count() - 1].stringValue());
    pf::URL target = last.resolve(pf::HTTPHeaderFields::trimmedValue(*location));
    if (!target || !target.isHTTPFamilyURL()) return false;
    for (const pf::Value& visited : c->redirects.arrayValue())
        if (visited.stringValue() == target.absoluteString()) return (*status = kLMRedirectLoopErr), false;
    // The list holds the original URL too, so its count is one more than the redirects already
    // followed. With a limit of 10, the eleventh redirect finds 11 entries and is refused.
    if (int(c->redirects.count()) > kLMHTTPMaxRedirects) return (*status = kLMRedirectLoopErr), false;
    // A secure request never continues in clear.
    if (last.isHTTPSURL() && !target.isHTTPSURL()) return (*status = kLMBadURLErr), false;

    int code = header.responseStatusCode();
    std::string method = c->request->requestMethod();
    // A 303 turns everything but HEAD into GET, and a 301 or 302 does so for POST only. A 307 or
    // 308 keeps method and body, and a PUT answered with 301 stays a PUT.
    bool toGet = (code == 303 && method != "HEAD") || ((code == 301 || code == 302) && method == "POST");
    auto next = copyRequest(*c->request, LMHTTPURLWithoutUserInfo(target), toGet ? "GET" : method, !toGet);
    // Host names the old server, and the cookies were chosen for the old URL; the right ones for
    // the target are looked up below.
    next->setHeaderFieldValue("Host", std::nullopt);
    next->setHeaderFieldValue("Cookie", std::nullopt);
    if (toGet) {
        next->setHeaderFieldValue("Content-Type", std::nullopt);
        next->setHeaderFieldValue("Content-Length", std::nullopt);
        next->setHeaderFieldValue("Content-Encoding", std::nullopt);
    }
    // Credentials meant for one origin must not follow to another. openStream may still add stored
    // ones that fit the new request.
    if (!last.isSameOriginAs(target)) {
        next->setHeaderFieldValue("Authorization", std::nullopt);
        next->setHeaderFieldValue("Proxy-Authorization", std::nullopt);
    }
    if (c->flags & (kLMHTTPCookies | kLMHTTPCookiesOnRedirects)) {
        // Stored before the lookup, so a cookie set by the redirect response itself can already go
        // out with the next request.
        if (pf::Ref<pf::HTTPURLResponse> response = c->stream->response()) LMCookieStoreFromURLResponse(*response, last);
        pf::Value cookie = LMCookieCopyHeaderForURL(target);
        if (cookie.isString()) next->setHeaderFieldValue("Cookie", cookie.stringValue());
    }
    c->redirects.append(target.absoluteString());
    pf::Ref<pf::HTTPMessage> keepRequest = next;
    // teardown clears the idle callback and the request, so both are held here and put back
    // afterwards. The header being examined is owned by finish and survives.
    LMCallbackProc* idle = c->idle;
    teardown(c);
    c->idle = idle;
    c->request = keepRequest;
    c->status = kLMNoHTTPResponseErr;
    // Posted as a new task, as in LMHTTPConnectionStart. Until it runs the record has no stream, a
    // state that LMHTTPClientCancelAll allows for.
    if (runOnThread(c->thread, openStreamTask, c, false) != kLMNoErr) {
        *status = kLMNoHTTPResponseErr;
        return false;
    }
    return true;
}

// Settles an attempt once; later calls return at the first test. The completion may delete the
// record that `c` lies in, as queueCompletion does, so it has to stay the last statement, and
// callers must not touch `c` after this returns.
void finish(LMHTTPConnection* c, OSStatus status, bool close) {
    if (c->finished) return;
    c->finished = true;
    detachStream(c);
    if (close && c->stream) c->stream->close();
    pf::Ref<pf::HTTPMessage> header;
    if (status == kLMNoErr) {
        header = c->stream ? c->stream->responseHeader() : nullptr;
        if (!header) status = kLMNoHTTPResponseErr;
    }
    // Drops the unused tail of the read buffer, which would otherwise count as body.
    c->body.resize(size_t(std::max<int64_t>(c->received, 0)));
    c->status = status;
    if (status == kLMNoErr) {
        int code = header->responseStatusCode();
        // A 401 or 407 is remembered for the next request, then the caller's to see.
        if ((code == 401 && !(c->flags & kLMHTTPNoServerCredentials)) || (code == 407 && !(c->flags & kLMHTTPNoSystemProxy))) {
            pf::URL challenged = pf::URL::URLWithString(c->request->requestURL());
            (void)LMCredentialRecordChallenge(header.get(), challenged, c->proxy);  // false: nothing usable to keep
            (void)LMCredentialShouldRetry(c->request.get(), header.get(), c->proxy, 0, true, true);  // always declines
        }
        // 304 is in the 3xx range but answers a conditional request and names no new place, so it
        // goes to the caller.
        if (code >= 300 && code <= 399 && code != 304 && (c->flags & kLMHTTPFollowRedirects)) {
            OSStatus redirectStatus = kLMNoErr;
            if (followRedirect(c, *header, &redirectStatus)) return;
            if (redirectStatus != kLMNoErr) status = c->status = redirectStatus;
        }
    }
    if (status == kLMNoErr) {
        pf::URL finalURL = c->stream->finalURL();
        // Written before decoding, so the caller has the final URL even when the body turns out to
        // be undecodable; the response is handed over only on full success.
        if (c->outFinalURL) *c->outFinalURL = pf::Value(finalURL.absoluteString());
        pf::Value body(std::move(c->body));
        c->body.clear();
        if (!(c->flags & kLMHTTPNoContentDecoding)) {
            header->setBody(body.dataValue());
            // When the body was not collected it is empty here, and decoding returns without doing
            // anything. Bytes fetched later through LMHTTPConnectionRead are therefore still coded
            // as the server sent them.
            OSStatus decoded = LMHTTPResponseDecodeBody(header.get(), &body);
            if (decoded != kLMNoErr) status = c->status = decoded;
        }
        if (status == kLMNoErr) {
            header->setBody(body.dataValue());
            if (c->flags & kLMHTTPCookies)
                if (pf::Ref<pf::HTTPURLResponse> response = c->stream->response())
                    LMCookieStoreFromURLResponse(*response, finalURL);
            c->response = header;
            *c->outResponse = header;
        }
    }
    c->proxy = pf::Value();
    c->redirects = pf::Value();
    if (c->completion) c->completion(c->refCon, status);
}

void finishCancelled(LMHTTPConnection* c) { finish(c, kLMCancelledErr, true); }

// ---- The client's queue ----

struct QueueRecord {
    LMHTTPClient* client;
    pf::Ref<pf::HTTPMessage> request;
    uint32_t callerFlags;
    double timeout;
    pf::Ref<pf::HTTPMessage>* response;
    pf::Value* finalURL;
    LMCallbackProc* idle;
    LMHTTPClientCompletion completion;
    void* refCon;
    LMHTTPConnection connection;
};

}  // namespace

// A record is in `pending` until pump moves it to `active`, and stays there until completeActive
// takes it out. The mutex guards both queues and `completing`.
struct LMHTTPClient {
    uint32_t tag;
    std::mutex mutex;
    std::condition_variable drained;
    std::deque<QueueRecord*> pending;
    std::deque<QueueRecord*> active;
    // Completions removed from `active` whose caller's completion has not returned yet.
    int completing = 0;
    uint32_t maximum;
    LMRunLoopThread* thread;  // null: the shared HTTP thread
    // The owner's reference, and one for each completion or cancel that is using the client, so
    // that a dispose from inside one of them frees it only when the last of them returns.
    std::atomic<int> references{1};
    std::atomic<bool> disposeRequested{false};
};

namespace {

LMRunLoopThread* threadOf(LMHTTPClient* client) { return client->thread ? client->thread : sharedThread(); }

// Dropping the last reference frees the client, so it must not be called while holding the
// client's mutex. A client's own thread goes back to the pool for the next client; the shared
// thread was never taken from it.
void releaseClient(LMHTTPClient* client) {
    if (--client->references > 0) return;
    Globals& g = globals();
    if (client->thread) {
        std::lock_guard lock(g.poolMutex);
        g.inUse.erase(std::remove(g.inUse.begin(), g.inUse.end(), client->thread), g.inUse.end());
        g.freeThreads.push_back(client->thread);  // threads are pooled, never stopped
    }
    client->tag = 0;
    delete client;
}

void pump(LMHTTPClient* client, std::unique_lock<std::mutex>& lock);

// Takes the record out of the active queue and completes it without the client's mutex; the
// caller holds a reference on the client.
void completeActive(LMHTTPClient* client, QueueRecord* record, OSStatus status) {
    {
        std::lock_guard lock(client->mutex);
        // Removed before the completion runs, so a cancel made from inside it does not find this
        // record again. `completing` covers the gap: a cancel on another thread keeps waiting
        // until the caller's code has returned.
        client->active.erase(std::remove(client->active.begin(), client->active.end(), record), client->active.end());
        ++client->completing;
    }
    record->completion(status, record->refCon);
    delete record;
    std::lock_guard lock(client->mutex);
    --client->completing;
    if (client->active.empty() && client->completing == 0) client->drained.notify_all();
}

void queueCompletion(void* refCon, OSStatus status) {
    auto* record = static_cast<QueueRecord*>(refCon);
    LMHTTPClient* client = record->client;
    ++client->references;
    // Read now, because completeActive deletes the record with its connection.
    bool timedOut = record->connection.timedOut;
    teardown(&record->connection);
    completeActive(client, record, timedOut ? kLMQueuedRequestTimedOutErr : status);
    // After a dispose nothing new is started. The lock's scope ends before releaseClient, which
    // may delete the client and the mutex with it.
    if (!client->disposeRequested) {
        std::unique_lock lock(client->mutex);
        pump(client, lock);
    }
    releaseClient(client);
}

// Called with the lock held, but may return with it released, and then the client may already be
// gone: callers must not use either afterwards unless they hold a reference. The mutex is open
// while a connection starts, since a failed start runs the caller's completion, which may enqueue
// or dispose.
void pump(LMHTTPClient* client, std::unique_lock<std::mutex>& lock) {
    while (client->active.size() < client->maximum && !client->pending.empty()) {
        QueueRecord* record = client->pending.front();
        client->pending.pop_front();
        client->active.push_back(record);
        lock.unlock();
        OSStatus status = LMHTTPConnectionStart(threadOf(client), &record->connection, record->request.get(),
                                                record->response, record->finalURL, record->idle,
                                                LMHTTPClientTranslateFlags(record->callerFlags), record->timeout,
                                                queueCompletion, record);
        // One successful start ends the call. Each enqueue and each completion pumps again, and
        // the new request may already have completed on its own thread, so the client is not
        // touched here.
        if (status == kLMNoErr) return;
        bool timedOut = record->connection.timedOut;
        teardown(&record->connection);
        // A start that fails calls no completion itself, so the record is completed here. The
        // reference keeps the client alive if that completion disposes of it.
        ++client->references;
        completeActive(client, record, timedOut ? kLMQueuedRequestTimedOutErr : status);
        bool disposed = client->disposeRequested;
        releaseClient(client);
        if (disposed) return;
        lock.lock();
    }
}

bool isValid(const LMHTTPClient* client) { return client && client->tag == kClientTag; }

}  // namespace

OSStatus LMHTTPInitialize() {
    Globals& g = globals();
    if (!sharedThread()) return kLMMemFullErr;
    OSStatus status = LMCredentialManagerCreate();
    if (status != kLMNoErr) return status;
    // The runtime's seams the network layer fills; the context loads its preferences after this.
    LMNetInstallNetworkFacts();
    LMCookieInstallLegacyMigration();
    g.noLargeDownload = LMPrefGetBool("HTTPNoLargeDownload", false);
    return kLMNoErr;
}

void LMHTTPTerminate() { LMCredentialManagerDispose(); }

// openStream reads the path under the same mutex for each attempt, so a change applies to streams
// opened from then on, the next hop of a redirect included.
void LMHTTPSetExtraTrustAnchorFile(const std::string& path) {
    {
        std::lock_guard lock(globals().poolMutex);
        globals().extraTrustAnchors = path;
    }
    pf::ProxySettings::setExtraTrustAnchorFile(path);
}

// Moves groups of caller bits to the connection's places: bits 0-1 to 5-6, 3-5 to 2-4, 6-7 to
// 11-12 and 8-13 to 14-19; bit 2 is dropped. A caller value of 0x9 (bits 0 and 3) adds 0x24 (bits
// 5 and 2) to the two flags every queued request has.
uint32_t LMHTTPClientTranslateFlags(uint32_t caller) {
    uint32_t flags = kLMHTTPCollectBody | kLMHTTPFollowRedirects;
    flags |= (caller & 0x3) << 5;
    flags |= ((caller >> 3) & 0x7) << 2;
    flags |= ((caller >> 6) & 0x3) << 11;
    flags |= ((caller >> 8) & 0x3f) << 14;
    return flags;
}

OSStatus LMHTTPClientCreate(LMHTTPClient** out, uint32_t maximumConnections) {
    if (!out) return kLMParamErr;
    *out = nullptr;
    auto* client = new (std::nothrow) LMHTTPClient();
    if (!client) return kLMMemFullErr;
    client->tag = kClientTag;
    client->maximum = maximumConnections == 0 ? 1 : maximumConnections;
    client->thread = nullptr;
    // Only a client with more than one connection gets a thread of its own, which all its
    // connections share; the others, including a maximum of 0 raised to 1, run on the shared
    // thread.
    if (client->maximum > 1) {
        Globals& g = globals();
        std::lock_guard lock(g.poolMutex);
        if (!g.freeThreads.empty()) {
            client->thread = g.freeThreads.front();
            g.freeThreads.erase(g.freeThreads.begin());
        } else {
            client->thread = LMRunLoopThreadCreate(0, "HTTP client");
        }
        if (!client->thread) {
            delete client;
            return kLMMemFullErr;
        }
        g.inUse.push_back(client->thread);
    }
    *out = client;
    return kLMNoErr;
}

// kLMNoErr means only that the request was queued. If its connection cannot be started, the error
// comes through the completion, possibly on this thread before the call returns.
OSStatus LMHTTPClientEnqueue(LMHTTPClient* client, pf::HTTPMessage* request, uint32_t callerFlags, double timeout,
                             pf::Ref<pf::HTTPMessage>* response, pf::Value* finalURL, LMCallbackProc* idle,
                             LMHTTPClientCompletion completion, void* refCon) {
    if (!isValid(client) || !request || !response || !completion) return kLMParamErr;
    auto* record = new (std::nothrow) QueueRecord{client, pf::Ref<pf::HTTPMessage>(request), callerFlags, timeout,
                                                  response, finalURL, idle, completion, refCon, {}};
    if (!record) return kLMMemFullErr;
    std::unique_lock lock(client->mutex);
    client->pending.push_back(record);
    pump(client, lock);
    return kLMNoErr;
}

OSStatus LMHTTPClientCancelAll(LMHTTPClient* client) {
    if (!isValid(client)) return kLMParamErr;
    ++client->references;  // a completion may dispose of the client meanwhile
    std::deque<QueueRecord*> cancelled;
    std::vector<QueueRecord*> running;
    {
        std::lock_guard lock(client->mutex);
        // Swapped out under the mutex and completed after it is released, so these completions can
        // call into the client. Requests that were waiting never reach a connection and are
        // completed on the calling thread.
        cancelled.swap(client->pending);
        for (QueueRecord* record : client->active) {
            // Running connections are only marked here; the mark is acted on by tick or openStream
            // on their own thread.
            record->connection.cancelled.store(true);
            running.push_back(record);
        }
    }
    for (QueueRecord* record : cancelled) {
        record->completion(kLMCancelledErr, record->refCon);
        delete record;
    }
    LMRunLoopThread* thread = threadOf(client);
    if (LMThreadIsCurrent(thread->logicalThread)) {
        // On the connections' own thread no watchdog can tick while we wait: finish them here.
        // One whose stream is still to be opened finishes when that task runs and sees the mark.
        for (QueueRecord* record : running)
            if (record->connection.stream) finishCancelled(&record->connection);
    } else {
        std::unique_lock lock(client->mutex);
        // Waits for completions to return, not just for the queue to empty, so that afterwards no
        // caller's code is still running for a cancelled request.
        client->drained.wait(lock, [client] { return client->active.empty() && client->completing == 0; });
    }
    releaseClient(client);
    return kLMNoErr;
}

OSStatus LMHTTPClientDispose(LMHTTPClient* client) {
    // The exchange lets one dispose through; a second gets a parameter error and cannot drop the
    // owner's reference twice.
    if (!isValid(client) || client->disposeRequested.exchange(true)) return kLMParamErr;
    OSStatus status = LMHTTPClientCancelAll(client);
    // Inside a completion the client goes when that completion returns.
    releaseClient(client);
    return status;
}

// An error returned here means the completion will not be called; after kLMNoErr it comes from the
// connection's thread. The record, `response` and `finalURL` must stay valid until then, and the
// record must not be in use when it is started again.
OSStatus LMHTTPConnectionStart(LMRunLoopThread* thread, LMHTTPConnection* c, pf::HTTPMessage* request,
                               pf::Ref<pf::HTTPMessage>* response, pf::Value* finalURL, LMCallbackProc* idle,
                               uint32_t flags, double timeout, LMHTTPConnectionCompletion completion, void* refCon) {
    if (!c || !request || !response) return kLMParamErr;
    teardown(c);
    c->thread = thread ? thread : sharedThread();
    if (!c->thread) return kLMMemFullErr;
    *response = nullptr;
    if (finalURL) *finalURL = pf::Value();
    c->outResponse = response;
    c->outFinalURL = finalURL;
    c->idle = idle;
    c->flags = flags;
    c->timeout = timeout;
    c->completion = completion;
    c->refCon = refCon;
    c->status = kLMNoHTTPResponseErr;
    c->bytesArrived = c->timedOut = c->finished = false;
    c->cancelled.store(false);
    c->proxy = pf::Value();

    pf::URL url = pf::URL::URLWithString(request->requestURL());
    if (!url || url.host().empty() || url.scheme().empty()) return kLMParamErr;
    if ((flags & kLMHTTPCheckReachability) && url.absoluteString().size() <= 255 &&
        !LMNetIsHostReachable(url.host().c_str(), false))
        return kLMHostNotReachableErr;
    // The connection works on its own copy, so the fields set below and by redirects never show in
    // the caller's request.
    c->request = copyRequest(*request, LMHTTPURLWithoutUserInfo(url), request->requestMethod(), true);
    // Offered only when the body is collected, because only then does finish inflate it.
    if ((flags & kLMHTTPCollectBody) && !(flags & kLMHTTPNoGzipRequest))
        c->request->setHeaderFieldValue("Accept-Encoding", "gzip");
    if (flags & kLMHTTPCookies) {
        pf::Value cookie = LMCookieCopyHeaderForURL(url);
        // With cookies on, the store decides: a Cookie field set by the caller is replaced, or
        // removed when nothing matches.
        c->request->setHeaderFieldValue("Cookie", cookie.isString() ? std::optional(cookie.stringValue()) : std::nullopt);
    }
    addURLCredentials(c->request.get(), url);
    c->redirects = pf::Value::array({pf::Value(LMHTTPURLWithoutUserInfo(url))});
    // Taken before the task is posted, so time spent waiting for the thread and looking up a proxy
    // counts towards the timeout.
    c->startTime = LMUpTimeSeconds();
    OSStatus status = runOnThread(c->thread, openStreamTask, c, false);
    if (status != kLMNoErr) c->request = nullptr;
    return status;
}

OSStatus LMHTTPSendSynchronous(intptr_t key, LMHTTPConnection* connection, pf::HTTPMessage* request,
                               pf::Ref<pf::HTTPMessage>* response, pf::Value* finalURL, LMCallbackProc* idle,
                               uint32_t flags, double timeout) {
    LMRunLoopThread* thread = nullptr;
    if (key != 0) {
        Globals& g = globals();
        std::lock_guard lock(g.poolMutex);
        // A reference into the map: the thread made for a key is stored and used again by later
        // calls with it, and a failed creation leaves null, to be tried again next time. Key 0
        // means the shared thread.
        LMRunLoopThread*& slot = g.keyed[key];
        if (!slot) slot = LMRunLoopThreadCreate(key, "HTTP keyed");
        thread = slot;
        if (!thread) return kLMMemFullErr;
    }
    struct Wait {
        LMCompletion done;
        OSStatus status;
    } wait;
    (void)LMCompletionInit(&wait.done, nullptr, nullptr);  // a fresh record
    wait.status = kLMNoHTTPResponseErr;
    OSStatus status = LMHTTPConnectionStart(thread, connection, request, response, finalURL, idle, flags, timeout,
                                            [](void* refCon, OSStatus result) {
                                                auto* w = static_cast<Wait*>(refCon);
                                                // The status has to be stored before the signal:
                                                // once signalled, the waiting caller may return and
                                                // its stack record is gone.
                                                w->status = result;
                                                (void)LMCompletionSignal(&w->done);
                                            }, &wait);
    if (status == kLMNoErr) {
        (void)LMCompletionWait(&wait.done);  // the completion always comes
        status = wait.status;
    }
    (void)LMCompletionDispose(&wait.done);
    return status;
}

// For connections started without body collection. kLMNoErr with a count of 0 means nothing has
// arrived yet, so the caller has to ask again; the end is reported as kLMEOFErr. After finish no
// stream events are delivered, so polling is the only way to go on.
OSStatus LMHTTPConnectionRead(LMHTTPConnection* c, uint8_t* buffer, uint32_t size, uint32_t* count) {
    if (!c || !buffer || !count) return kLMParamErr;
    *count = 0;
    if (!c->stream || !c->thread) return kLMEOFErr;
    struct Read {
        LMHTTPConnection* c;
        uint8_t* buffer;
        uint32_t size;
        uint32_t* count;
    } read{c, buffer, size, count};
    return LMRunLoopThreadPerform(c->thread, [](void* data) -> OSStatus {
        auto* r = static_cast<Read*>(data);
        pf::HTTPReadStream* stream = r->c->stream.get();
        // Checked again on the connection's thread, since a close may have run there after the
        // test above.
        if (!stream) return kLMEOFErr;
        if (stream->hasBytesAvailable()) {
            int64_t n = stream->read(r->buffer, r->size);
            if (n < 0) return LMHTTPStatusFromStreamError(stream);
            if (n == 0) return kLMEOFErr;
            *r->count = uint32_t(n);
            r->c->received += n;
            return kLMNoErr;
        }
        switch (stream->status()) {
        case pf::ReadStreamStatus::Open:
        case pf::ReadStreamStatus::Reading: return kLMNoErr;
        case pf::ReadStreamStatus::Writing: return kLMParamErr;
        case pf::ReadStreamStatus::AtEnd: return kLMEOFErr;
        case pf::ReadStreamStatus::Error: return -19;
        default: return kLMNotOpenErr;
        }
    }, &read, true);
}

void LMHTTPConnectionClose(LMHTTPConnection* c) {
    // Without a thread the record was never started and has nothing to close. The response already
    // handed to the caller is a reference of its own and stays.
    if (!c || !c->thread) return;
    (void)runOnThread(c->thread, teardown, c, true);  // waits; the thread outlives its connections
}

// User information must never reach the wire as part of the URL.
std::string LMHTTPURLWithoutUserInfo(const pf::URL& url) {
    std::string text = url.scheme() + "://" + bracketed(url.host());
    if (url.port() > 0) text += ":" + std::to_string(url.port());
    text += url.percentEncodedPath().empty() ? "/" : url.percentEncodedPath();
    if (url.hasQuery()) text += "?" + url.query();
    return text;
}

// Only URL-loading errors with a counterpart here are translated; others keep their number, so
// -1001 comes back as -1001. A missing stream or error object counts as no response.
OSStatus LMHTTPStatusFromStreamError(const pf::HTTPReadStream* stream) {
    pf::Ref<pf::Error> error = stream ? stream->error() : nullptr;
    if (!error) return kLMNoHTTPResponseErr;
    int64_t code = error->code();
    if (error->domain() == pf::PFPOSIXErrorDomain) return LMErrnoToOSStatus(int(code));
    if (error->domain() != pf::PFURLErrorDomain) return OSStatus(code);
    switch (code) {
    case -1003: return kLMHostNotFoundErr;
    case -1011: return kLMMalformedResponseErr;
    case -1007: return kLMRedirectLoopErr;
    case -1000:
    case -1002: return kLMBadURLErr;
    case -1005: return kLMConnectionLostErr;
    default: return OSStatus(code);
    }
}
