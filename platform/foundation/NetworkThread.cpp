/*
 * Runs HTTP transfers on one detached thread built around a libcurl multi handle. Other threads
 * only queue closures and wake the loop, so the transfer table and the transfers are touched by
 * that thread alone and need no lock; the mutex guards the queue and the stop flags. Each round
 * runs the queued work, lets curl call back with headers and body, settles finished transfers,
 * expires silent ones and then sleeps. A transfer has one owner at a time: the table while curl
 * works on it, otherwise the function that is starting or ending it. Task clients are called on
 * this thread.
 */
#include "platform/foundation/NetworkThread.h"

#include "platform/foundation/HTTPHeaderFields.h"

#include "platform/base/Error.h"
#include "platform/foundation/CachedURLResponse.h"
#include "platform/foundation/HTTPCacheControl.h"
#include "platform/foundation/HTTPCookieStorage.h"
#include "platform/foundation/HTTPURLResponse.h"
#include "platform/foundation/URLCache.h"
#include "platform/foundation/URLError.h"
#include "platform/foundation/URLLoader.h"
#include "platform/foundation/URLTask.h"

#include <curl/curl.h>
#include <openssl/crypto.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>

// A transfer goes through hops: one HTTP exchange each. A hop ends as
//
//   Deliver      the response and body go to the task's client; the task completes
//   Redirect     a 3xx with a Location: cookies are kept and a new hop starts (up to the limit)
//   NotModified  a 304 to our own revalidation: the cached body is delivered with fresh headers
//
// A hop may also be answered from the cache before any transfer starts. Time-outs count from
// the last sign of progress, checked by the loop itself so that they need no signal or thread.

