#include "UniversalQueuemark/QMKServerConfigurationRequestOperation.h"

#include "UniversalQueuemark/DictionaryQMKAdditions.h"
#include "UniversalQueuemark/QMKConnectionAnswer.h"
#include "UniversalQueuemark/QMKLog.h"
#include "UniversalQueuemark/QMKNetworkErrors.h"
#include "UniversalQueuemark/QMKNetworkRequestOperation.h"
#include "UniversalQueuemark/QMKServerConfigurationResponse.h"
#include "UniversalQueuemark/QMKSignInHandler.h"
#include "UniversalQueuemark/QMKURLBag.h"
#include "UniversalQueuemark/QMKUserEnvironment.h"
#include "platform/base/Format.h"
#include "platform/base/Strings.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/HTTPURLResponse.h"
#include "platform/foundation/JSON.h"
#include "platform/services/KRXDevice.h"
#include "platform/services/KRXPreferences.h"
#include "platform/store/QVURLBag.h"
#include "platform/store/QVURLRequestProperties.h"

#include <charconv>
#include <functional>
#include <mutex>
#include <vector>

namespace {

constexpr const char* kPlatformCode = "krx3";
constexpr const char* kDefaultConfigPath = "uts/v2/init/config";
constexpr const char* kVersionPath = "/v2/";

pf::Value uvSearchDictionary() {
    pf::Value uvSearch = QMKURLBag()->valueForKeyError("uvSearch");
    return uvSearch.isDictionary() ? uvSearch : pf::Value();
}

// The longest query still sent with GET: a number or a text holding one; 0 when there is none.
uint64_t getURLLengthLimit(const pf::Value& uvSearch) {
    const pf::Value& limit = uvSearch["init-config-get-url-length-limit"];
    if (limit.isNumber()) return limit.intValue() > 0 ? uint64_t(limit.intValue()) : 0;
    if (!limit.isString()) return 0;
    uint64_t value = 0;
    const std::string& text = limit.stringValue();
    auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
    return failure == std::errc() ? value : 0;
}

std::mutex& answeredHookMutex() {
    static std::mutex& mutex = *new std::mutex();
    return mutex;
}
std::function<void()>& answeredHook() {
    static std::function<void()>& hook = *new std::function<void()>();
    return hook;
}

pf::Ref<pf::Error> requestNotMade(const std::string& description) {
    return pf::Error::withDescription(QMKNetworkRequestInternalErrorDomain,
                                      QMKNetworkRequestInternalErrorRequestNotMade, description);
}

}  // namespace

struct QMKServerConfigurationRequestOperation::Reply : QMKConnectionAnswer {};

QMKServerConfigurationRequestOperation::QMKServerConfigurationRequestOperation()
    : _userEnvironment(QMKUserEnvironment::currentEnvironment()) {}

QMKServerConfigurationRequestOperation::~QMKServerConfigurationRequestOperation() = default;

std::optional<std::string> QMKServerConfigurationRequestOperation::UTSK() const {
    std::lock_guard lock(_mutex);
    return _UTSK;
}

void QMKServerConfigurationRequestOperation::setUTSK(std::optional<std::string> UTSK) {
    std::lock_guard lock(_mutex);
    _UTSK = std::move(UTSK);
}

void QMKServerConfigurationRequestOperation::setRequestCompletionBlock(RequestCompletionBlock block) {
    std::lock_guard lock(_mutex);
    _requestCompletionBlock = std::move(block);
}

pf::Ref<QMKServerConfigurationResponse> QMKServerConfigurationRequestOperation::response() const {
    std::lock_guard lock(_mutex);
    return _response;
}

pf::Ref<pf::Error> QMKServerConfigurationRequestOperation::error() const {
    std::lock_guard lock(_mutex);
    return _error;
}

bool QMKServerConfigurationRequestOperation::hasAnswered() const {
    std::lock_guard lock(_mutex);
    return _answered;
}

void QMKServerConfigurationRequestOperation::setAnsweredHookForTesting(std::function<void()> hook) {
    std::lock_guard lock(answeredHookMutex());
    answeredHook() = std::move(hook);
}

