#include "vaz/vurozu-core/src/ZADO/Zado.h"

#include "vaz/app/zud/ZUDUrl.h"
#include "vaz/vurozu-core/src/Archiving/ArchiveFactory.h"
#include "vaz/vurozu-core/src/Configuration/SystemData.h"
#include "vaz/vurozu-core/src/Logging/Log.h"
#include "vaz/vurozu-core/src/Logging/TraceArea.h"
#include "vaz/vurozu-core/src/RODO/RodoContext.h"
#include "vaz/vurozu-core/src/Utilities/StringCompressor.h"
#include "vaz/vurozu-core/src/XML/BasicXmlFormatter.h"
#include "vaz/vurozu-core/src/ZADO/IZadoHandler.h"
#include "vaz/vurozu-core/src/ZADO/ZadoErrorActions.h"
#include "vaz/vurozu-core/src/ZADO/ZadoRequest.h"
#include "vaz/vurozu-core/src/ZADO/ZadoResponse.h"
#include "vaz/vurozu-core/src/ZADO/ZadoTracker.h"
#include "vaz/vurozu-device/velorn/DuzurazHost.h"
#include "vaz/vurozu-partners/src/HttpClient/HttpLib.h"
#include "vaz/vurozu-partners/src/HttpClient/IHttpStream.h"
#include "vaz/vurozu-partners/src/Kernel/Clock.h"
#include "vaz/vurozu-partners/src/Kernel/ReadWriteLock.h"

#include <sys/random.h>

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <random>
#include <string_view>