namespace pf {

namespace {

using Clock = std::chrono::steady_clock;

// A year, 31536000 seconds. Counted in nanoseconds that is about 3.2e16, far below the 9.2e18 that
// a signed 64-bit count can hold.
constexpr double kLongestTimeout = 365.0 * 24 * 3600;

enum class HopKind { Deliver, Redirect, NotModified };

// A code without a case of its own keeps the general text. The URL is that of the hop that failed,
// so after a followed redirect it can differ from the one the task began with.
Ref<Error> urlError(int64_t code, const URL& url) {
    const char* text = "An unknown error occurred.";
    switch (code) {
    case PFURLErrorCancelled: text = "cancelled"; break;
    case PFURLErrorBadURL: text = "The URL is not valid."; break;
    case PFURLErrorTimedOut: text = "The request timed out."; break;
    case PFURLErrorUnsupportedURL: text = "The URL's scheme is not supported."; break;
    case PFURLErrorCannotFindHost: text = "A server with the specified hostname could not be found."; break;
    case PFURLErrorCannotConnectToHost: text = "Could not connect to the server."; break;
    case PFURLErrorNetworkConnectionLost: text = "The network connection was lost."; break;
    case PFURLErrorHTTPTooManyRedirects: text = "Too many HTTP redirects."; break;
    case PFURLErrorResourceUnavailable: text = "The requested resource is not in the cache."; break;
    case PFURLErrorBadServerResponse: text = "The server's response could not be read."; break;
    case PFURLErrorCannotDecodeContentData: text = "The response's content could not be decoded."; break;
    case PFURLErrorSecureConnectionFailed: text = "A secure connection to the server could not be made."; break;
    case PFURLErrorServerCertificateUntrusted: text = "The server's certificate is not trusted."; break;
    default: break;
    }
    Value userInfo = Value::dictionary({{PFLocalizedDescriptionKey, text}});
    if (url) userInfo.setObjectForKey(url.absoluteString(), PFURLErrorKey);
    return Error::errorWithDomainCodeUserInfo(PFURLErrorDomain, code, userInfo);
}

// Applies to what curl itself reports. finishTransfer sorts out cancelled tasks beforehand,
// because a callback that stops a transfer also shows up as a curl error.
int64_t codeForCurlResult(CURLcode result) {
    switch (result) {
    // Schemes other than http and https never reach curl, so this is curl refusing a reply
    // without a status line (HTTP/0.9).
    case CURLE_UNSUPPORTED_PROTOCOL: return PFURLErrorBadServerResponse;
    case CURLE_URL_MALFORMAT: return PFURLErrorBadURL;
    case CURLE_COULDNT_RESOLVE_HOST: return PFURLErrorCannotFindHost;
    case CURLE_COULDNT_CONNECT: return PFURLErrorCannotConnectToHost;
    case CURLE_OPERATION_TIMEDOUT: return PFURLErrorTimedOut;
    case CURLE_SSL_CONNECT_ERROR: return PFURLErrorSecureConnectionFailed;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE: return PFURLErrorServerCertificateUntrusted;
    case CURLE_SSL_CERTPROBLEM: return PFURLErrorClientCertificateRejected;
    case CURLE_GOT_NOTHING:
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM: return PFURLErrorBadServerResponse;
    case CURLE_BAD_CONTENT_ENCODING: return PFURLErrorCannotDecodeContentData;
    // The connection broke after it had been made; a partial file is a body that ended before its
    // announced length.
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_PARTIAL_FILE: return PFURLErrorNetworkConnectionLost;
    default: return PFURLErrorUnknown;
    }
}

// Either character alone counts, not just the pair.
bool hasLineBreak(const std::string& s) { return s.find_first_of("\r\n") != std::string::npos; }

std::string trimmed(std::string_view s) { return HTTPHeaderFields::trimmedValue(s); }

// The fields of a 304 replace those of the stored response, except the ones that describe the
// stored body itself.
HTTPHeaderFields mergedHeaders(const HTTPHeaderFields& stored, const HTTPHeaderFields& fresh) {
    HTTPHeaderFields merged = stored;
    // Removal is a pass of its own. If each name were removed and added in one go, the second of
    // two fresh fields with the same name would wipe out the first.
    for (const auto& [name, value] : fresh.fields()) {
        if (HTTPHeaderFields::namesEqual(name, "Content-Length") ||
            HTTPHeaderFields::namesEqual(name, "Content-Encoding") ||
            HTTPHeaderFields::namesEqual(name, "Transfer-Encoding"))
            continue;
        merged.remove(name);
    }
    for (const auto& [name, value] : fresh.fields()) {
        if (HTTPHeaderFields::namesEqual(name, "Content-Length") ||
            HTTPHeaderFields::namesEqual(name, "Content-Encoding") ||
            HTTPHeaderFields::namesEqual(name, "Transfer-Encoding"))
            continue;
        merged.add(name, value);
    }
    return merged;
}

}  // namespace

// One task's way through all its hops. It lives on the heap and must not move while curl runs,
// because the curl handle carries raw pointers to it for its callbacks. The cookie storage and the
// cache may be null.
struct NetworkThread::Transfer {
    Ref<URLTask> task;
    Ref<HTTPCookieStorage> cookieStorage;
    Ref<URLCache> cache;
    URLRequest request;  // of the current hop
    // Counted over the whole task; resetHop leaves it alone, or a redirect loop would never reach
    // the limit.
    int redirects = 0;

    CURL* easy = nullptr;
    // curl uses this list without copying it, so it has to live as long as the handle does.
    curl_slist* headerList = nullptr;

    // Zero until a status line has been read, which finishTransfer treats as a bad response.
    int status = 0;
    std::string version;
    std::vector<HTTPHeaderFields::Field> rawFields;  // as they arrive, folded lines joined
    HTTPHeaderFields fields;                         // once the header block is complete
    bool headersDone = false;
    HopKind kind = HopKind::Deliver;
    URL redirectURL;
    Ref<CachedURLResponse> candidate;  // what our conditional request revalidates
    // Kept until the body is complete, when it becomes the response of the cache entry.
    Ref<HTTPURLResponse> delivered;
    bool storeInCache = false;
    // Filled beside the chunks given to the client, and only when storeInCache is set.
    Bytes cacheBody;

    Clock::time_point lastActivity = Clock::now();
    double timeout = URLRequest::kDefaultTimeoutInterval;
    curl_off_t lastUploaded = 0;
    curl_off_t lastDownloaded = 0;

    ~Transfer() { releaseHandle(); }

    // The handle goes before the list it refers to. Both pointers are nulled as they are freed, so
    // a second call does nothing. A handle that was added to the multi handle must have been
    // removed from it first, which detach does.
    void releaseHandle() {
        if (easy) curl_easy_cleanup(std::exchange(easy, nullptr));
        if (headerList) curl_slist_free_all(std::exchange(headerList, nullptr));
    }

