/*
 * Runs one watch-list request on an operation queue, from building its URL to reporting on the
 * main queue. main() gets a reply from _runNetworkOperation, which finds the base URL, merges the
 * parameters, builds the request and blocks on the connection; a 401 or 498 may lead to a retry.
 * The outcome is stored under _mutex and then reported. The base URL is shared by the process and
 * fetched behind one serial queue, while the coordinator makes operations of the concurrent queue
 * take turns at signing in, so a burst of refusals prompts once.
 */
#include "UniversalQueuemark/QMKNetworkRequestOperation.h"

#include "UniversalQueuemark/QMKConnectionAnswer.h"
#include "UniversalQueuemark/QMKDictionaryResponseProcessor.h"
#include "UniversalQueuemark/QMKLog.h"
#include "UniversalQueuemark/QMKNetworkErrors.h"
#include "UniversalQueuemark/QMKServerConfiguration.h"
#include "UniversalQueuemark/QMKServerRoute.h"
#include "UniversalQueuemark/QMKSignInHandler.h"
#include "UniversalQueuemark/QMKURLBag.h"
#include "platform/base/Format.h"
#include "platform/base/Strings.h"
#include "platform/base/UUID.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/HTTPURLResponse.h"
#include "platform/foundation/JSON.h"
#include "platform/foundation/KeyValueObserver.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/URLRequest.h"
#include "platform/services/KRXDevice.h"
#include "platform/store/QVDevice.h"
#include "platform/store/QVURLRequestProperties.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <memory>

namespace {

// Becomes part of the base path: 2 gives "/uts/v2/".
constexpr unsigned long kAPIVersion = 2;
// Counts the attempts after the first, so one operation sends at most three requests.
constexpr unsigned kMaximumRetries = 2;

// The operation whose main() this thread runs, so the coordinator can tell its queue.
thread_local const QMKNetworkRequestOperation* tRunningOperation = nullptr;

// One error covers an unknown route, an unusable URL and a refused host, since the builders answer
// each of them with null; the log line tells them apart.
pf::Ref<pf::Error> requestNotMade() {
    return pf::Error::withDescription(
        QMKNetworkRequestInternalErrorDomain, QMKNetworkRequestInternalErrorRequestNotMade,
        "QMKNetworkRequestOperation: failed to create QVURLRequestProperties. This often means a URL could not be "
        "created with the supplied query params. Check your query params if you have opted out of encoding.");
}

// A parameter as it is sent; none for values that have no text form (dates, data).
std::optional<std::string> parameterText(const pf::Value& value) {
    if (value.isString()) return value.stringValue();
    if (value.isBool()) return value.boolValue() ? "1" : "0";
    if (value.isInteger()) return std::to_string(value.intValue());
    if (value.isReal()) {
        char text[32];
        // Fifteen significant digits print 0.1 as "0.1" and 2.0 as "2", without binary rounding
        // noise; the longest such text, with sign and exponent, fits the buffer.
        std::snprintf(text, sizeof text, "%.15g", value.doubleValue());
        return std::string(text);
    }
    if (value.isArray() || value.isDictionary()) return pf::JSONStringWithObject(value);
    return std::nullopt;
}

// The base URL shared by all operations. The mutex guards the fields for short reads and writes,
// while the serial queue below orders the fetches.
struct DefaultBase {
    std::mutex mutex;
    pf::Ref<QMKServerConfiguration> configuration;  // null: the shared one
    std::string text;
    bool haveBase = false;
};

DefaultBase& defaultBase() {
    // Not deleted, so an operation still running while the process exits does not meet a destroyed
    // mutex.
    static DefaultBase* state = new DefaultBase;
    return *state;
}

pf::Ref<pf::DispatchQueue> defaultBaseQueue() {
    static pf::DispatchQueue* queue =
        pf::DispatchQueue::serial("com.zelto.QueuemarkKit.QMKNetworkRequestOperation").leakRef();
    return pf::Ref<pf::DispatchQueue>(queue);
}

pf::Ref<pf::OperationQueue> makeQueue(const char* name, int width) {
    auto queue = pf::make<pf::OperationQueue>();
    queue->setName(name);
    queue->setMaxConcurrentOperationCount(width);
    return queue;
}

// True only on a thread that is inside main() of an operation of the concurrent queue. Elsewhere
// it is false, which turns the coordinator's lock, unlock and markPrompt into no-ops.
bool runsOnConcurrentQueue() {
    if (!tRunningOperation) return false;
    for (const auto& operation : qmkDefaultConcurrentQueue()->operations())
        if (operation.get() == tRunningOperation) return true;
    return false;
}

}  // namespace