pf::URL QMKServerConfigurationRequestOperation::_defaultBaseURL() {
    std::optional<std::string> preferred =
        KRXPreferences::preferencesForDomain("com.zelto.Queuemark")->stringForKey("APIBaseURL");
    if (preferred) {
        pf::URL url = pf::URL::URLWithString(*preferred);
        if (QMKIsTrustedStoreURL(url)) return url;
        QMKLog("QMKServerConfigurationRequestOperation: ignoring APIBaseURL %@: not a store host",
               QMKLoggableURLString(*preferred));
    }
    std::optional<std::string> base = qmk_optionalStringForKey(uvSearchDictionary(), "uts-api-base-url");
    if (!base) return {};
    std::string text = *base;
    if (!pf::contains(text, kVersionPath)) {
        if (pf::hasSuffix(text, "/")) text.pop_back();
        text += kVersionPath;
    }
    return pf::URL::URLWithString(text);
}

pf::Ref<QVMutableURLRequestProperties> QMKServerConfigurationRequestOperation::_requestProperties(
    pf::Ref<pf::Error>* error) const {
    pf::URL base = _defaultBaseURL();
    if (!base) {
        QMKLog("QMKNetworkServerConfigurationRequestOperation: Error: UTS init/config not available in the URL bag.");
        return nullptr;
    }
    // Each value is encoded once on its own, so no value can add a parameter or hide one.
    std::vector<std::string> parameters = {pf::format("v=%lu", (unsigned long)_userEnvironment->protocolVersion())};
    parameters.push_back(std::string("caller=") + _caller());
    const std::string storeFront = _userEnvironment->storeFrontIdentifier().value_or("");
    if (!storeFront.empty())
        parameters.push_back("sfh=" + pf::percentEncode(storeFront));
    else
        QMKLog("QMKNetworkServerConfigurationRequestOperation:  Error: No storefront identifier specified for UTS init/config.");
    const std::string locale = _userEnvironment->localeIdentifier().value_or("");
    if (!locale.empty())
        parameters.push_back("locale=" + pf::percentEncode(locale));
    else
        QMKLog("Error: No locale identifier specified for UTS init/config.");
    parameters.push_back(std::string("pfm=") + kPlatformCode);
    // The query line of the log leaves the key out.
    QMKLog("QMKServerConfigurationRequestOperation: init/config query string: %@", "?" + pf::join(parameters, "&"));
    const std::string utsk = UTSK().value_or("");
    if (!utsk.empty()) parameters.push_back("utsk=" + pf::percentEncode(utsk));
    if (KRXDevice::runningAnInternalBuild()) parameters.push_back("ib=true");
    const std::string query = "?" + pf::join(parameters, "&");

    pf::Value uvSearch = uvSearchDictionary();
    const uint64_t limit = getURLLengthLimit(uvSearch);
    std::optional<std::string> path = qmk_optionalStringForKey(uvSearch["routes"], "init-config-path");
    if (!path || path->empty()) path = kDefaultConfigPath;

    const bool get = query.size() <= limit;
    pf::URL url = pf::URL::URLWithStringRelativeToURL(get ? *path + query : *path, base);
    if (!QMKIsTrustedStoreURL(url)) {
        QMKLog("QMKServerConfigurationRequestOperation: Error: %@ is not a store host", QMKLoggableURLString(url.absoluteString()));
        if (error) *error = requestNotMade("QMKServerConfigurationRequestOperation: the configuration host is not trusted.");
        return nullptr;
    }
    auto properties = pf::make<QVMutableURLRequestProperties>(url);
    properties->setHTTPMethod(get ? "GET" : "POST");
    if (!get) properties->setHTTPBody(pf::Bytes(query.begin() + 1, query.end()));
    properties->setCachePolicy(pf::URLRequestCachePolicy::ReloadIgnoringLocalCacheData);
    properties->setTimeoutInterval(kTimeout);
    properties->setLumoraStoreRequest(true);
    return properties;
}