    // Keeps what belongs to the task: the task itself, cookie storage, cache, request and redirect
    // count. Everything learned from the previous response is cleared, so that a candidate or a
    // redirect target cannot act on the next hop.
    void resetHop() {
        releaseHandle();
        status = 0;
        version.clear();
        rawFields.clear();
        fields = HTTPHeaderFields();
        headersDone = false;
        kind = HopKind::Deliver;
        redirectURL = URL();
        candidate = nullptr;
        storeInCache = false;
        cacheBody.clear();
        // Each hop starts with its full time-out, whatever the earlier ones took.
        lastActivity = Clock::now();
        lastUploaded = lastDownloaded = 0;
    }

    void touch() { lastActivity = Clock::now(); }
    bool handlesCookies() const { return cookieStorage && request.httpShouldHandleCookies(); }

    void headersCompleted();
    static size_t onHeader(char* data, size_t size, size_t count, void* user);
    static size_t onBody(char* data, size_t size, size_t count, void* user);
    static int onProgress(void* user, curl_off_t, curl_off_t downloaded, curl_off_t, curl_off_t uploaded);
};

// Decides what the hop will be, before any of its body is handled. It runs from the empty line
// after the header block, or from onBody or finishTransfer when that line did not come;
// headersDone keeps it from running again.
void NetworkThread::Transfer::headersCompleted() {
    headersDone = true;
    for (const auto& [name, value] : rawFields) fields.add(name, value);
    Ref<HTTPURLResponse> response = make<HTTPURLResponse>(request.url(), status, version, fields);
    // Done before the redirect is looked at, because a login often sets its cookie on the 302 and
    // the next hop must already send it.
    if (handlesCookies()) cookieStorage->setCookiesFromResponse(*response, request.url());

    std::optional<std::string> location = fields.value("Location");
    // A redirect without a Location, with one that gives no URL, or with following switched off
    // falls through and reaches the client as an ordinary response.
    if (HTTPURLResponse::isRedirectStatus(status) && location && request.httpShouldFollowRedirects()) {
        // Servers put raw spaces and UTF-8 in Location; escape them rather than refuse the hop.
        redirectURL = request.url().resolve(URL::percentEncode(trimmed(*location), ":/?#[]@!$&'()*+,;=%"));
        if (redirectURL) {
            kind = HopKind::Redirect;
            return;
        }
    }
    // Without a candidate the 304 answers a condition the caller set, and the caller gets it as it
    // is.
    if (status == 304 && candidate) {
        kind = HopKind::NotModified;
        return;
    }
    kind = HopKind::Deliver;
    delivered = response;
    // Only a plain GET answered by 200 is kept, and no-store on either the request or the response
    // prevents it. The entry itself is written in finishTransfer, once the body is whole.
    if (cache && request.httpMethod() == "GET" && status == 200 &&
        request.cachePolicy() != URLRequestCachePolicy::ReturnCacheDataDontLoad &&
        !HTTPCacheControl(request.allHTTPHeaderFields()).has("no-store") &&
        !HTTPCacheControl(fields).has("no-store"))
        storeInCache = true;
    // Comes before any data, so the client knows the response when the first chunk arrives.
    task->client()->taskDidReceiveResponse(*task, response);
}

// curl passes one complete header line per call. Returning anything but the given length makes it
// abort the transfer, which is how a malformed status line is refused.
size_t NetworkThread::Transfer::onHeader(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t length = size * count;
    t->touch();
    std::string_view line(data, length);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    if (line.rfind("HTTP/", 0) == 0) {
        // A new status line: an interim 1xx response came before, or this is the first.
        size_t space = line.find(' ');
        if (space == std::string_view::npos) return 0;
        // From "HTTP/1.1 200 OK" this takes the version "HTTP/1.1" and the code "200". A code with
        // fewer than three characters or with a non-digit ends the transfer.
        t->version = std::string(line.substr(0, space));
        std::string code(line.substr(space + 1, 3));
        if (code.size() != 3 || code.find_first_not_of("0123456789") != std::string::npos) return 0;
        t->status = std::atoi(code.c_str());
        // Fields of an interim block must not mix with those that follow: after a 103 with a Link
        // field, the 200 begins with an empty list.
        t->rawFields.clear();
        return length;
    }
    if (line.empty()) {
        // The empty line after a 1xx block completes nothing, since another status line is still
        // to come. Fields that arrive after the body do not start the decision again either.
        if (t->status >= 200 && !t->headersDone) t->headersCompleted();
        return length;
    }
    // "X-Note: a" followed by " b" becomes the one value "a b". A continuation with no field
    // before it is dropped.
    if (line[0] == ' ' || line[0] == '\t') {
        // A folded continuation of the previous field.
        if (!t->rawFields.empty()) t->rawFields.back().second += " " + trimmed(line);
        return length;
    }
    size_t colon = line.find(':');
    if (colon == std::string_view::npos || colon == 0) return length;  // not a field; ignored
    t->rawFields.emplace_back(trimmed(line.substr(0, colon)), trimmed(line.substr(colon + 1)));
    return length;
}

// Must return the full length to go on; less makes curl stop with a write error.
size_t NetworkThread::Transfer::onBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t length = size * count;
    t->touch();
    if (t->task->isCancelled()) return 0;  // makes curl stop the transfer
    // Body bytes came although no empty line ended the header block, so the hop is decided now,
    // before the first chunk is passed on.
    if (!t->headersDone && t->status >= 200) t->headersCompleted();
    // The body of a redirect or a 304 is read and dropped; the client sees data only from the hop
    // that is delivered.
    if (t->kind != HopKind::Deliver || length == 0) return length;
    Bytes chunk(reinterpret_cast<const uint8_t*>(data), reinterpret_cast<const uint8_t*>(data) + length);
    if (t->storeInCache) t->cacheBody.insert(t->cacheBody.end(), chunk.begin(), chunk.end());
    t->task->client()->taskDidReceiveData(*t->task, chunk);
    return length;
}