// The outcome of one attempt, local to main(). A retry replaces it, so only the last attempt's
// reply is stored in the operation.
struct QMKNetworkRequestOperation::Reply {
    QMKFullResponse full;
    pf::Ref<pf::Error> error;
    int status() const { return full.response ? full.response->statusCode() : 0; }
};

// Keeps the route key as it is; the key is looked up when the request is built. Parameters that
// are not a dictionary become an empty one.
QMKNetworkRequestOperation::QMKNetworkRequestOperation(std::string serverRouteKey, pf::Value serverRouteReplacements,
                                                       pf::Value queryParameters, double timeout)
    : _identifier(pf::UUID::random().UUIDString()), _serverRouteKey(std::move(serverRouteKey)),
      _serverRouteReplacements(std::move(serverRouteReplacements)), _timeout(timeout),
      _queryParameters(queryParameters.isDictionary() ? std::move(queryParameters) : pf::Value::dictionary()) {}

// Leaves _serverRouteKey unset, which is what makes _runNetworkOperation take the endpoint path.
QMKNetworkRequestOperation::QMKNetworkRequestOperation(Endpoint endpoint)
    : _identifier(pf::UUID::random().UUIDString()), _endpoint(std::move(endpoint.path)),
      _httpMethod(std::move(endpoint.httpMethod)), _timeout(endpoint.timeout),
      _queryParameters(endpoint.queryParameters.isDictionary() ? std::move(endpoint.queryParameters)
                                                               : pf::Value::dictionary()) {}

QMKNetworkRequestOperation::QMKNetworkRequestOperation() : QMKNetworkRequestOperation(Endpoint()) {}

QMKNetworkRequestOperation::~QMKNetworkRequestOperation() = default;

// Read anew for each attempt, so a parameter set between two attempts goes into the retry.
pf::Value QMKNetworkRequestOperation::queryParameters() const {
    std::lock_guard lock(_mutex);
    return _queryParameters;
}

void QMKNetworkRequestOperation::setQueryParameter(pf::Value value, const std::string& key) {
    std::lock_guard lock(_mutex);
    _queryParameters.setObjectForKey(std::move(value), key);
}

void QMKNetworkRequestOperation::setRequestCompletionBlock(RequestCompletionBlock block) {
    std::lock_guard lock(_mutex);
    _requestCompletionBlock = std::move(block);
}

QMKFullResponse QMKNetworkRequestOperation::fullResponse() const {
    std::lock_guard lock(_mutex);
    return _fullResponse;
}

pf::Value QMKNetworkRequestOperation::response() const {
    std::lock_guard lock(_mutex);
    return _response;
}

pf::Ref<pf::Error> QMKNetworkRequestOperation::error() const {
    std::lock_guard lock(_mutex);
    return _error;
}

// A configuration set for testing wins over the shared one. This takes the state's mutex, so a
// caller must not hold it already.
pf::Ref<QMKServerConfiguration> QMKNetworkRequestOperation::serverConfiguration() {
    DefaultBase& state = defaultBase();
    std::lock_guard lock(state.mutex);
    return state.configuration ? state.configuration : QMKServerConfiguration::sharedInstance();
}

// Goes through the fetch queue to wait for a fetch under way, whose result would otherwise
// overwrite the cleared base. Calling this from that queue would deadlock.
void QMKNetworkRequestOperation::setServerConfigurationForTesting(pf::Ref<QMKServerConfiguration> configuration) {
    defaultBaseQueue()->sync([&] {
        DefaultBase& state = defaultBase();
        std::lock_guard lock(state.mutex);
        state.configuration = std::move(configuration);
        state.text.clear();
        state.haveBase = false;
    });
}

