#pragma once

#include "platform/base/Error.h"
#include "platform/base/Object.h"
#include "platform/base/Value.h"
#include "platform/foundation/Operation.h"
#include "platform/foundation/URL.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

namespace pf {
class HTTPHeaderFields;
class HTTPURLResponse;
class OperationQueue;
}  // namespace pf
class QMKResponseProcessor;
class QMKServerConfiguration;
class QVMutableURLRequestProperties;

class QMKNetworkRequestOperation;

// Told of an operation's outcome on the main thread; each has an empty default.
class QMKNetworkRequestOperationDelegate {
public:
    virtual ~QMKNetworkRequestOperationDelegate() = default;
    virtual void networkRequestOperationDidFinish(QMKNetworkRequestOperation*) {}
    virtual void networkRequestOperationDidFail(QMKNetworkRequestOperation*) {}
};

// The last reply of the service as the store connection gave it.
struct QMKFullResponse {
    pf::Ref<pf::HTTPURLResponse> response;
    pf::Bytes body;
};

// One request to the watch-list service: a route of the server configuration by its key, or an
// endpoint path under a base URL. It brings the configuration up to date first, sends as a store
// request, sends again after a sign-in (401) or a fresh configuration (498), at most three sends
// in all, and reports once on the main thread unless it was cancelled.
class QMKNetworkRequestOperation : public pf::Operation {
public:
    using RequestCompletionBlock = std::function<void(QMKNetworkRequestOperation* operation)>;
    static constexpr double kDefaultTimeout = 30;

    // Route form.
    explicit QMKNetworkRequestOperation(std::string serverRouteKey, pf::Value serverRouteReplacements = {},
                                        pf::Value queryParameters = {}, double timeout = kDefaultTimeout);
    // Endpoint form: a path relative to the base URL (none: the method is GET).
    struct Endpoint {
        Endpoint(std::optional<std::string> path = std::nullopt, pf::Value queryParameters = {},
                 std::optional<std::string> httpMethod = std::nullopt, double timeout = kDefaultTimeout)
            : path(std::move(path)), queryParameters(std::move(queryParameters)), httpMethod(std::move(httpMethod)),
              timeout(timeout) {}
        std::optional<std::string> path;
        pf::Value queryParameters;
        std::optional<std::string> httpMethod;
        double timeout;
    };
    explicit QMKNetworkRequestOperation(Endpoint endpoint);
    // The endpoint form with nothing.
    QMKNetworkRequestOperation();

    const std::string& identifier() const { return _identifier; }
    const std::optional<std::string>& serverRouteKey() const { return _serverRouteKey; }
    const std::optional<std::string>& endpoint() const { return _endpoint; }
    const std::optional<std::string>& httpMethod() const { return _httpMethod; }
    double timeout() const { return _timeout; }
    pf::Value queryParameters() const;
    void setQueryParameter(pf::Value value, const std::string& key);

    // Set before the operation is queued.
    void setBaseURL(pf::URL url) { _baseURL = std::move(url); }
    void setAllowAuthentication(bool allow) { _allowAuthentication = allow; }
    bool allowAuthentication() const { return _allowAuthentication; }
    void setEncodeQueryParams(bool encode) { _encodeQueryParams = encode; }
    void setAdditionalHeaderFields(pf::Value headers) { _additionalHeaderFields = std::move(headers); }
    void setCallerOverride(std::optional<std::string> caller) { _callerOverride = std::move(caller); }
    const std::optional<std::string>& callerOverride() const { return _callerOverride; }
    void setDelegate(pf::IWeak<QMKNetworkRequestOperationDelegate> delegate) { _delegate = std::move(delegate); }
    void setRequestCompletionBlock(RequestCompletionBlock block);

    unsigned retries() const { return _retries; }
    QMKFullResponse fullResponse() const;
    // The processor's result, or the body as data; set on success.
    pf::Value response() const;
    pf::Ref<pf::Error> error() const;