// curl calls this regularly even when nothing moves, so only a changed counter counts as activity.
// Touching on each call would keep a stalled transfer alive for good. Uploads count as well, so a
// long request body does not time out while it is being sent. A non-zero result aborts the
// transfer.
int NetworkThread::Transfer::onProgress(void* user, curl_off_t, curl_off_t downloaded, curl_off_t,
                                        curl_off_t uploaded) {
    auto* t = static_cast<Transfer*>(user);
    if (downloaded != t->lastDownloaded || uploaded != t->lastUploaded) {
        t->lastDownloaded = downloaded;
        t->lastUploaded = uploaded;
        t->touch();
    }
    return t->task->isCancelled() ? 1 : 0;
}

NetworkThread& NetworkThread::shared() {
    // Lives until the process ends; the thread is never joined.
    static NetworkThread* thread = new NetworkThread();
    return *thread;
}

namespace {
// Bounded: a transfer stuck in a callback must not hold the process open.
constexpr auto kExitWait = std::chrono::seconds(2);
}  // namespace

void NetworkThread::stopAtExit() {
    // When the process exits from a client callback, this is the network thread itself, and
    // waiting for it to stop would only use up the whole wait.
    if (isCurrent()) return;
    std::unique_lock lock(_mutex);
    _stopping = true;
    curl_multi_wakeup(_multi);
    // Waiting releases the lock, which run() needs to see the stop flag. The condition is tested
    // again on each wake-up, so a spurious one does not end the wait early.
    _stoppedCondition.wait_for(lock, kExitWait, [this] { return _stopped; });
}

NetworkThread::NetworkThread() {
    // Global initialisation comes before the first handle and before a second thread can use curl.
    PF_CHECK(curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK);
    _multi = curl_multi_init();
    PF_CHECK(_multi);
    // Started only after the multi handle exists, because run() uses it from its first round.
    _thread = std::thread([this] { run(); });
    _thread.detach();
    // The TLS library registered its clean-up while libcurl initialised it; handlers run in the
    // reverse order, so this one runs first and no handshake is under way while it frees its
    // tables.
    std::atexit([] { shared().stopAtExit(); });
}

// May be called from any thread, the network thread included. Work runs in the order it was
// posted.
void NetworkThread::post(std::function<void()> work) {
    {
        std::lock_guard lock(_mutex);
        _posted.push_back(std::move(work));
    }
    // curl allows this call from other threads. A wake-up that arrives before the loop sleeps is
    // not lost: the next poll returns at once.
    curl_multi_wakeup(_multi);
}