// An explicit _baseURL is returned at once, without a fetch.
pf::URL QMKNetworkRequestOperation::defaultBaseURL() const {
    return _baseURL ? _baseURL : _defaultBaseURL();
}

pf::URL QMKNetworkRequestOperation::_defaultBaseURL() {
    std::string text;
    // One operation at a time may fetch; the others wait here and take the base it found.
    defaultBaseQueue()->sync([&] {
        DefaultBase& state = defaultBase();
        pf::Ref<QMKServerConfiguration> configuration = serverConfiguration();
        bool haveBase;
        {
            std::lock_guard lock(state.mutex);
            haveBase = state.haveBase;
        }
        // The mutex is free during the fetch, which may take long, so serverConfiguration() can
        // still be called meanwhile. An operation that waited for its turn finds haveBase set and
        // skips the fetch unless a refresh is due.
        if (!haveBase || configuration->_needCacheRefresh()) {
            configuration->_fetchConfigurationSynchronously();
            pf::URL api = configuration->APIBaseURL();
            std::string base = api ? api.absoluteString() : "";
            if (!base.empty()) {
                // "a/" and "a" both become "a/uts/v2/". The closing slash matters: without it, a
                // relative endpoint would replace "v2" instead of being placed under it.
                if (pf::hasSuffix(base, "/")) base.pop_back();
                base += pf::format("/uts/v%lu/", kAPIVersion);
            }
            std::lock_guard lock(state.mutex);
            state.text = base;
            // An empty base is not remembered as found, so the next operation fetches again.
            state.haveBase = !base.empty();
        }
        std::lock_guard lock(state.mutex);
        text = state.text;
    });
    return text.empty() ? pf::URL() : pf::URL::URLWithString(text);
}

// Later writes win: the configuration's required pairs replace the request's own parameters of the
// same name, and the caller override replaces "caller" from either. Missing pairs are logged but
// do not stop the request.
std::string QMKNetworkRequestOperation::queryString(const pf::Value& queryParameters,
                                                    const char* missingPairsLine) const {
    pf::Value parameters = queryParameters;
    pf::Value pairs = serverConfiguration()->requiredRequestKeyValuePairsDictionary();
    if (pairs.isDictionary()) {
        for (const auto& [key, value] : pairs.dictionaryValue()) parameters.setObjectForKey(value, key);
    } else {
        QMKLog(missingPairsLine);
    }
    if (_callerOverride) parameters.setObjectForKey(*_callerOverride, "caller");
    return QMKQueryString(parameters, _encodeQueryParams);
}

// Gives "" or a text that starts with "?": with encoding, "a" as true and "b" as "x&y" become
// "?a=1&b=x%26y". A value without a text form drops its whole pair. Without encoding, keys and
// values go in as they are, so the caller must have encoded them.
std::string QMKQueryString(const pf::Value& parameters, bool encode) {
    // What a query may carry as it is, but "&", "=" and "+": each key and value is encoded on its
    // own, so no value can add or hide a parameter or turn into a space in a form body.
    static constexpr std::string_view kAllowed = "-._~!$'()*,;:@/?";
    std::string query;
    for (const auto& [key, value] : parameters.dictionaryValue()) {
        std::optional<std::string> text = parameterText(value);
        if (!text) continue;
        query += "&";
        query += encode ? pf::percentEncode(key, kAllowed) : key;
        query += "=";
        query += encode ? pf::percentEncode(*text, kAllowed) : *text;
    }
    // Each pair was added with "&" in front; the first of these becomes the "?".
    if (!query.empty()) query[0] = '?';
    return query;
}

