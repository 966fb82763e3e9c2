/*
 * Runs one HTTP transfer at a time through libcurl and offers its body as a seekable input stream.
 * HttpStream keeps the request, starts it on its HttpStreamBuf and turns failures into stream
 * state bits. The buffer drives libcurl on the reader's own thread: a read that finds too few
 * bytes calls execute, which waits, lets libcurl work and so runs header_cb and write_cb. Every
 * request begins with reset, which needs the share made by HttpLib. abort may come from another
 * thread: it sets a flag and writes to a pipe that wakes the wait.
 */
#include "vaz/vurozu-partners/src/HttpClient/HttpStream.h"

#include "vaz/app/velorn/ZUDVelorn.h"
#include "vaz/vurozu-core/src/Base/LexicalCast.h"
#include "vaz/vurozu-core/src/Configuration/SystemData.h"
#include "vaz/vurozu-partners/src/HttpClient/CertCache.h"
#include "vaz/vurozu-partners/src/HttpClient/CertStatusLog.h"
#include "vaz/vurozu-partners/src/HttpClient/CertStatusVerify.h"

#include <curl/curl.h>
#include <openssl/ssl.h>

#include <fcntl.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <locale>

namespace duzuraz::http {

using DURAdiroz::ScopedLock;

namespace {

constexpr size_t kReceiveBufferSize = 16384;
constexpr const char* kAcceptEncoding = "gzip;q=1.0, identity; q=0.5, *;q=0";
// The longest pump step without a stream time-out: libcurl's sockets wake it sooner.
constexpr int kIdleWaitMs = 1000;

// The stream waits on sockets, so its time-outs run on the real monotonic clock.
uint64_t monoMs() {
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

bool isTrimmed(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

int sockopt_cb(void* user, curl_socket_t socket, curlsocktype) {
    int size = *static_cast<int32_t*>(user);
    return setsockopt(socket, SOL_SOCKET, SO_RCVBUF, &size, sizeof size) == 0 ? CURL_SOCKOPT_OK : CURL_SOCKOPT_ERROR;
}

// The certificate-status checks hand their records here; nothing in this system keeps them.
int ssl_verify_log_cb(certstatus::CertStatusTags, certstatus::CertStatusLogging, const char*, ...) { return 0; }

// OpenSSL calls this while it checks a chain, with its own verdict in preverified. The record is
// built afresh each time, so a change of the caches or of the enforcement setting counts from the
// next call on. With no system data registered, enforce keeps the record's default.
int ssl_verify_cb(int preverified, X509_STORE_CTX* context) {
    certstatus::CertStatusVerify_ record;
    zud::ZUDVelorn& velorn = zud::ZUDVelorn::instance();
    record.validCertCache = velorn.validCertCache();
    record.certErrorCache = velorn.certErrorCache();
    record.logCallback = ssl_verify_log_cb;
    if (std::shared_ptr<config::SystemData> systemData = config::SystemDataRegistry::instance().get())
        record.enforce = systemData->certStatusEnforced();
    return certstatus::CertStatusVerify(preverified, context, &record);
}

// The verify mode libcurl chose is read back and passed on unchanged, so only the callback is
// replaced; a fixed mode here would override CURLOPT_SSL_VERIFYPEER.
CURLcode ssl_ctx_cb(CURL*, void* sslContext, void*) {
    auto* context = static_cast<SSL_CTX*>(sslContext);
    SSL_CTX_set_verify(context, SSL_CTX_get_verify_mode(context), ssl_verify_cb);
    return CURLE_OK;
}

void save_valid_cert_cache_cb(certstatus::CertCacheBytes& bytes) {
    if (auto systemData = config::SystemDataRegistry::instance().get()) systemData->setCrlOcspValidCertCache(bytes);
}
certstatus::CertCacheBytes load_valid_cert_cache_cb() {
    auto systemData = config::SystemDataRegistry::instance().get();
    return systemData ? systemData->crlOcspValidCertCache() : certstatus::CertCacheBytes();
}
void save_cert_error_cache_cb(certstatus::CertCacheBytes& bytes) {
    if (auto systemData = config::SystemDataRegistry::instance().get()) systemData->setCrlOcspCertErrorCache(bytes);
}
certstatus::CertCacheBytes load_cert_error_cache_cb() {
    auto systemData = config::SystemDataRegistry::instance().get();
    return systemData ? systemData->crlOcspCertErrorCache() : certstatus::CertCacheBytes();
}

// For a failed connect libcurl's result says no more than that; the errno it kept tells why. Zero,
// where no errno was kept, counts as a network error.
DZErrors connectError(CURL* easy) {
    long osError = 0;
    if (curl_easy_getinfo(easy, CURLINFO_OS_ERRNO, &osError) != CURLE_OK) return DZErr_Internal;
    switch (osError) {
    case 0:
    case ENETUNREACH: return DZErr_NetworkError;
    case EINTR: return DZErr_Interrupted;
    case EINPROGRESS:
    case ECONNREFUSED: return DZErr_ConnRefused;
    case ECONNRESET: return DZErr_ConnReset;
    case ETIMEDOUT: return DZErr_TimedOut;
    default: return DZErr_Internal;
    }
}

DZErrors transferError(CURL* easy, CURLcode result) {
    switch (result) {
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
    case CURLE_BAD_FUNCTION_ARGUMENT: return DZErr_BadParameter;
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST: return DZErr_NotFound;
    case CURLE_COULDNT_CONNECT: return connectError(easy);
    case CURLE_PARTIAL_FILE: return DZErr_ConnReset;
    // A lookup time of 0 means name resolution had not finished when the time ran out. Starting
    // from -1 keeps a value libcurl did not write from passing for 0.
    case CURLE_OPERATION_TIMEDOUT: {
        double lookup = -1;
        if (curl_easy_getinfo(easy, CURLINFO_NAMELOOKUP_TIME, &lookup) == CURLE_OK && lookup == 0)
            return DZErr_DNSTimedOut;
        return DZErr_TimedOut;
    }
    case CURLE_SSL_CONNECT_ERROR: return DZErr_SSLFailure;
    case CURLE_PEER_FAILED_VERIFICATION: return DZErr_SSLUntrusted;
    case CURLE_OUT_OF_MEMORY:
    case CURLE_HTTP_POST_ERROR:
    case CURLE_FUNCTION_NOT_FOUND:
    case CURLE_INTERFACE_FAILED:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_CACERT_BADFILE: return DZErr_Internal;
    default: return DZErr_Bad;
    }
}

// `location` read against `base` as libcurl follows it, with its scheme and host; false when
// it makes no URL.
bool resolveUrl(const std::string& base, const std::string& location, std::string& url, std::string& scheme,
                std::string& host) {
    // A second URL set on the same handle is resolved against the first: base path /a/b with
    // location c gives /a/c. The chain stops at the first failure, so url, scheme and host are
    // written only when all parts were read; headerEnded relies on an untouched url.
    CURLU* parsed = curl_url();
    if (!parsed) return false;
    char* text = nullptr;
    char* schemeText = nullptr;
    char* hostText = nullptr;
    const bool resolved =
        (base.empty() || curl_url_set(parsed, CURLUPART_URL, base.c_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK) &&
        curl_url_set(parsed, CURLUPART_URL, location.c_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK &&
        curl_url_get(parsed, CURLUPART_URL, &text, 0) == CURLUE_OK &&
        curl_url_get(parsed, CURLUPART_SCHEME, &schemeText, 0) == CURLUE_OK &&
        curl_url_get(parsed, CURLUPART_HOST, &hostText, 0) == CURLUE_OK;
    if (resolved) {
        url = text;
        scheme = schemeText;
        host = hostText;
    }
    curl_free(text);
    curl_free(schemeText);
    curl_free(hostText);
    curl_url_cleanup(parsed);
    return resolved;
}

}  // namespace

bool HeaderNameLess::operator()(const std::string& a, const std::string& b) const {
    return strcasecmp(a.c_str(), b.c_str()) < 0;
}

// Splits at the first colon only, so a value may contain more of them. "Content-Length: 42" with
// its line end gives the value "42"; a line without a colon gives false and leaves name and value
// alone.
bool parseHeaderLine(const char* line, size_t length, std::string& name, std::string& value) {
    const char* colon = static_cast<const char*>(memchr(line, ':', length));
    if (!colon) return false;
    name.assign(line, colon);
    const char* begin = colon + 1;
    const char* end = line + length;
    while (begin < end && isTrimmed(*begin)) ++begin;
    while (end > begin && isTrimmed(end[-1])) --end;
    value.assign(begin, end);
    return true;
}

// "bytes 0-99/1234" gives 1234, the size of the whole resource and not of the part sent; without a
// slash there is no total and the result is -1.
int64_t contentRangeSize(const std::string& value) {
    size_t slash = value.find('/');
    if (slash == std::string::npos) return -1;
    std::string total = value.substr(slash + 1);
    total.erase(0, total.find_first_not_of(" \t"));
    // "*" (unknown) and anything else that is no number name no size.
    if (total.empty() || total[0] < '0' || total[0] > '9') return -1;
    return DURAdiroz::lexicalCast<int64_t, 10>(total);
}

// ---- HttpStreamBuf

HttpStreamBuf::HttpStreamBuf() : mBuffer(kReceiveBufferSize) {
    setg(mBuffer.data(), mBuffer.data(), mBuffer.data());
    makePipe();
    mEasy = curl_easy_init();
    mMulti = curl_multi_init();
    reset();
}

HttpStreamBuf::~HttpStreamBuf() {
    // The easy handle leaves the multi handle before either is cleaned up, and the header list is
    // freed only after the easy handle that points to it.
    if (mAttached) curl_multi_remove_handle(mMulti, mEasy);
    // Cleaning the easy handle detaches it from the share before mData may release it.
    if (mEasy) curl_easy_cleanup(mEasy);
    if (mMulti) curl_multi_cleanup(mMulti);
    curl_slist_free_all(mHeaderList);
    closePipe();
}

// Non-blocking, so that abort cannot hang on a full pipe; close-on-exec, so that a program started
// by this process does not inherit the ends.
bool HttpStreamBuf::makePipe() { return pipe2(mPipe, O_CLOEXEC | O_NONBLOCK) == 0; }

void HttpStreamBuf::closePipe() {
    for (int& end : mPipe) {
        if (end >= 0) ::close(end);
        end = -1;
    }
}

bool HttpStreamBuf::fail(DZErrors error) {
    mLastError = error;
    return false;
}

bool HttpStreamBuf::timedOut(uint64_t startMs) const {
    uint64_t limit = mTimeout;
    return limit != 0 && monoMs() - startMs >= limit;
}

// Ends whatever transfer there was and configures the easy handle anew. The constructor, close
// and, through setCommon, each request come here, so a request needs no close before it. On
// failure the reason is in mLastError.
bool HttpStreamBuf::reset() {
    mLastError = DZErr_OK;
    // Whether the previous transfer delivered all it had to, judged from what already arrived:
    // an unfinished one must not hand its connection on.
    int64_t knownSize = -1;
    if (!mIdle) {
        auto range = mResponseHeaders.find("Content-Range");
        if (range != mResponseHeaders.end() && !range->second.empty() && range->second.front().find('/') != std::string::npos)
            knownSize = contentRangeSize(range->second.front());
        else if (mEasy) {
            curl_off_t length = -1;
            if (curl_easy_getinfo(mEasy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK) knownSize = length;
        }
    }
    // Worked out before the fields it reads are cleared below. For a request of bytes 0 to 99,
    // mPosition 100 means complete; at 40 of a total of 1000 it is incomplete, and this setup then
    // asks for a fresh connection.
    bool complete = mIdle || (mRangeEnd != -1 && mRangeEnd < mPosition) || (knownSize != -1 && mPosition >= knownSize);

    {
        // abort may be writing to the pipe from another thread, so it is closed and remade under
        // the mutex; otherwise the byte could go to a descriptor number already in use elsewhere.
        // The new pipe also drops the byte of an earlier abort.
        ScopedLock guard(mPipeMutex);
        closePipe();
        makePipe();
    }
    if (mAttached) curl_multi_remove_handle(mMulti, mEasy);
    mAttached = false;
    mAborted = false;
    mUrl.clear();
    mHeaderLines.clear();
    mRangeEnd = -1;
    mDirect = nullptr;
    mDirectWanted = mDirectCopied = 0;
    mResponseHeaders.clear();
    mBodyStarted = mEnded = mPaused = false;
    mPosition = 0;
    setg(mBuffer.data(), mBuffer.data(), mBuffer.data());
    mIdle = true;
    mRefusedRedirect.clear();
    mHttpsRedirectsOnly = false;
    mHopStatus = 0;
    mHopLocation.clear();
    if (!mEasy || !mMulti || mPipe[0] < 0) return fail(DZErr_Internal);

    // Detach from the previous share while its Data is still held.
    curl_easy_setopt(mEasy, CURLOPT_SHARE, nullptr);
    // This drops the options, callbacks included, but keeps live connections, so the settings
    // below must be made again for each request. It also makes the handle let go of the header
    // list, which may be freed only then.
    curl_easy_reset(mEasy);
    curl_slist_free_all(mHeaderList);
    mHeaderList = nullptr;
    mRange.clear();

    // Turns the cookie engine on: a cookie line that adds nothing starts a jar of the handle's
    // own, which attaching to the share below replaces by the shared one. (A cookie file name of
    // "" would do the same, but libcurl 7.88 leaks that name when the handle is shared.)
    if (curl_easy_setopt(mEasy, CURLOPT_COOKIELIST, "Set-Cookie:") != CURLE_OK) return fail(DZErr_Internal);
    // mData is held while the handle is attached to the share, because the share's lock callbacks
    // use it. Before HttpLib::init and after its cleanup there is none, and requests fail with
    // DZErr_Uninitialized.
    mData = HttpLib::data();
    if (!mData || !mData->share || curl_easy_setopt(mEasy, CURLOPT_SHARE, mData->share) != CURLE_OK) {
        mData.reset();
        return fail(DZErr_Uninitialized);
    }
    // NOSIGNAL keeps libcurl from using signals, which matters in a program with several threads.
    // progress_cb is called only while NOPROGRESS is 0. The callbacks get this as user data, so
    // the object must stay at its address.
    if (curl_easy_setopt(mEasy, CURLOPT_NOSIGNAL, 1L) != CURLE_OK ||
        curl_easy_setopt(mEasy, CURLOPT_HEADERFUNCTION, header_cb) != CURLE_OK ||
        curl_easy_setopt(mEasy, CURLOPT_HEADERDATA, this) != CURLE_OK ||
        curl_easy_setopt(mEasy, CURLOPT_WRITEFUNCTION, write_cb) != CURLE_OK ||
        curl_easy_setopt(mEasy, CURLOPT_WRITEDATA, this) != CURLE_OK ||
        curl_easy_setopt(mEasy, CURLOPT_XFERINFOFUNCTION, progress_cb) != CURLE_OK ||
        curl_easy_setopt(mEasy, CURLOPT_XFERINFODATA, this) != CURLE_OK ||
        curl_easy_setopt(mEasy, CURLOPT_NOPROGRESS, 0L) != CURLE_OK ||
        curl_easy_setopt(mEasy, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1)) != CURLE_OK ||
        curl_easy_setopt(mEasy, CURLOPT_FOLLOWLOCATION, 1L) != CURLE_OK ||
        curl_easy_setopt(mEasy, CURLOPT_MAXREDIRS, 10L) != CURLE_OK ||
        curl_easy_setopt(mEasy, CURLOPT_SSL_VERIFYHOST, 2L) != CURLE_OK ||
        curl_easy_setopt(mEasy, CURLOPT_SSL_VERIFYPEER, 1L) != CURLE_OK ||
        curl_easy_setopt(mEasy, CURLOPT_SSL_CTX_FUNCTION, ssl_ctx_cb) != CURLE_OK ||
        curl_easy_setopt(mEasy, CURLOPT_DNS_CACHE_TIMEOUT, 7200L) != CURLE_OK)
        return fail(DZErr_Internal);
    if (mTcpRecvBuffer > 0 && (curl_easy_setopt(mEasy, CURLOPT_SOCKOPTDATA, &mTcpRecvBuffer) != CURLE_OK ||
                               curl_easy_setopt(mEasy, CURLOPT_SOCKOPTFUNCTION, sockopt_cb) != CURLE_OK))
        return fail(DZErr_Internal);
    // libcurl then announces gzip and inflates such a body itself.
    if (mCompression && curl_easy_setopt(mEasy, CURLOPT_ACCEPT_ENCODING, kAcceptEncoding) != CURLE_OK)
        return fail(DZErr_Internal);
    // libcurl applies this limit to the transfer as a whole, whereas the clock in xsgetn starts
    // again whenever bytes arrive. A changed mTimeout reaches libcurl with the next reset, but
    // timedOut reads it on each call.
    if (uint64_t timeout = mTimeout; timeout != 0 &&
        curl_easy_setopt(mEasy, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout)) != CURLE_OK)
        return fail(DZErr_BadParameter);
    if (!complete && curl_easy_setopt(mEasy, CURLOPT_FRESH_CONNECT, 1L) != CURLE_OK) return fail(DZErr_Internal);
    if (!mData->caFile.empty() && curl_easy_setopt(mEasy, CURLOPT_CAINFO, mData->caFile.c_str()) != CURLE_OK)
        return fail(DZErr_Uninitialized);
    if (curl_multi_setopt(mMulti, CURLMOPT_PIPELINING, 0L) != CURLM_OK) return fail(DZErr_Internal);
    return true;
}

// Shared start of get, post and head. reset clears mUrl and mHeaderLines, so url and headers must
// not refer to these members; seek passes copies for that reason. Options of a single request have
// to be set after this call, as reset would wipe them.
bool HttpStreamBuf::setCommon(const std::string& url, const std::vector<std::string>& headers, bool noExpect) {
    if (!reset()) return false;
    mIdle = false;
    mUrl = url;
    mHeaderLines = headers;
    if (curl_easy_setopt(mEasy, CURLOPT_URL, url.c_str()) != CURLE_OK) return fail(DZErr_BadParameter);
    // libcurl re-sends custom lines to every redirect target, so signed lines never leave https
    // and go to no host the request does not trust (headerEnded stops the others).
    bool secure = url.size() >= 8 && strncasecmp(url.c_str(), "https://", 8) == 0;
    mHttpsRedirectsOnly = secure && !headers.empty();
    const char* protocols = mHttpsRedirectsOnly ? "https" : "http,https";
    if (curl_easy_setopt(mEasy, CURLOPT_REDIR_PROTOCOLS_STR, protocols) != CURLE_OK) return fail(DZErr_Internal);
    for (const std::string& line : headers) {
        curl_slist* list = curl_slist_append(mHeaderList, line.c_str());
        if (!list) return fail(DZErr_BadParameter);
        mHeaderList = list;
    }
    // An Expect line without a value removes the header, so libcurl does not hold a body back to
    // wait for a 100 answer. It stays out of mHeaderLines and so does not make headerEnded check
    // redirects.
    if (noExpect) {
        curl_slist* list = curl_slist_append(mHeaderList, "Expect:");
        if (!list) return fail(DZErr_BadParameter);
        mHeaderList = list;
    }
    if (mHeaderList && curl_easy_setopt(mEasy, CURLOPT_HTTPHEADER, mHeaderList) != CURLE_OK)
        return fail(DZErr_BadParameter);
    return true;
}

// A negative start asks for the whole resource, a negative end for everything from start on: 100
// and 199 give "100-199", 100 and -1 give "100-". With noRangeHeader the header is left out, but
// positions still count from start.
bool HttpStreamBuf::get(const std::string& url, const std::vector<std::string>& headers, int64_t start, int64_t end,
                        bool noRangeHeader) {
    if (!setCommon(url, headers, false)) return false;
    mRangeEnd = end;
    if (start >= 0) {
        mRange = DURAdiroz::lexicalCast<std::string, 10>(start) + "-";
        if (end >= 0) mRange += DURAdiroz::lexicalCast<std::string, 10>(end);
        if (!noRangeHeader && curl_easy_setopt(mEasy, CURLOPT_RANGE, mRange.c_str()) != CURLE_OK)
            return fail(DZErr_BadParameter);
        // Positions are those of the resource, not of the answer. This must come before connect,
        // during which write_cb already adds to mPosition.
        mPosition = start;
        setg(mBuffer.data(), mBuffer.data(), mBuffer.data());
    }
    return connect();
}

bool HttpStreamBuf::post(const std::string& url, const std::vector<std::string>& headers,
                         const std::vector<uint8_t>& body) {
    if (!setCommon(url, headers, true)) return false;
    if (curl_easy_setopt(mEasy, CURLOPT_POST, 1L) != CURLE_OK) return fail(DZErr_Internal);
    // libcurl does not copy the body: it stays in the stream's copy of the request.
    if (curl_easy_setopt(mEasy, CURLOPT_POSTFIELDS, body.data()) != CURLE_OK ||
        curl_easy_setopt(mEasy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size())) != CURLE_OK)
        return fail(DZErr_BadParameter);
    // By default libcurl turns a POST into a GET on a 301 or 302; these bits keep it a POST. A 303
    // still leads to a GET.
    if (curl_easy_setopt(mEasy, CURLOPT_POSTREDIR, static_cast<long>(CURL_REDIR_POST_301 | CURL_REDIR_POST_302)) !=
        CURLE_OK)
        return fail(DZErr_Internal);
    return connect();
}

bool HttpStreamBuf::head(const std::string& url, const std::vector<std::string>& headers) {
    if (!setCommon(url, headers, false)) return false;
    if (curl_easy_setopt(mEasy, CURLOPT_NOBODY, 1L) != CURLE_OK) return fail(DZErr_Internal);
    return connect();
}

// Pumps the transfer until the first body bytes arrive, so the headers can be read when get, post
// or head returns. An answer without a body leaves the loop through execute, which returns false
// at the end. An HTTP error status is no failure here: a 404 returns true, and the caller has to
// ask getResponseCode.
bool HttpStreamBuf::connect() {
    mIdle = false;
    if (curl_multi_add_handle(mMulti, mEasy) != CURLM_OK) return fail(DZErr_Internal);
    mAttached = true;
    uint64_t start = monoMs();
    while (!mBodyStarted) {
        if (timedOut(start)) return fail(DZErr_TimedOut);
        if (!execute()) break;
        if (mAborted) break;
    }
    return mLastError == DZErr_OK;
}

// One step of the transfer: resume, wait, let libcurl work. True means it still runs, false that
// it ended, failed or was aborted. Bytes may have arrived in either case, so callers look at
// mDirectCopied or the buffer before they give up.
bool HttpStreamBuf::execute() {
    if (mEnded || !mAttached) return false;
    int32_t copiedBefore = mDirectCopied;
    // Resuming a paused transfer may deliver what libcurl held back, right here.
    // (libcurl refuses to resume a transfer that has no connection yet, so only a paused one.)
    if (mPaused) {
        // Cleared before the call, because write_cb may run inside it and pause again.
        mPaused = false;
        if (curl_easy_pause(mEasy, CURLPAUSE_CONT) != CURLE_OK) return fail(DZErr_Internal);
    }
    bool delivered = mDirectCopied != copiedBefore || unread() > 0;

    long curlTimeout = -1;
    curl_multi_timeout(mMulti, &curlTimeout);
    uint64_t timeout = mTimeout;
    int wait = kIdleWaitMs;
    bool ownWait = false;
    // With mTimeout 5000 and no libcurl timer the wait is 5000 and counts as the stream's own;
    // with a libcurl timer of 200 it is 200; with mTimeout 0 and a timer of 3000 it is cut to
    // 1000.
    if (timeout != 0 && (curlTimeout < 0 || static_cast<uint64_t>(curlTimeout) > timeout)) {
        wait = static_cast<int>(std::min<uint64_t>(timeout, INT32_MAX));
        ownWait = true;
    } else if (curlTimeout >= 0) {
        wait = static_cast<int>(std::min<long>(curlTimeout, kIdleWaitMs));
    }
    if (delivered) {
        wait = 0;
        ownWait = false;
    }

    // curl_multi_poll has no descriptor limit, unlike select over fd_sets; the pipe makes abort
    // wake the wait at once, and every later one too, until reset makes a new pipe.
    curl_waitfd wake{mPipe[0], CURL_WAIT_POLLIN, 0};
    int events = 0;
    CURLMcode polled = curl_multi_poll(mMulti, &wake, 1, wait, &events);
    if (mAborted) return false;
    if (polled != CURLM_OK) return fail(DZErr_Internal);

    int running = 0;
    CURLMcode performed;
    do {
        performed = curl_multi_perform(mMulti, &running);
    } while (performed == CURLM_CALL_MULTI_PERFORM);
    if (performed != CURLM_OK) {
        checkConnection();
        return false;
    }
    // Only an own wait can end in a time-out, and only if no event came and the step brought no
    // bytes. When a timer of libcurl runs out, it just has work to do.
    if (ownWait && events == 0 && running && mDirectCopied == copiedBefore && unread() == 0)
        return fail(DZErr_TimedOut);
    if (running) return true;
    mEnded = true;
    checkConnection();
    return false;
}

void HttpStreamBuf::checkConnection() {
    CURLMsg last{};
    bool found = false;
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(mMulti, &left)) {
        if (message->msg != CURLMSG_DONE) continue;
        last = *message;
        found = true;
    }
    if (!found || last.data.result == CURLE_OK) return;
    // Stopped at a redirect the lines may not follow: the caller sees the 3xx answer.
    if (!mRefusedRedirect.empty()) return;
    CURLcode result = last.data.result;
    if (result == CURLE_UNSUPPORTED_PROTOCOL && mHttpsRedirectsOnly) {
        // A redirect the request may not follow (signed lines towards http) ends the exchange:
        // the caller sees the 3xx answer and where it pointed. Without signed lines a redirect
        // to a scheme no request follows is a failed transfer.
        long status = 0;
        curl_easy_getinfo(mEasy, CURLINFO_RESPONSE_CODE, &status);
        char* target = nullptr;
        curl_easy_getinfo(mEasy, CURLINFO_REDIRECT_URL, &target);
        if (status >= 300 && status < 400) {
            // libcurl's target is a full URL; the Location header is the fallback, as sent and
            // maybe relative. The header map gathers the values of all hops, so back() is the
            // latest.
            if (target) {
                mRefusedRedirect = target;
            } else if (auto location = mResponseHeaders.find("Location");
                       location != mResponseHeaders.end() && !location->second.empty()) {
                mRefusedRedirect = location->second.back();
            }
            return;
        }
    }
    mLastError = transferError(mEasy, result);
}

// The scheme rule comes first, so even the request's own host is refused over http when the lines
// are bound to https. The own host is that of mUrl, not of the hop reached; another host needs the
// consent of mTrustedRedirectHost and is refused when that is not set.
bool HttpStreamBuf::mayFollow(const std::string& scheme, const std::string& host) const {
    if (mHttpsRedirectsOnly && strcasecmp(scheme.c_str(), "https") != 0) return false;
    std::string ownUrl, ownScheme, ownHost;
    if (resolveUrl(std::string(), mUrl, ownUrl, ownScheme, ownHost) && strcasecmp(host.c_str(), ownHost.c_str()) == 0)
        return true;
    return mTrustedRedirectHost && mTrustedRedirectHost(host);
}

// Decides at the blank line after a header whether libcurl may go on. Only a request with custom
// lines can be stopped, and only at a 3xx with a Location; 304 is no redirect. A 302 to a foreign
// host without consent fills mRefusedRedirect and returns false, so the transfer stops before a
// request carries the lines there.
bool HttpStreamBuf::headerEnded() {
    if (mHeaderLines.empty() || mHopStatus < 300 || mHopStatus >= 400 || mHopStatus == 304 || mHopLocation.empty())
        return true;
    char* current = nullptr;
    // After earlier redirects a relative Location has to be read against the current hop, which is
    // what the effective URL names.
    if (curl_easy_getinfo(mEasy, CURLINFO_EFFECTIVE_URL, &current) != CURLE_OK) current = nullptr;
    std::string target, scheme, host;
    if (resolveUrl(current ? current : mUrl, mHopLocation, target, scheme, host) && mayFollow(scheme, host))
        return true;
    // target is empty when the location makes no URL; the raw text is kept then, since
    // checkConnection takes a non-empty mRefusedRedirect as the sign of a refusal.
    mRefusedRedirect = target.empty() ? mHopLocation : target;
    return false;
}

size_t HttpStreamBuf::header_cb(char* data, size_t size, size_t count, void* user) {
    auto* self = static_cast<HttpStreamBuf*>(user);
    if (self->mAborted) return 0;
    size_t length = size * count;
    // Lines that come after the body began, such as the trailers of a chunked answer, are accepted
    // but not stored.
    if (self->mBodyStarted) return length;
    std::string name, value;
    if (length >= 5 && strncmp(data, "HTTP/", 5) == 0) {
        // A status line begins the header of one more answer.
        const char* space = static_cast<const char*>(memchr(data, ' ', length));
        // "HTTP/1.1 302 Found" gives 302, from at most three digits after the first space. With no
        // space, digit starts at the end and the status is 0.
        const char* digit = space ? space + 1 : data + length;
        const char* end = digit + std::min<size_t>(static_cast<size_t>(data + length - digit), 3);
        long status = 0;
        for (; digit < end && *digit >= '0' && *digit <= '9'; ++digit) status = status * 10 + (*digit - '0');
        self->mHopStatus = status;
        self->mHopLocation.clear();
    } else if (parseHeaderLine(data, length, name, value)) {
        // value is read here before the next line moves it away. mHopLocation keeps the first
        // Location of this answer, while the map adds up the lines of every hop.
        if (strcasecmp(name.c_str(), "Location") == 0 && self->mHopLocation.empty()) self->mHopLocation = value;
        self->mResponseHeaders[name].push_back(std::move(value));
    } else if (length > 0 && (data[0] == '\r' || data[0] == '\n') && !self->headerEnded()) {
        // Any result but length makes libcurl fail the transfer. headerEnded has set
        // mRefusedRedirect by now, so checkConnection does not report that failure.
        return 0;
    }
    return length;
}

size_t HttpStreamBuf::write_cb(char* data, size_t size, size_t count, void* user) {
    auto* self = static_cast<HttpStreamBuf*>(user);
    self->mBodyStarted = true;
    size_t length = size * count;
    if (length == 0) {
        self->mEnded = true;
        return 0;
    }
    // Unread bytes must not be overwritten, and the buffer holds one chunk at a time. On a pause
    // libcurl keeps the chunk and delivers it again once execute resumes, so nothing is counted
    // now.
    if (self->unread() > 0) {
        self->mPaused = true;
        return CURL_WRITEFUNC_PAUSE;
    }
    size_t direct = 0;
    if (self->mDirect && self->mDirectWanted > 0) {
        // With 100 bytes wanted, chunks of 60 and 60 in one step give 60 direct, then 40 direct
        // and 20 into the buffer; a third chunk is paused.
        direct = std::min(length, static_cast<size_t>(self->mDirectWanted));
        memcpy(self->mDirect, data, direct);
        self->mDirect += direct;
        self->mDirectWanted -= static_cast<int32_t>(direct);
        self->mDirectCopied += static_cast<int32_t>(direct);
    }
    size_t rest = length - direct;
    // resize may move the storage, so begin is fetched afterwards and setg replaces the old
    // pointers even when rest is 0.
    if (rest > self->mBuffer.size()) self->mBuffer.resize(rest);
    char* begin = self->mBuffer.data();
    memcpy(begin, data + direct, rest);
    self->setg(begin, begin, begin + rest);
    self->mPosition += static_cast<int64_t>(length);
    return length;
}

// A non-zero result makes libcurl give the transfer up, so an abort also takes effect while
// curl_multi_perform is at work and not only during the wait.
int HttpStreamBuf::progress_cb(void* user, int64_t, int64_t, int64_t, int64_t) {
    return static_cast<HttpStreamBuf*>(user)->mAborted ? 1 : 0;
}

// Takes what the buffer holds, then lets write_cb copy straight into the caller's memory. The loop
// is entered only with the buffer drained, so the first chunk is not paused. A short result means
// end, abort, failure or time-out.
std::streamsize HttpStreamBuf::xsgetn(char* destination, std::streamsize count) {
    std::streamsize total = std::min<std::streamsize>(static_cast<std::streamsize>(unread()), count);
    memcpy(destination, gptr(), static_cast<size_t>(total));
    gbump(static_cast<int>(total));
    uint64_t start = monoMs();
    while (!mAborted && !mEnded && total < count) {
        std::streamsize wanted = std::min<std::streamsize>(count - total, INT32_MAX);
        mDirect = destination + total;
        mDirectWanted = static_cast<int32_t>(wanted);
        mDirectCopied = 0;
        bool running = execute();
        total += mDirectCopied;
        if (mDirectCopied == 0) {
            if (timedOut(start)) {
                mLastError = DZErr_TimedOut;
                break;
            }
        } else {
            // The time-out measures silence, not the length of the read: each arrival starts it
            // again.
            start = monoMs();
        }
        if (!running) break;
    }
    // destination belongs to the caller and may be gone after the return, so a later write_cb must
    // not find it here.
    mDirect = nullptr;
    mDirectWanted = mDirectCopied = 0;
    return total;
}

// Makes the next byte visible without consuming it. The direct target is cleared first, so that
// the next chunk lands in the buffer, where the stream looks for it.
HttpStreamBuf::int_type HttpStreamBuf::underflow() {
    mDirect = nullptr;
    mDirectWanted = mDirectCopied = 0;
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    if (mAborted) return traits_type::eof();
    uint64_t start = monoMs();
    while (!mEnded && gptr() == egptr()) {
        if (!execute()) break;
        if (gptr() == egptr()) {
            if (timedOut(start)) {
                mLastError = DZErr_TimedOut;
                return traits_type::eof();
            }
            if (mAborted) return traits_type::eof();
        }
    }
    // The step that ended the transfer may still have filled the buffer, hence this second look.
    return gptr() < egptr() ? traits_type::to_int_type(*gptr()) : traits_type::eof();
}

// Tries three ways in turn: move inside the buffer, read and drop a short gap, or send a new range
// request. Write-only mode, a negative target and an end seek with unknown size give -1 and leave
// the position alone. A failed new request also gives -1, but the old transfer is gone by then.
int64_t HttpStreamBuf::seek(int64_t offset, std::ios_base::seekdir direction, std::ios_base::openmode mode) {
    if (!(mode & std::ios_base::in)) return -1;
    int64_t current = gpos();
    int64_t target = offset;
    if (direction == std::ios_base::cur) {
        target = current + offset;
    } else if (direction == std::ios_base::end) {
        int64_t total = size();
        if (total == -1) return -1;
        target = total + offset;
    }
    if (target < 0) return -1;
    // With mPosition 1000 and 200 bytes unread, current is 800: a target of 900 skips 100 buffered
    // bytes, and 1000 uses the buffer up.
    if (target >= current && target <= mPosition) {
        gbump(static_cast<int>(target - current));
        return target;
    }
    setg(mBuffer.data(), mBuffer.data(), mBuffer.data());
    // A gap of up to 16384 bytes, say from 1000 to 5000, is read into discard on the same
    // transfer. The unread bytes were dropped above, so the next to arrive is the one at
    // mPosition.
    if (target > mPosition && target - mPosition <= static_cast<int64_t>(kReceiveBufferSize)) {
        char discard[kReceiveBufferSize];
        int64_t skip = target - mPosition;
        while (skip > 0) {
            std::streamsize n = xsgetn(discard, static_cast<std::streamsize>(skip));
            if (n <= 0) break;
            skip -= n;
        }
        if (skip == 0) return target;
    }
    std::string url = mUrl;
    std::vector<std::string> headers = mHeaderLines;
    return get(url, headers, target, -1, false) ? target : -1;
}

HttpStreamBuf::pos_type HttpStreamBuf::seekoff(off_type offset, std::ios_base::seekdir direction,
                                               std::ios_base::openmode mode) {
    return pos_type(off_type(seek(offset, direction, mode)));
}

HttpStreamBuf::pos_type HttpStreamBuf::seekpos(pos_type position, std::ios_base::openmode mode) {
    return pos_type(off_type(seek(off_type(position), std::ios_base::beg, mode)));
}

// For "bytes 100-199/1000" the result is 1000, where Content-Length would say 100. A total of "*"
// gives -1 at once; only without a Content-Range total is libcurl's length used, itself -1 when
// unknown.
int64_t HttpStreamBuf::size() {
    std::vector<std::string> range = getHeader("Content-Range");
    if (!range.empty() && range.front().find('/') != std::string::npos) return contentRangeSize(range.front());
    curl_off_t length = -1;
    if (curlinfo(CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) != CURLE_OK) return -1;
    return length;
}

int64_t HttpStreamBuf::gpos() { return mPosition - static_cast<int64_t>(unread()); }

// Lets headers and transfer data be asked for early: pumps until the body begins, and does nothing
// when it already has, the transfer ended or the stream is idle. With no direct target, bytes
// arriving meanwhile stay in the buffer for the next read.
void HttpStreamBuf::waitForBody() {
    mDirect = nullptr;
    mDirectWanted = mDirectCopied = 0;
    if (mIdle) return;
    // This wait reports nothing itself: a failure is the transfer's, and stays as it was.
    DZErrors before = mLastError;
    uint64_t start = monoMs();
    while (!mBodyStarted && !mEnded && !mAborted && !timedOut(start)) {
        if (!execute()) break;
    }
    if (mLastError == DZErr_TimedOut) mLastError = before;
}

std::vector<std::string> HttpStreamBuf::getHeader(const std::string& name) {
    waitForBody();
    auto found = mResponseHeaders.find(name);
    return found == mResponseHeaders.end() ? std::vector<std::string>() : found->second;
}

// out must point to the type that info calls for (long, double, char* or curl_off_t), since void*
// hides a mismatch from the compiler. Strings obtained this way belong to the handle, so callers
// copy them.
int HttpStreamBuf::curlinfo(int info, void* out) {
    waitForBody();
    return curl_easy_getinfo(mEasy, static_cast<CURLINFO>(info), out);
}

std::string HttpStreamBuf::getLocalIpAddress() {
    char* address = nullptr;
    if (curlinfo(CURLINFO_LOCAL_IP, &address) != CURLE_OK || !address) return std::string();
    return address;
}

// The flag is set before the byte is written, so that execute, woken by the pipe, finds it. The
// write result is ignored: a full pipe is readable already and wakes the wait anyway.
void HttpStreamBuf::abort() {
    mAborted = true;
    ScopedLock guard(mPipeMutex);
    if (mPipe[1] >= 0) (void)!::write(mPipe[1], "a", 1);
}

void HttpStreamBuf::close() { reset(); }

void HttpStreamBuf::initCrlOcspCaches() {
    // Made without the configuration lock: a cache's mutex comes before the system data's locks,
    // and the caches load through the system data while they are built.
    zud::ZUDVelorn& velorn = zud::ZUDVelorn::instance();
    velorn.setValidCertCache(
        certstatus::CertCacheFactory::createValidCertCache(save_valid_cert_cache_cb, load_valid_cert_cache_cb));
    velorn.setCertErrorCache(
        certstatus::CertCacheFactory::createCertErrorCache(save_cert_error_cache_cb, load_cert_error_cache_cb));
}

void HttpStreamBuf::destroyCrlOcspCaches() {
    zud::ZUDVelorn& velorn = zud::ZUDVelorn::instance();
    velorn.setValidCertCache(nullptr);
    velorn.setCertErrorCache(nullptr);
}

// ---- HttpStream

HttpStream::HttpStream() : HttpStream(std::make_unique<HttpStreamBuf>()) {}

// The base class is initialised before mBuf, so it takes the raw pointer while buffer still owns
// the object; the move then passes ownership on. The classic locale keeps formatted reads
// independent of the global one.
HttpStream::HttpStream(std::unique_ptr<HttpStreamBuf> buffer) : IHttpStream(buffer.get()), mBuf(std::move(buffer)) {
    imbue(std::locale::classic());
}

HttpStream::~HttpStream() { mBuf->close(); }

// The request is copied into mRequest and used from there: post hands libcurl a pointer to the
// body, which must stay valid while the transfer runs. clear comes first, because bits left by an
// earlier request would make reads fail.
bool HttpStream::open(const Request& request, bool noRangeHeader) {
    clear();
    mRequest = request;
    mBuf->setTrustedRedirectHost(mRequest.trustedRedirectHost);
    bool opened = true;
    switch (mRequest.method) {
    case 0:
        opened = mBuf->get(mRequest.url, mRequest.headers, mRequest.rangeStart, mRequest.rangeEnd, noRangeHeader);
        break;
    case 1: opened = mBuf->post(mRequest.url, mRequest.headers, mRequest.body); break;
    case 2: opened = mBuf->head(mRequest.url, mRequest.headers); break;
    default: break;
    }
    if (!opened) {
        DZErrors error = mBuf->lastError();
        if (error == DZErr_Internal)
            setstate(std::ios_base::badbit);
        else if (error != DZErr_OK)
            setstate(std::ios_base::failbit);
    }
    return opened;
}

// abort sets eofbit, so reads after a close fail until open clears it; the reset in the buffer's
// close then takes back the buffer's own abort flag.
void HttpStream::close() {
    abort();
    mBuf->close();
}

void HttpStream::abort() {
    mBuf->abort();
    setstate(std::ios_base::eofbit);
}

// An eofbit left by reading to the end is not cleared here, so the caller has to call clear before
// reading on from the new position.
io::dzistream& HttpStream::seekgp(int64_t offset, std::ios_base::seekdir direction) {
    if (mBuf->seek(offset, direction, std::ios_base::in | std::ios_base::out) == -1) setstate(std::ios_base::failbit);
    return *this;
}

// A refused redirect comes first, since libcurl's effective URL is still that of the answer that
// sent it. When libcurl names none, the requested URL is returned.
std::string HttpStream::getEffectiveUrl() {
    if (!mBuf->refusedRedirect().empty()) return mBuf->refusedRedirect();
    char* url = nullptr;
    if (mBuf->curlinfo(CURLINFO_EFFECTIVE_URL, &url) == CURLE_OK && url && *url) return url;
    return mRequest.url;
}

std::string HttpStream::getEffectiveServerIpAddress() {
    char* address = nullptr;
    if (mBuf->curlinfo(CURLINFO_PRIMARY_IP, &address) != CURLE_OK || !address) return std::string();
    return address;
}

// -1 means the query failed, 0 that no status has arrived. After a refused redirect it is the 3xx
// of that redirect.
int32_t HttpStream::getResponseCode() {
    long status = 0;
    if (mBuf->curlinfo(CURLINFO_RESPONSE_CODE, &status) != CURLE_OK) return -1;
    return static_cast<int32_t>(status);
}

// info must name a time that libcurl reports as a double in seconds. Fractions of a millisecond
// are cut off, so 0.2509 gives 250; -1 means the query failed.
int64_t HttpStream::milliseconds(int info) {
    double seconds = 0;
    if (mBuf->curlinfo(info, &seconds) != CURLE_OK) return -1;
    return static_cast<int64_t>(seconds * 1000);
}

// Both times count from the start of the transfer, so the second includes the first.
int64_t HttpStream::getConnectTime() { return milliseconds(CURLINFO_CONNECT_TIME); }
int64_t HttpStream::getStartTransferTime() { return milliseconds(CURLINFO_STARTTRANSFER_TIME); }

}  // namespace duzuraz::http