// Returns before anything has started; even an answer from the cache reaches the client later,
// from the network thread. The closure's reference keeps the task alive until then.
void NetworkThread::startTask(Ref<URLTask> task, Ref<HTTPCookieStorage> cookieStorage, Ref<URLCache> cache) {
    post([this, task = std::move(task), cookieStorage = std::move(cookieStorage), cache = std::move(cache)] {
        auto transfer = std::make_unique<Transfer>();
        transfer->task = task;
        transfer->cookieStorage = cookieStorage;
        transfer->cache = cache;
        transfer->request = task->originalRequest();
        // Ownership passes through the plain reference: beginHop puts it into a unique_ptr again
        // in its first line.
        beginHop(*transfer.release());
    });
}

void NetworkThread::cancelTask(const URLTask* task) {
    // The reference keeps the address from being reused by a new task before this runs.
    Ref<URLTask> held(const_cast<URLTask*>(task));
    // Posted because curl forbids removing a handle from within its callbacks, and a client may
    // cancel from one. If the task has already finished, no entry matches and nothing happens.
    post([this, held] {
        for (auto& [handle, transfer] : _transfers) {
            if (transfer->task != held) continue;
            complete(detach(handle), PFURLErrorCancelled);
            // Leaves at once, since detach has erased the entry the loop stands on.
            return;
        }
    });
}

void NetworkThread::run() {
    for (;;) {
        std::deque<std::function<void()>> work;
        {
            std::lock_guard lock(_mutex);
            if (_stopping) {
                // This thread's handshake state (random generator, error queue) is freed here,
                // while the TLS library still stands: once the exit handler below returns, the
                // library's own clean-up runs and a thread still ending after it leaks that state.
                OPENSSL_thread_stop();
                _stopped = true;
                _stoppedCondition.notify_all();
                return;
            }
            // The queue is swapped out so that the items run without the lock. An item that posts
            // more work would otherwise lock the same mutex twice; what it posts runs in the next
            // round.
            work.swap(_posted);
        }
        for (auto& item : work) item();

        int running = 0;
        curl_multi_perform(_multi, &running);
        int queued = 0;
        // The handle and result are passed by value, because the message is no longer valid once
        // finishTransfer has removed the handle.
        while (CURLMsg* message = curl_multi_info_read(_multi, &queued))
            if (message->msg == CURLMSG_DONE) finishTransfer(message->easy_handle, message->data.result);

        // After the finished transfers are settled, so one that has just ended is not reported as
        // timed out.
        long waitMs = checkTimeOuts();
        long curlMs = -1;
        curl_multi_timeout(_multi, &curlMs);
        // curl answers -1 when it has no timer of its own. With a deadline 400 ms away and a curl
        // timer of 50 ms, the loop sleeps at most 50 ms.
        if (curlMs >= 0) waitMs = std::min(waitMs, curlMs);
        curl_multi_poll(_multi, nullptr, 0, int(std::max(0L, waitMs)), nullptr);
    }
}