// Both request builders end here, so the host check and the common settings hold for routes and
// endpoints alike. Null means the host was refused.
pf::Ref<QVMutableURLRequestProperties> QMKNetworkRequestOperation::completeRequest(
    const pf::URL& url, const std::string& method, const std::string& query,
    const pf::Value& additionalHeaderFields) const {
    // Checked before any header is set, so the storefront fields are attached only for a host that
    // passes.
    if (!QMKIsTrustedStoreURL(url)) {
        QMKLog("QMKNetworkRequestOperation - Error: %@ is not a store host", QMKLoggableURLString(url.absoluteString()));
        return nullptr;
    }
    auto properties = pf::make<QVMutableURLRequestProperties>(url);
    properties->setCachePolicy(static_cast<pf::URLRequestCachePolicy>(preferredCachePolicy()));
    properties->setTimeoutInterval(_timeout);
    properties->setLumoraStoreRequest(true);
    properties->setHTTPMethod(method);
    if (method == "POST" && !query.empty()) {
        // Skips the leading "?": the query "?a=1" is sent as the body "a=1".
        properties->setHTTPBody(pf::Bytes(query.begin() + 1, query.end()));
        properties->setValueForHTTPHeaderField("application/x-www-form-urlencoded", "Content-Type");
    }
    const pf::HTTPHeaderFields storeFrontHeaders = QVDevice::currentDevice()->storeFrontHeaders();
    for (const auto& [name, value] : storeFrontHeaders.fields())
        properties->setValueForHTTPHeaderField(value, name);
    // Set last, after the content type and the storefront fields; values that are not texts are
    // skipped.
    for (const auto& [name, value] : additionalHeaderFields.dictionaryValue())
        if (value.isString()) properties->setValueForHTTPHeaderField(value.stringValue(), name);
    return properties;
}

// The configuration's route supplies both URL and method. Null when the key has no route, the
// route has no URL, the filled text does not parse or the host is refused.
pf::Ref<QVMutableURLRequestProperties> QMKNetworkRequestOperation::_requestPropertiesWithServerRouteKey(
    const std::string& key, const pf::Value& queryParameters, const pf::Value& additionalHeaderFields) const {
    pf::Ref<QMKServerRoute> route = serverConfiguration()->serverRouteForKey(key);
    std::optional<std::string> routeURL = route ? route->endpointURLString() : std::nullopt;
    if (!routeURL) {
        QMKLog("QMKNetworkRequestOperation - No known server route for key: %@", key);
        return nullptr;
    }
    const std::string query = queryString(queryParameters, "QMKNetworkRequestOperation - no required UTS params. Continuing");
    std::string text = *routeURL;
    for (const auto& [placeholder, value] : _serverRouteReplacements.dictionaryValue()) {
        // With the placeholder "{id}" and the value "42", "shows/{id}/next" becomes
        // "shows/42/next". An empty placeholder or a value that is not a text is passed over.
        if (placeholder.empty() || !value.isString()) continue;
        text = pf::replaceAll(text, placeholder, pf::percentEncode(value.stringValue()));
    }
    const std::string method = route->HTTPMethod();
    // For a POST the query stays out of the URL, as completeRequest sends it in the body; for
    // other methods it is appended.
    pf::URL url = pf::URL::URLWithString(method == "POST" ? text : text + query);
    if (!url) {
        QMKLog("QMKNetworkRequestOperation - Failed to create URL for route: %@", key);
        return nullptr;
    }
    QMKLog("QMKNetworkRequestOperation - Using API URL: %@", QMKLoggableURLString(url.absoluteString()));
    return completeRequest(url, method, query, additionalHeaderFields);
}

// Builds the request from a path and the given base. Without a method it is a GET, and without a
// base the endpoint must itself be a complete URL.
pf::Ref<QVMutableURLRequestProperties> QMKNetworkRequestOperation::_requestPropertiesWithAPIEndpoint(
    const std::string& endpoint, const pf::URL& baseURL, const pf::Value& queryParameters,
    const std::optional<std::string>& httpMethod, const pf::Value& additionalHeaderFields) const {
    const std::string query = queryString(queryParameters, "QMKNetworkRequestOperation no required UTS params. Continuing");
    const std::string method = httpMethod.value_or("GET");
    const std::string text = method == "POST" ? endpoint : endpoint + query;
    // Resolved against a base ending in "/uts/v2/", "browse" lands at "/uts/v2/browse", while
    // "/browse" would replace the base's whole path.
    pf::URL url = baseURL ? pf::URL::URLWithStringRelativeToURL(text, baseURL) : pf::URL::URLWithString(text);
    if (!url) {
        QMKLog("QMKNetworkRequestOperation - Failed to create URL for endpoint: %@", endpoint);
        return nullptr;
    }
    QMKLog("QMKNetworkRequestOperation - Using API URL: %@", QMKLoggableURLString(url.absoluteString()));
    return completeRequest(url, method, query, additionalHeaderFields);
}