namespace duzuraz::zado {

using DURAdiroz::ScopedLock;
using DURAdiroz::ScopedReadWriteLock;

namespace {

constexpr uint32_t kMinTimeoutFloor = 5;
constexpr uint32_t kMinTimeoutCeiling = 120;
constexpr unsigned kBackOffCeiling = 300;
constexpr size_t kChunk = 16384;

std::shared_ptr<config::SystemData> systemData() { return config::SystemDataRegistry::instance().get(); }

bool isNetworkCode(DZErrors error) {
    switch (error) {
    case DZErr_NotFound:
    case DZErr_Interrupted:
    case DZErr_TimedOut:
    case DZErr_NetworkError:
    case DZErr_DNSTimedOut:
    case DZErr_ConnRefused:
    case DZErr_ConnReset:
    case DZErr_SSLFailure:
    case DZErr_SSLUntrusted:
    case DZErr_SSLExpired:
    case DZErr_SSLNoCipher: return true;
    default: return false;
    }
}

std::mutex& actionsMutex() {
    static std::mutex mutex;
    return mutex;
}

ZadoErrorActions& actions() {
    static ZadoErrorActions* installed = new ZadoErrorActions();  // reached until the process ends
    return *installed;
}

std::mutex& hostsMutex() {
    static std::mutex mutex;
    return mutex;
}

std::vector<std::string>& testHosts() {
    static std::vector<std::string> hosts;
    return hosts;
}

// The hosts the box trusts with this service's exchanges: the controller's, and the service's
// own, which alone may move the controller.
bool isServiceHost(const std::string& host, const std::string& controllerHost) {
    if (host == controllerHost) return true;
    const std::string service = zud::ZUDUrl(config::SystemData::kDefaultZadoUrl).host();
    if (host == service || (host.size() > service.size() &&
                            host.compare(host.size() - service.size(), service.size(), service) == 0 &&
                            host[host.size() - service.size() - 1] == '.'))
        return true;
    std::lock_guard guard(hostsMutex());
    return std::find(testHosts().begin(), testHosts().end(), host) != testHosts().end();
}

std::mutex& runStartMutex() {
    static std::mutex mutex;
    return mutex;
}

std::function<void()>& runStartHook() {
    static std::function<void()> hook;
    return hook;
}

std::string userAgent(const std::string& software, uint32_t certification) {
    static std::mutex mutex;
    static std::string line;
    std::lock_guard guard(mutex);
    if (line.empty()) {
        char text[512];
        std::snprintf(text, sizeof text, "UserAgent: Duzuraz/%s ZADO/%s (DEVTYPE=%s; CERTVER=%d)", "3.1sm",
                      ZadoRequest::defaultZadoVersion().c_str(), software.c_str(), static_cast<int>(certification));
        line = text;
    }
    return line;
}

// Back-off waits draw from a generator per thread, seeded by the kernel.
std::mt19937& randomGenerator() {
    thread_local std::mt19937 generator([] {
        uint32_t seed = 0;
        if (::getrandom(&seed, sizeof seed, 0) != static_cast<ssize_t>(sizeof seed)) seed = 0x5eed;
        return seed;
    }());
    return generator;
}

bool isSecretElement(std::string_view local) {
    static constexpr std::string_view kSecrets[] = {"payload",   "cticket",         "mticket",  "lticket",
                                                    "duzurazid", "secureduzurazid", "nastoken", "rc", "rs"};
    for (std::string_view secret : kSecrets)
        if (local == secret) return true;
    constexpr std::string_view kPassword = "password";
    return local.size() >= kPassword.size() && local.substr(local.size() - kPassword.size()) == kPassword;
}

// Credentials and keys never reach the log: their texts are replaced by their size. One pass
// over the text, since an answer that failed to parse may be of any size.
std::string redacted(const std::string& document) {
    std::string out;
    out.reserve(document.size());
    size_t at = 0;
    while (at < document.size()) {
        const size_t open = document.find('<', at);
        const size_t nameEnd = open == std::string::npos ? open : document.find_first_of(" \t\r\n/>", open + 1);
        const size_t close = open == std::string::npos ? open : document.find('>', open);
        if (nameEnd == std::string::npos || close == std::string::npos) break;
        const std::string_view name(document.data() + open + 1, nameEnd - open - 1);
        out.append(document, at, close + 1 - at);
        at = close + 1;
        if (document[close - 1] == '/' || name.substr(0, 5) != "zado:" || !isSecretElement(name.substr(5))) continue;
        const size_t textEnd = document.find('<', at);
        if (textEnd == std::string::npos) break;
        const std::string endTag = "</" + std::string(name) + ">";
        if (document.compare(textEnd, endTag.size(), endTag) != 0) continue;
        out += "[" + std::to_string(textEnd - at) + " bytes]";
        at = textEnd;
    }
    out.append(document, std::min(at, document.size()), std::string::npos);
    return out;
}

// Scheme, host and path: queries may carry identifiers.
std::string loggable(const std::string& url) {
    zud::ZUDUrl parts(url);
    return parts.protocol() + "://" + parts.host() + parts.path();
}

void traceLog(const std::string& text) {
    DURAdiroz::Log::Message(DURAdiroz::TRACE_ZADO, DURAdiroz::Log::Trace, text).send();
}

bool isCurrentAccount(const std::string& account) {
    if (account.empty()) return true;
    std::shared_ptr<config::SystemData> data = systemData();
    return data && data->currentDeviceAccount() == account;
}

}  // namespace

ZadoErrorActions ZadoErrorActions::get() {
    std::lock_guard guard(actionsMutex());
    return actions();
}

void ZadoErrorActions::set(ZadoErrorActions replacement) {
    std::lock_guard guard(actionsMutex());
    actions() = std::move(replacement);
}

void Zado::setServiceHostsForTesting(std::vector<std::string> hosts) {
    std::lock_guard guard(hostsMutex());
    testHosts() = std::move(hosts);
}

void Zado::setRunStartHookForTesting(std::function<void()> hook) {
    std::lock_guard guard(runStartMutex());
    runStartHook() = std::move(hook);
}

Zado::Zado(std::shared_ptr<IZadoHandler> handler, uint32_t retryCount)
    : mHandler(std::move(handler)), mRetryCount(retryCount), mStream(http::HttpLib::getStream(false)) {}

Zado::~Zado() = default;

void Zado::abortTransaction() {
    {
        ScopedLock guard(mStateMutex);
        mAbort = true;
        ++mAbortCount;
    }
    if (mStream) mStream->abort();
    ScopedLock guard(mWaitMutex);
    mWaitCondition.broadcast();
}

void Zado::clearAbort() {
    ScopedLock guard(mStateMutex);
    mAbort = false;
    mOwnerClearsAbort = true;
}

int Zado::abortCount() const {
    ScopedLock guard(mStateMutex);
    return mAbortCount;
}

bool Zado::takeAbort() {
    ScopedLock guard(mStateMutex);
    return std::exchange(mAbort, false);
}

bool Zado::wait(unsigned seconds) {
    const uint64_t deadline = DURAdiroz::Clock::monoMs() + uint64_t(seconds) * 1000;
    ScopedLock guard(mWaitMutex);
    for (;;) {
        {
            ScopedLock state(mStateMutex);
            if (mAbort) return false;
        }
        const uint64_t now = DURAdiroz::Clock::monoMs();
        if (now >= deadline) return true;
        (void)mWaitCondition.wait(&mWaitMutex, DURAdiroz::Time::fromMs(deadline - now));
    }
}

int Zado::executeRequest(ZadoRequest& request, ZadoResponse& response, int delay) {
    if (mDepth == 0) {
        std::function<void()> hook;
        {
            std::lock_guard guard(runStartMutex());
            hook = runStartHook();
        }
        if (hook) hook();
    }
    // A nested run (an error action posting on this object) counts on from the outer run.
    if (mDepth == 0) mRetryCount = 0;
    {
        // A nested run belongs to the run around it: an abort that came meanwhile ends both.
        ScopedLock guard(mStateMutex);
        if (mDepth == 0 && !mOwnerClearsAbort) mAbort = false;
    }
    mClockRejected = false;
    execute(request, response, delay);
    if (mClockRejected) return 0;
    return response.postProcess();
}

void Zado::execute(ZadoRequest& request, ZadoResponse& response, int delay) {
    std::shared_ptr<ZadoTracker> tracker = ZadoTracker::instance();
    tracker->addZado(this);
    const bool outermost = mDepth++ == 0;
    if (outermost && mHandler) mHandler->startTransaction(this);

    while (attempt(request, response, delay)) {
    }

    if (outermost && mHandler) {
        if (response.isSuccess()) {
            mHandler->stopTransaction(0, 0, std::string(), std::string());
        } else {
            std::shared_ptr<ZadoError> error = response.getError();
            mHandler->stopTransaction(error->actionId(), error->reasonCode(), error->userText().text(),
                                      error->userText().language());
        }
    }
    --mDepth;
    ZadoTracker::instance()->removeZado(this);
}

bool Zado::attempt(ZadoRequest& request, ZadoResponse& response, int delay) {
    std::shared_ptr<config::SystemData> data = systemData();
    if (!data) {
        response.setSendError(DZErr_Internal);
        return false;
    }
    {
        ScopedReadWriteLock shared(data->mAuthLock, false);
        request.updateHeader(response);
    }
    std::string answer;
    int32_t status = 0;
    const DZErrors result = sendData(answer, request, status);
    response.setSendError(result);

    if (result == DZErr_HTTPErrorCode && status == 500) {
        std::shared_ptr<DuzurazHost> host = DuzurazHost::sharedInstance();
        if (host && host->http500RetriesMethod()) {
            if (executeErrorAction(2, data->retryControl(), delay, request.accountKey()) && mHandler)
                mHandler->stopTransaction(2, 0, std::string(), std::string());
        }
        return false;
    }
    if (isNetworkCode(result)) {
        if (mHandler) mHandler->reportNetworkingError();
        return false;
    }
    if (answer.empty()) {
        if (result == DZErr_Aborted) DURAdiroz::Log::info(DURAdiroz::TRACE_ZADO, "Failed to parse response: %s", "");
        return false;
    }

    {
        // Reading and installing the answer touch the authentication data.
        ScopedReadWriteLock shared(data->mAuthLock, false);
        std::shared_ptr<archiving::InputArchive> archive = archiving::ArchiveFactory::getInputArchive(answer);
        if (!archive) return false;
        if (!(*archive >> response)) {
            traceLog("Failed to parse response: " + redacted(answer));
            return false;
        }
        if (!processResponseHeader(response, request.clientTime())) {
            mClockRejected = true;
            return false;
        }
        response.setParseSuccess();
    }
    if (response.isSuccess()) return false;

    std::shared_ptr<ZadoError> error = response.getError();
    const uint32_t retryControl = data->retryControl();
    const int handled =
        mHandler ? mHandler->handleActionId(this, error->actionId(), error->reasonCode(), error->userText().text(),
                                            error->userText().language(), retryControl, mRetryCount)
                 : 0;
    if (std::shared_ptr<DuzurazHost> host = DuzurazHost::sharedInstance()) {
        const uint32_t action = error->actionId();
        if ((action == 4 || action == 8) && host->vimmera() && isCurrentAccount(request.accountKey()))
            host->forceLogoutUser(true);
        if (action == 9 && isCurrentAccount(request.accountKey())) {
            const std::string& text = error->userText().text();
            host->unsupportedSWVersion(text.empty() ? std::nullopt : std::optional<std::string>(text));
        }
    }
    return handled == 1 && executeErrorAction(error->actionId(), retryControl, delay, request.accountKey());
}

DZErrors Zado::sendData(std::string& answer, ZadoRequest& request, int32_t& status) {
    std::shared_ptr<config::SystemData> data = systemData();
    http::IHttpStream::Request post;
    std::string text;
    std::string url;
    uint32_t timeout = 0;
    {
        // A snapshot of what the header and the post take from the system data.
        ScopedReadWriteLock shared(data->mAuthLock, false);
        std::shared_ptr<ZadoResponse> unused;
        auto archive = archiving::ArchiveFactory::getBufferedOutputArchive();
        if (!archive || !request.context() || !request.isPrepared()) return DZErr_Internal;
        *archive << request;
        text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + archive->getBuffer();
        url = data->zadoUrl() + "/" + request.version() + "/" + request.name();
        timeout = std::clamp(data->minTimeout(), kMinTimeoutFloor, kMinTimeoutCeiling);
        post.headers.push_back(userAgent(data->softwareVersion(), data->certificationVersion()));
    }
    traceLog("ZADO Request: (" + std::to_string(text.size()) + " bytes)\n" +
             redacted(xml::BasicXmlFormatter().format(text)));

    post.method = 1;
    post.url = url;
    // The signed lines follow a redirect only to the hosts trusted with the session.
    post.trustedRedirectHost = [controller = zud::ZUDUrl(url).host()](const std::string& host) {
        return isServiceHost(host, controller);
    };
    post.headers.push_back("X-AllowCompression: true");
    std::string compressed;
    if (util::StringCompressor::deflateGzip(compressed, text) == DZErr_OK) {
        post.headers.push_back("Content-Encoding: gzip");
        post.body.assign(compressed.begin(), compressed.end());
    } else {
        post.body.assign(text.begin(), text.end());
    }
    if (!request.context()->sign(text, post)) return DZErr_Internal;
    if (!mStream) return DZErr_Internal;

    answer.clear();
    mStream->setTimeout(uint64_t(timeout) * 1000);
    if (takeAbort()) return DZErr_Aborted;
    mCurrentRequestName = request.name();
    mStream->clear();
    (void)mStream->open(post);
    char chunk[kChunk];
    while (*mStream) {
        mStream->read(chunk, sizeof chunk);
        if (mStream->gcount() > 0) answer.append(chunk, static_cast<size_t>(mStream->gcount()));
    }
    if (takeAbort()) {
        answer.clear();
        mStream->close();
        return DZErr_Aborted;
    }
    DZErrors result = mStream->lastError();
    if (isNetworkCode(result)) {
        answer.clear();
        result = DZErr_NetworkError;
    } else if (result != DZErr_OK) {
        answer.clear();
    } else {
        status = mStream->getResponseCode();
        if (status / 100 == 3 && mStream->getEffectiveUrl() != url) {
            // The stream stops at a redirect it may not follow (a signed post towards http).
            refuseRedirect(url, result);
            answer.clear();
        } else if (status != 200 && status != 206) {
            DURAdiroz::Log::error(DURAdiroz::TRACE_ZADO, "HTTP request failed with status code %d", status);
            answer.clear();
            result = DZErr_HTTPErrorCode;
        }
    }
    std::optional<std::string> redirect;
    if (!answer.empty() && mStream->getEffectiveUrl() != url) {
        redirect = checkRedirect(url, result);
        if (!redirect) answer.clear();
    }
    if (!answer.empty() && !request.context()->verify(answer, *mStream)) {
        answer.clear();
        result = DZErr_ZADOResponseCryptoFailure;
    }
    // Only an answer signed by the service may move the controller for later requests.
    if (redirect && !answer.empty()) adoptRedirect(*redirect);
    mStream->close();
    return result;
}

std::optional<std::string> Zado::checkRedirect(const std::string& posted, DZErrors& result) {
    const std::string configured = systemData()->zadoUrl();
    const std::string effectiveUrl = mStream->getEffectiveUrl();
    zud::ZUDUrl current(configured);
    zud::ZUDUrl effective(effectiveUrl);

    // Following a redirect to another scheme or host would hand the session to whoever answered.
    if (effective.protocol() != "https" || effective.protocol() != current.protocol() ||
        !isServiceHost(effective.host(), current.host())) {
        refuseRedirect(posted, result);
        return std::nullopt;
    }
    return effective.protocol() + "://" + effective.host() + ":" + std::to_string(effective.port()) + current.path();
}

void Zado::adoptRedirect(const std::string& adopted) {
    std::shared_ptr<config::SystemData> data = systemData();
    DURAdiroz::Log::Message message(DURAdiroz::TRACE_ZADO, DURAdiroz::Log::Info,
                                    DURAdiroz::Log::Message::ZadoRedirect);
    message.setTag("zadoredirectfrom", loggable(data->zadoUrl()));
    message.setTag("zadoredirectto", loggable(adopted));
    message.send();
    data->setZadoUrl(adopted);
}

void Zado::refuseRedirect(const std::string& posted, DZErrors& result) {
    DURAdiroz::Log::error(DURAdiroz::TRACE_ZADO, "Invalid ZADO redirect %s => %s", loggable(posted).c_str(),
                          loggable(mStream->getEffectiveUrl()).c_str());
    result = DZErr_ZADOInvalidRedirect;
}

bool Zado::processResponseHeader(ZadoResponse& response, uint32_t clientTime) {
    const uint32_t expected = clientTime + 1;
    if (response.getClientTime() != expected) {
        DURAdiroz::Log::info(DURAdiroz::TRACE_ZADO, "Server misreported client time: %d vs %d\n",
                             static_cast<int>(response.getClientTime()), static_cast<int>(expected));
        return false;
    }
    systemData()->setServerTime(response.getServerTime());
    response.installParameters();
    return true;
}

bool Zado::executeErrorAction(uint32_t actionId, uint32_t retryControl, int delay, const std::string& account) {
    const bool nested = mDepth > 1;
    switch (actionId) {
    case 2: {
        ++mRetryCount;
        unsigned seconds = 0;
        if (delay >= 1) {
            seconds = static_cast<unsigned>(delay);
        } else if (delay < 0) {
            const uint32_t k = std::min(mRetryCount, retryControl);
            seconds = (k >= 1 && k <= 31) ? randomGenerator()() % ((1u << k) - 1) + 1 : 1;
        }
        if (seconds == 0) return true;
        return wait(std::min(seconds, kBackOffCeiling));
    }
    case 4:
    case 8: {
        ++mRetryCount;
        if (!isCurrentAccount(account)) return false;
        ZadoErrorActions installed = ZadoErrorActions::get();
        if (installed.clearAuth) {
            ScopedReadWriteLock exclusive(systemData()->mAuthLock, true);
            installed.clearAuth(false);
        }
        return false;
    }
    case 5: {
        ++mRetryCount;
        if (nested) return false;
        const uint32_t kept = mRetryCount;
        ZadoErrorActions installed = ZadoErrorActions::get();
        std::shared_ptr<ZadoResponse> renewal =
            installed.renewAuthentication ? installed.renewAuthentication(*this, std::string()) : nullptr;
        mRetryCount = kept;
        return renewal && renewal->isSuccess();
    }
    case 6: {
        ++mRetryCount;
        if (nested) return false;
        ZadoErrorActions installed = ZadoErrorActions::get();
        return installed.reauthorize && installed.reauthorize(mHandler, mRetryCount) == 1;
    }
    case 12: {
        ++mRetryCount;
        if (!isCurrentAccount(account)) return true;
        if (std::shared_ptr<DuzurazHost> host = DuzurazHost::sharedInstance()) host->updateStaleCredentials();
        return true;
    }
    default: return false;
    }
}

}  // namespace duzuraz::zado