// Takes ownership of `transfer` (a released unique_ptr) and either answers it at once or adds
// its transfer to the multi handle.
void NetworkThread::beginHop(Transfer& transferRef) {
    // Owned again before anything can fail, so each early return below hands it to complete, which
    // frees it.
    std::unique_ptr<Transfer> transfer(&transferRef);
    // Also frees the curl handle and header list of the hop before.
    transfer->resetHop();
    const URLRequest& request = transfer->request;
    // The task may have been cancelled while its start was queued or between two hops.
    if (transfer->task->isCancelled()) return complete(std::move(transfer), PFURLErrorCancelled);
    if (!request.url()) return complete(std::move(transfer), PFURLErrorBadURL);
    if (!request.url().isHTTPFamilyURL()) return complete(std::move(transfer), PFURLErrorUnsupportedURL);
    if (request.url().host().empty()) return complete(std::move(transfer), PFURLErrorBadURL);
    // Bounded so that the deadline arithmetic cannot overflow; NaN and zero mean the default.
    double timeout = request.timeoutInterval();
    transfer->timeout = timeout > 0 ? std::min(timeout, kLongestTimeout) : URLRequest::kDefaultTimeoutInterval;

    // The cache first.
    URLRequestCachePolicy policy = request.cachePolicy();
    const HTTPHeaderFields& requestFields = request.allHTTPHeaderFields();
    // A caller that sends its own condition expects to see the server's answer to it, so neither a
    // cached response nor our own validators get in the way.
    bool conditionalByCaller = requestFields.contains("If-None-Match") || requestFields.contains("If-Modified-Since");
    bool reloads = policy == URLRequestCachePolicy::ReloadIgnoringLocalCacheData ||
                   policy == URLRequestCachePolicy::ReloadIgnoringLocalAndRemoteCacheData;
    if (transfer->cache && request.httpMethod() == "GET" && !conditionalByCaller && !reloads) {
        Ref<CachedURLResponse> cached = transfer->cache->cachedResponseForRequest(request);
        HTTPCacheControl requestControl(requestFields);
        bool answerFromCache = false;
        // These two policies take a stored response however old it is. The others need a fresh one
        // and a request without no-cache or max-age=0; a missing max-age counts as 1 and so passes
        // the test.
        if (policy == URLRequestCachePolicy::ReturnCacheDataElseLoad ||
            policy == URLRequestCachePolicy::ReturnCacheDataDontLoad)
            answerFromCache = bool(cached);
        else if (cached && !requestControl.has("no-cache") && requestControl.seconds("max-age").value_or(1) > 0)
            answerFromCache = cached->isFreshAt(Date::now());
        if (answerFromCache) {
            Ref<URLTask> task = transfer->task;
            // The client sees the same calls as for a transfer: response, data if there is any,
            // completion.
            task->client()->taskDidReceiveResponse(*task, cached->response());
            if (!cached->data().empty()) task->client()->taskDidReceiveData(*task, cached->data());
            return complete(std::move(transfer), 0);
        }
        if (policy == URLRequestCachePolicy::ReturnCacheDataDontLoad)
            return complete(std::move(transfer), PFURLErrorResourceUnavailable);
        // Not usable as it is, but the server can confirm it. Setting the candidate adds the
        // conditional fields below and lets headersCompleted take a 304 as ours.
        if (cached && cached->hasValidators()) transfer->candidate = cached;
    } else if (policy == URLRequestCachePolicy::ReturnCacheDataDontLoad) {
        // No lookup was made for this request, and this policy rules out the network, so the task
        // fails.
        return complete(std::move(transfer), PFURLErrorResourceUnavailable);
    }

    // The header fields as they will be sent.
    HTTPHeaderFields fields = requestFields;
    // A Cookie field set by the caller wins over the storage.
    if (transfer->handlesCookies() && !fields.contains("Cookie")) {
        if (std::optional<std::string> cookies = transfer->cookieStorage->cookieHeaderForURL(request.url()))
            fields.set("Cookie", *cookies);
    }
    // A server may have sent either validator or both; each one present is sent back.
    if (transfer->candidate) {
        const HTTPHeaderFields& stored = transfer->candidate->response()->allHeaderFields();
        if (std::optional<std::string> etag = stored.value("ETag")) fields.set("If-None-Match", *etag);
        if (std::optional<std::string> modified = stored.value("Last-Modified")) fields.set("If-Modified-Since", *modified);
    }
    if (policy == URLRequestCachePolicy::ReloadIgnoringLocalAndRemoteCacheData && !fields.contains("Cache-Control"))
        fields.set("Cache-Control", "no-cache");
    if (!fields.contains("Accept")) fields.set("Accept", "*/*");
    for (const auto& [name, value] : fields.fields()) {
        // A line break would let a value smuggle further fields or a second request.
        if (name.empty() || hasLineBreak(name) || hasLineBreak(value) || name.find(':') != std::string::npos)
            return complete(std::move(transfer), PFURLErrorBadURL);
        // curl reads "Name:" as an order to leave the field out, and "Name;" as a field with an
        // empty value.
        std::string line = value.empty() ? name + ";" : name + ": " + value;
        transfer->headerList = curl_slist_append(transfer->headerList, line.c_str());
    }
    transfer->headerList = curl_slist_append(transfer->headerList, "Expect:");  // no 100-continue round trip

    CURL* easy = curl_easy_init();
    if (!easy) return complete(std::move(transfer), PFURLErrorUnknown);
    // Stored at once, so that complete frees the handle if a later step fails.
    transfer->easy = easy;
    Transfer* raw = transfer.get();
    // curl copies string options, so the temporary may go after the call. The fragment is for the
    // client side and is not sent.
    curl_easy_setopt(easy, CURLOPT_URL, request.url().URLWithoutFragment().absoluteString().c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // Keeps curl from using signals for its time-outs, which does not work in a process with
    // several threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_PRIVATE, raw);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Transfer::onHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, raw);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::onBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, raw);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &Transfer::onProgress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, raw);
    // Progress calls are off by default; without this onProgress would not run.
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    // The first option checks the certificate chain, the second that the certificate is for this
    // host. One without the other would accept a valid certificate of a different server.
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    // Without it curl's own limit of 300 seconds would apply to connecting, even when the request
    // allows more. A time-out of 2.5 seconds becomes 2500.
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, long(transfer->timeout * 1000));
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer->headerList);
    if (!request.httpShouldUsePersistentConnection()) curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);
    if (request.isLargeDownload()) curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, 512L * 1024);
    // Without a coding asked for by the caller, ask for gzip and deflate and undo them here.
    if (!fields.contains("Accept-Encoding") && request.decodesContent()) curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    if (request.httpProxy()) curl_easy_setopt(easy, CURLOPT_PROXY, request.httpProxy()->c_str());
    if (!request.extraTrustAnchorFile().empty()) curl_easy_setopt(easy, CURLOPT_CAINFO, request.extraTrustAnchorFile().c_str());

    const std::string& method = request.httpMethod();
    const Bytes& body = request.httpBody();
    if (method == "GET") {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    } else if (method == "HEAD") {
        // Tells curl that no body follows; with only the method name changed it would wait for
        // one.
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    } else {
        // Changes the method word alone. Whether a body is sent depends on the fields set below.
        if (method != "POST") curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
        // A POST goes in here even without a body, since setting the fields is what makes it a
        // POST. A DELETE without a body gets the method word only.
        if (method == "POST" || !body.empty()) {
            // The size has to be set before the copy is made: curl copies that many bytes, and
            // without it would stop at the first zero byte of the body.
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
            curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, body.empty() ? "" : reinterpret_cast<const char*>(body.data()));
        }
    }

    if (curl_multi_add_handle(_multi, easy) != CURLM_OK) return complete(std::move(transfer), PFURLErrorUnknown);
    // Storing after adding is early enough, because the callbacks run from curl_multi_perform,
    // later in the loop.
    _transfers[easy] = std::move(transfer);
}