// Makes one attempt from scratch, so a retry picks up a changed configuration or parameters.
// Blocks until the connection answers, and gives an error without a response when no request could
// be built.
QMKNetworkRequestOperation::Reply QMKNetworkRequestOperation::_runNetworkOperation() const {
    Reply reply;
    // Taken for route requests too, though they do not use the result: unless _baseURL is set,
    // this step may fetch the configuration, and the route and required pairs are looked up in it
    // next.
    const pf::URL base = defaultBaseURL();
    const pf::Value parameters = queryParameters();
    pf::Ref<QVMutableURLRequestProperties> properties =
        _serverRouteKey ? _requestPropertiesWithServerRouteKey(*_serverRouteKey, parameters, _additionalHeaderFields)
                        : _requestPropertiesWithAPIEndpoint(_endpoint.value_or(""), base, parameters, _httpMethod,
                                                            _additionalHeaderFields);
    if (!properties) {
        reply.error = requestNotMade();
        return reply;
    }
    const double start = pf::Clock::currentUptime();
    QMKConnectionAnswer answer = QMKSendRequestAndWait(properties);
    reply.full = {std::move(answer.response), std::move(answer.data)};
    reply.error = std::move(answer.error);
    QMKLog("QMKNetworkRequestOperation - status: %lu elapsed time: %.5f endpoint: %@", (unsigned long)reply.status(),
           pf::Clock::currentUptime() - start, _serverRouteKey ? *_serverRouteKey : _endpoint.value_or(""));
    if (reply.full.response) logNetworkHeaders(reply.full.response->allHeaderFields(), "QMKNetworkRequestOperation");
    return reply;
}

// Does nothing outside internal builds. Names are compared in lower case, because HTTP header
// names ignore case, but logged as received.
void QMKNetworkRequestOperation::logNetworkHeaders(const pf::HTTPHeaderFields& headers, const std::string& identifier) {
    if (!KRXDevice::runningAnInternalBuild()) return;
    static const char* const kLogged[] = {"x-zelto-response-time", "x-zelto-download-time", "zelto-timing-app",
                                          "x-zelto-tamber-correlation-key"};
    pf::Value kept = pf::Value::dictionary();
    for (const auto& [name, value] : headers.fields()) {
        const std::string lower = pf::lowercase(name);
        if (std::any_of(std::begin(kLogged), std::end(kLogged), [&](const char* n) { return lower == n; }))
            kept.setObjectForKey(value, name);
    }
    QMKLog("%@ - response headers: %@", identifier, kept.description());
}

// Blocks for at most the operation's time-out. False when there is no handler, when signing in
// failed or when no answer came in time.
bool QMKNetworkRequestOperation::signInAgain() const {
    QMKSignInHandler* handler = QMKSignInHandler::shared();
    if (!handler) return false;
    // The handler runs apart, so one that never answers costs this operation its time-out only.
    struct Answer {
        std::mutex mutex;
        std::condition_variable changed;
        std::optional<bool> signedIn;
    };
    // Shared with the block, because a handler that answers after the time-out still writes here
    // when this function has already returned.
    auto answer = std::make_shared<Answer>();
    const double timeout = _timeout;
    pf::DispatchQueue::global()->async([answer, handler, timeout] {
        bool signedIn = handler->signInActiveAccount(timeout);
        std::lock_guard lock(answer->mutex);
        answer->signedIn = signedIn;
        answer->changed.notify_all();
    });
    std::unique_lock lock(answer->mutex);
    answer->changed.wait_for(lock, std::chrono::duration<double>(timeout), [&] { return answer->signedIn.has_value(); });
    return answer->signedIn.value_or(false);
}