QMKServerConfigurationRequestOperation::Reply QMKServerConfigurationRequestOperation::_runNetworkOperation() const {
    Reply reply;
    pf::Ref<QVMutableURLRequestProperties> properties = _requestProperties(&reply.error);
    if (!properties) return reply;

    const double start = pf::Clock::currentUptime();
    // The store connection's own 5 s time-out ends the wait.
    static_cast<QMKConnectionAnswer&>(reply) = QMKSendRequestAndWait(properties);
    QMKLog("QMKServerConfigurationRequestOperation - init/config status: %lu elapsed time: %.5f URL: %@",
           (unsigned long)reply.status(), pf::Clock::currentUptime() - start,
           QMKLoggableURLString(reply.response ? reply.response->url().absoluteString() : properties->url().absoluteString()));
    if (reply.response)
        QMKNetworkRequestOperation::logNetworkHeaders(reply.response->allHeaderFields(),
                                                      "QMKServerConfigurationRequestOperation");
    return reply;
}

void QMKServerConfigurationRequestOperation::main() {
    Reply reply = _runNetworkOperation();
    if (reply.status() == 401) {
        QMKSignInHandler* handler = QMKSignInHandler::shared();
        if (handler && handler->signInActiveAccount(kTimeout)) reply = _runNetworkOperation();
    }
    if (reply.status() >= 200 && reply.status() <= 299) {
        std::optional<pf::Value> body = pf::JSONObjectWithData(reply.data);
        pf::Value configuration = body ? qmk_dictionaryForKey(*body, "data") : pf::Value();
        if (configuration.isNull()) {
            if (!isCancelled())
                _failWithError(pf::Error::withDescription(QMKNetworkRequestInternalErrorDomain,
                                                          QMKNetworkRequestInternalErrorUndecodable,
                                                          "QMKNetworkRequestOperation: the response could not be decoded."));
            return;
        }
        const double lifetime = QMKServerConfigurationResponse::lifetimeOfConfiguration(configuration);
        auto response = pf::make<QMKServerConfigurationResponse>(
            configuration, pf::Clock::currentDate().dateByAddingTimeInterval(lifetime), _userEnvironment->stableHash());
        if (!isCancelled()) _finishWithResponse(response);
        return;
    }
    QMKLog("QMKNetworkServerConfigurationRequestOperation - call cancelled ? %d", isCancelled() ? 1 : 0);
    if (isCancelled()) return;
    pf::Ref<pf::Error> error = reply.error;
    if (!error && reply.status() != 0) {
        std::string description = pf::format("%lu: %@", (unsigned long)reply.status(),
                                             pf::HTTPURLResponse::localizedStringForStatusCode(reply.status()));
        error = pf::Error::withDescription(QMKNetworkErrorDomain, reply.status(), description);
        QMKLog("QMKNetworkServerConfigurationRequestOperation - error: %@", description);
    }
    _failWithError(error);
}

void QMKServerConfigurationRequestOperation::_finishWithResponse(pf::Ref<QMKServerConfigurationResponse> response) {
    {
        std::lock_guard lock(_mutex);
        _response = std::move(response);
    }
    complete();
}

void QMKServerConfigurationRequestOperation::_failWithError(pf::Ref<pf::Error> error) {
    {
        std::lock_guard lock(_mutex);
        _error = std::move(error);
    }
    complete();
}

void QMKServerConfigurationRequestOperation::complete() {
    RequestCompletionBlock block;
    {
        std::lock_guard lock(_mutex);
        _answered = true;
        block = std::move(_requestCompletionBlock);
        _requestCompletionBlock = nullptr;
    }
    if (block) {
        // The block holds the operation until it has run.
        pf::Ref<QMKServerConfigurationRequestOperation> operation(this);
        pf::DispatchQueue::global()->async([operation, block = std::move(block)] { block(operation.get()); });
    }
    std::function<void()> hook;
    {
        std::lock_guard lock(answeredHookMutex());
        hook = answeredHook();
    }
    if (hook) hook();
}