// Takes the transfer out of the table and out of curl together, after which its handle may be
// freed. The handle must be in the table; asking twice for the same one fails the check.
std::unique_ptr<NetworkThread::Transfer> NetworkThread::detach(void* handle) {
    auto it = _transfers.find(handle);
    PF_CHECK(it != _transfers.end());
    std::unique_ptr<Transfer> transfer = std::move(it->second);
    _transfers.erase(it);
    curl_multi_remove_handle(_multi, transfer->easy);
    return transfer;
}

void NetworkThread::finishTransfer(void* handle, int curlResult) {
    std::unique_ptr<Transfer> transfer = detach(handle);
    // Before the curl result, because a cancelled transfer ends with a callback error that would
    // be reported as unknown.
    if (transfer->task->isCancelled()) return complete(std::move(transfer), PFURLErrorCancelled);
    if (curlResult != CURLE_OK) return complete(std::move(transfer), codeForCurlResult(CURLcode(curlResult)));
    if (!transfer->headersDone) {
        // A body-less response whose header block never ended, or none at all.
        if (transfer->status < 200) return complete(std::move(transfer), PFURLErrorBadServerResponse);
        // The status is final but nothing has decided the hop yet; this sets the kind used below.
        transfer->headersCompleted();
    }

    switch (transfer->kind) {
    case HopKind::Redirect: {
        // Counted before the test: with a limit of 3, three redirects are followed and the fourth
        // fails.
        if (++transfer->redirects > URLLoader::kMaximumRedirects)
            return complete(std::move(transfer), PFURLErrorHTTPTooManyRedirects);
        // Request, target and status are copied out because beginHop resets the transfer before
        // the next hop is set up.
        URLRequest next = transfer->request;
        URL target = transfer->redirectURL;
        int status = transfer->status;
        // 303 always, and 301/302 after a POST, turn into a GET without body, as browsers do.
        if ((status == 303 && next.httpMethod() != "HEAD") ||
            ((status == 301 || status == 302) && next.httpMethod() == "POST")) {
            // A POST answered by 302 goes on as a GET; after a 307 the method and body stay as
            // they were.
            next.setHTTPMethod("GET");
            next.setHTTPBody({});
            HTTPHeaderFields fields = next.allHTTPHeaderFields();
            // These two describe the body that has just been dropped.
            fields.remove("Content-Type");
            fields.remove("Content-Length");
            next.setAllHTTPHeaderFields(fields);
        }
        if (!target.isSameOriginAs(next.url())) {
            // Credentials and cookies of one origin never travel to another.
            HTTPHeaderFields fields = next.allHTTPHeaderFields();
            fields.remove("Authorization");
            fields.remove("Cookie");
            next.setAllHTTPHeaderFields(fields);
        }
        // Set only after the origin check, which needs next to hold the URL being left.
        next.setURL(target);
        transfer->request = next;
        return beginHop(*transfer.release());
    }
    case HopKind::NotModified: {
        Ref<CachedURLResponse> stored = transfer->candidate;
        // URL, status and version come from the stored response, so the client sees the original
        // 200 and not the 304.
        const HTTPURLResponse& old = *stored->response();
        auto response = make<HTTPURLResponse>(old.url(), old.statusCode(), old.httpVersion(),
                                              mergedHeaders(old.allHeaderFields(), transfer->fields));
        // The entry is rebuilt with the merged fields and the current time around the same body.
        auto refreshed = make<CachedURLResponse>(response, stored->data(), stored->storagePolicy(), Date::now());
        // The cache is not null here, since a candidate is only found through one.
        transfer->cache->storeCachedResponseForRequest(refreshed, transfer->request);
        Ref<URLTask> task = transfer->task;
        task->client()->taskDidReceiveResponse(*task, response);
        if (!stored->data().empty()) task->client()->taskDidReceiveData(*task, stored->data());
        return complete(std::move(transfer), 0);
    }
    case HopKind::Deliver:
        // Reached only after curl reported success, so a body that broke off is not stored. A set
        // storeInCache also means that delivered is set.
        if (transfer->storeInCache && !transfer->task->isCancelled()) {
            auto cached = make<CachedURLResponse>(transfer->delivered, std::move(transfer->cacheBody));
            transfer->cache->storeCachedResponseForRequest(cached, transfer->request);
        }
        return complete(std::move(transfer), 0);
    }
}