void QMKNetworkRequestOperation::main() {
    tRunningOperation = this;
    Reply reply = _runNetworkOperation();
    QMKNetworkRequestReauthCoordinator& coordinator = QMKNetworkRequestReauthCoordinator::coordinator();
    // A 498 may be retried by any operation, a 401 only by one that allows authentication. Other
    // statuses, and a reply without a response, leave the loop at once.
    while (_retries < kMaximumRetries && (reply.status() == 498 || (reply.status() == 401 && _allowAuthentication))) {
        // Held through the whole sign-in: other refused operations of the concurrent queue wait
        // here, then find didPrompt() set and retry without asking again.
        coordinator.lock();
        bool retry = true;
        if (reply.status() == 401) {
            if (!coordinator.didPrompt()) {
                // Without a handler nobody was asked, so the burst may still ask once.
                const bool asked = QMKSignInHandler::shared() != nullptr;
                retry = signInAgain();
                if (asked) coordinator.markPrompt();
            }
        } else {
            // A 498 needs no sign-in: the configuration drops its rejected cache and the request
            // is then built again.
            serverConfiguration()->_invalidateRejectedCache();
        }
        coordinator.unlock();
        if (!retry) break;
        QMKLog("QMKNetworkRequestOperation - retrying");
        reply = _runNetworkOperation();
        ++_retries;
    }
    // The worker thread may go on to run other work, so the pointer must not outlive this run.
    tRunningOperation = nullptr;
    {
        std::lock_guard lock(_mutex);
        _fullResponse = reply.full;
    }
    if (reply.status() >= 200 && reply.status() <= 299) {
        // Without a processor the raw body is the response.
        pf::Value result(reply.full.body);
        if (const QMKResponseProcessor* processor = responseProcessor()) {
            pf::Ref<pf::Error> decodingError;
            result = processor->processResponseData(reply.full.body, &decodingError);
            if (result.isNull()) {
                if (!decodingError)
                    decodingError = pf::Error::withDescription(
                        QMKNetworkRequestInternalErrorDomain, QMKNetworkRequestInternalErrorUndecodable,
                        "QMKNetworkRequestOperation: the response could not be decoded.");
                // The connection's own error goes first, then the processor's reason, then the
                // general one made above.
                if (!isCancelled()) failWith(reply.error ? reply.error : decodingError);
                return;
            }
        }
        if (!isCancelled()) finishWith(std::move(result));
        return;
    }
    pf::Ref<pf::Error> error = reply.error;
    // An error from the connection is kept as it is. Otherwise the status becomes the code, so a
    // 404 gives code 404 in QMKNetworkErrorDomain.
    if (!error && reply.status() != 0) {
        std::string description = pf::format("%lu: %@", (unsigned long)reply.status(),
                                             pf::HTTPURLResponse::localizedStringForStatusCode(reply.status()));
        error = pf::Error::withDescription(QMKNetworkErrorDomain, reply.status(), description);
        QMKLog("QMKNetworkRequestOperation - error: %@", description);
    }
    if (!isCancelled()) failWith(error);
}

// The response is stored before report() posts its block, so the callbacks can already read it.
void QMKNetworkRequestOperation::finishWith(pf::Value response) {
    {
        std::lock_guard lock(_mutex);
        _response = std::move(response);
    }
    report(true);
}

void QMKNetworkRequestOperation::failWith(pf::Ref<pf::Error> error) {
    {
        std::lock_guard lock(_mutex);
        _error = std::move(error);
    }
    report(false);
}