    pf::URL defaultBaseURL() const;
    // The configured service base with the version path; fetches the configuration when it is
    // missing or stale (blocking the calling thread).
    static pf::URL _defaultBaseURL();
    static void logNetworkHeaders(const pf::HTTPHeaderFields& headers, const std::string& identifier);

    // The configuration every operation reads; tests give a fresh one per root.
    static pf::Ref<QMKServerConfiguration> serverConfiguration();
    static void setServerConfigurationForTesting(pf::Ref<QMKServerConfiguration> configuration);

protected:
    ~QMKNetworkRequestOperation() override;

    virtual const QMKResponseProcessor* responseProcessor() const { return nullptr; }
    virtual void didFinish() {}
    virtual void didFail() {}
    virtual pf::Ref<QVMutableURLRequestProperties> _requestPropertiesWithServerRouteKey(
        const std::string& key, const pf::Value& queryParameters, const pf::Value& additionalHeaderFields) const;
    virtual pf::Ref<QVMutableURLRequestProperties> _requestPropertiesWithAPIEndpoint(
        const std::string& endpoint, const pf::URL& baseURL, const pf::Value& queryParameters,
        const std::optional<std::string>& httpMethod, const pf::Value& additionalHeaderFields) const;
    virtual int preferredCachePolicy() const { return 0; }

private:
    struct Reply;
    void main() override;
    Reply _runNetworkOperation() const;
    // The query string, "?" first, or "" with no parameters.
    std::string queryString(const pf::Value& queryParameters, const char* missingPairsLine) const;
    pf::Ref<QVMutableURLRequestProperties> completeRequest(const pf::URL& url, const std::string& method,
                                                           const std::string& query,
                                                           const pf::Value& additionalHeaderFields) const;
    bool signInAgain() const;
    void finishWith(pf::Value response);
    void failWith(pf::Ref<pf::Error> error);
    void report(bool success);

    const std::string _identifier;
    std::optional<std::string> _serverRouteKey;
    pf::Value _serverRouteReplacements;
    std::optional<std::string> _endpoint;
    std::optional<std::string> _httpMethod;
    double _timeout = kDefaultTimeout;
    pf::URL _baseURL;
    bool _allowAuthentication = true;
    bool _encodeQueryParams = true;
    pf::Value _additionalHeaderFields;
    std::optional<std::string> _callerOverride;
    pf::IWeak<QMKNetworkRequestOperationDelegate> _delegate;
    std::atomic<unsigned> _retries{0};

    mutable std::mutex _mutex;
    pf::Value _queryParameters;
    RequestCompletionBlock _requestCompletionBlock;
    QMKFullResponse _fullResponse;
    pf::Value _response;
    pf::Ref<pf::Error> _error;
};

// "?key=value&..." of the parameters, "" when none has a text form: texts as they are, numbers
// in decimal, arrays and dictionaries as compact JSON, anything else left out. With `encode` each
// key and value is percent-encoded on its own, keeping only unreserved characters.
std::string QMKQueryString(const pf::Value& parameters, bool encode);

// The process's two shared queues for watch-list requests.
pf::Ref<pf::OperationQueue> qmkDefaultQueue();
pf::Ref<pf::OperationQueue> qmkDefaultConcurrentQueue();

// Keeps a burst of operations on the concurrent queue to one sign-in prompt: the first 401 of the
// burst asks, the others that follow send again at once. A burst ends when the queue empties.
class QMKNetworkRequestReauthCoordinator final {
public:
    static QMKNetworkRequestReauthCoordinator& coordinator();

    // These three act only on a thread that runs an operation of the concurrent queue.
    void lock();
    void unlock();
    void markPrompt();
    bool didPrompt() const { return _sessionPrompt.load(); }
    bool sessionPrompt() const { return _sessionPrompt.load(); }
    void setSessionPrompt(bool prompt) { _sessionPrompt.store(prompt); }

private:
    QMKNetworkRequestReauthCoordinator();
    std::mutex _lock;  // "QMKNetworkRequestRetryLock"
    std::atomic<bool> _sessionPrompt{false};
};