// Where each started task ends, with one completion call; code 0 gives a null error. The transfer
// must already be detached or never have been added to curl.
void NetworkThread::complete(std::unique_ptr<Transfer> transfer, int64_t errorCode) {
    // Task and URL are taken out first, because the transfer, with its curl handle, is freed
    // before the client is told.
    Ref<URLTask> task = transfer->task;
    URL url = transfer->request.url();
    transfer.reset();
    task->client()->taskDidComplete(*task, errorCode ? urlError(errorCode, url) : nullptr);
}

long NetworkThread::checkTimeOuts() {
    // The longest sleep in milliseconds, also when there is no transfer at all.
    long nextMs = 1000;
    Clock::time_point now = Clock::now();
    // Collected first, since detach erases from the table that the loop is walking.
    std::vector<void*> expired;
    for (auto& [handle, transfer] : _transfers) {
        // Measured from the last activity, not from the start: with a time-out of 60 seconds, a
        // download that keeps moving can take hours.
        auto deadline = transfer->lastActivity + std::chrono::duration_cast<Clock::duration>(
                                                     std::chrono::duration<double>(transfer->timeout));
        if (deadline <= now) {
            expired.push_back(handle);
            continue;
        }
        // The conversion cuts off fractions, so one is added: with 0.4 ms left the result is 1,
        // not 0, and the loop does not spin until the deadline.
        long ms = long(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count()) + 1;
        nextMs = std::min(nextMs, ms);
    }
    // A client that cancels another task from its completion only posts work, so the remaining
    // handles are still in the table.
    for (void* handle : expired) complete(detach(handle), PFURLErrorTimedOut);
    return nextMs;
}

}  // namespace pf