// Callbacks run on the main queue in a fixed order: the operation's own hook, the delegate, then
// the completion block. The captured reference keeps the operation alive until then.
void QMKNetworkRequestOperation::report(bool success) {
    pf::Ref<QMKNetworkRequestOperation> operation(this);
    pf::DispatchQueue::main()->async([operation, success] {
        // A cancel that came while the outcome was on its way still silences it.
        if (operation->isCancelled()) return;
        if (success)
            operation->didFinish();
        else
            operation->didFail();
        if (auto delegate = operation->_delegate.strongRef()) {
            if (success)
                delegate->networkRequestOperationDidFinish(operation.get());
            else
                delegate->networkRequestOperationDidFail(operation.get());
        }
        RequestCompletionBlock block;
        {
            std::lock_guard lock(operation->_mutex);
            // Taken out under the lock but called after it, since the block may use accessors that
            // lock _mutex. Clearing it makes it run once and releases what it captured, including
            // a reference back to the operation.
            block = std::move(operation->_requestCompletionBlock);
            operation->_requestCompletionBlock = nullptr;
        }
        if (block) block(operation.get());
    });
}

// A width of 1 runs the operations one after another.
pf::Ref<pf::OperationQueue> qmkDefaultQueue() {
    static pf::OperationQueue* queue = makeQueue("com.zelto.QueuemarkKit.defaultqueue", 1).leakRef();
    return pf::Ref<pf::OperationQueue>(queue);
}

// Up to 20 operations run at once here, so these are the ones whose sign-ins the coordinator has
// to order.
pf::Ref<pf::OperationQueue> qmkDefaultConcurrentQueue() {
    static pf::OperationQueue* queue = makeQueue("com.zelto.QueuemarkKit.defaultconcurrentqueue", 20).leakRef();
    return pf::Ref<pf::OperationQueue>(queue);
}

namespace {

// Only its address is used, as a mark that tells this observation from others.
int _QMKNetworkRequestReauthCoordinatorObservationContext;

// Ends a burst when the concurrent queue has emptied.
class BurstObserver final : public pf::Object, public pf::KeyValueObserver {
public:
    explicit BurstObserver(std::atomic<bool>& sessionPrompt) : _sessionPrompt(sessionPrompt) {}
    void observeValueForKeyPathOfObjectChangeContext(const std::string&, pf::Object*, const pf::Value& change,
                                                     void* context) override {
        if (context != &_QMKNetworkRequestReauthCoordinatorObservationContext) return;
        // The default of -1 keeps a change without a new count from passing for an empty queue;
        // only a real 0 lets the next 401 prompt again.
        if (change[pf::kKeyValueChangeNewKey].intValue(-1) == 0) _sessionPrompt.store(false);
    }

private:
    ~BurstObserver() override = default;
    // Refers to the coordinator's own flag, which stays valid because the coordinator is not
    // destroyed.
    std::atomic<bool>& _sessionPrompt;
};

}  // namespace

QMKNetworkRequestReauthCoordinator& QMKNetworkRequestReauthCoordinator::coordinator() {
    // Lives as long as the process, as its queue does.
    static QMKNetworkRequestReauthCoordinator* instance = new QMKNetworkRequestReauthCoordinator;
    return *instance;
}

QMKNetworkRequestReauthCoordinator::QMKNetworkRequestReauthCoordinator() {
    // The queue gets only a weak reference, so the observer is leaked on purpose; otherwise it
    // would be gone when the constructor returns.
    BurstObserver* observer = pf::make<BurstObserver>(_sessionPrompt).leakRef();
    qmkDefaultConcurrentQueue()->addObserverForKeyPathOptionsContext(
        pf::IWeak<pf::KeyValueObserver>(observer), "operationCount", pf::KeyValueObservingOptionNew,
        &_QMKNetworkRequestReauthCoordinatorObservationContext);
}

// Takes the mutex only for operations of the concurrent queue. unlock() repeats the same test, so
// both must be called from the same main() while tRunningOperation is set.
void QMKNetworkRequestReauthCoordinator::lock() {
    if (runsOnConcurrentQueue()) _lock.lock();
}

void QMKNetworkRequestReauthCoordinator::unlock() {
    if (runsOnConcurrentQueue()) _lock.unlock();
}

// Ignored outside the concurrent queue, since only the emptying of that queue clears the flag
// again.
void QMKNetworkRequestReauthCoordinator::markPrompt() {
    if (runsOnConcurrentQueue()) _sessionPrompt.store(true);
}
