#include "platform/store/JWURLOperation.h"

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/HTTPCookieStorage.h"
#include "platform/foundation/HTTPURLResponse.h"
#include "platform/store/JWDataProvider.h"
#include "platform/store/QVAccount.h"
#include "platform/store/QVAccountStore.h"
#include "platform/store/QVErrors.h"
#include "platform/store/QVStoreLoader.h"
#include "platform/store/QVURLRequestProperties.h"

namespace {

// Beyond the request's own time-out, the time the transfer gets to report before the operation
// gives up on it, so that an operation ends even when its peer never does.
constexpr double kWatchdogGrace = 5;

bool isRetryable(const pf::Ref<pf::Error>& error) { return error && error->domain() == pf::PFURLErrorDomain; }

}  // namespace

JWURLOperation::JWURLOperation() : _provider(pf::make<JWDataProvider>()), _privateCookies(pf::make<pf::HTTPCookieStorage>()) {}

JWURLOperation::~JWURLOperation() = default;

void JWURLOperation::setRequestProperties(pf::Ref<QVURLRequestProperties> properties) {
    std::lock_guard lock(_mutex);
    _properties = std::move(properties);
}

pf::Ref<QVURLRequestProperties> JWURLOperation::requestProperties() const {
    std::lock_guard lock(_mutex);
    return _properties;
}

void JWURLOperation::setDelegate(pf::IWeak<JWURLOperationDelegate> delegate) {
    std::lock_guard lock(_mutex);
    _delegate = std::move(delegate);
}

void JWURLOperation::setDataProvider(pf::Ref<JWDataProvider> provider) {
    std::lock_guard lock(_mutex);
    _provider = provider ? std::move(provider) : pf::make<JWDataProvider>();
}

pf::Ref<pf::HTTPURLResponse> JWURLOperation::response() const {
    std::lock_guard lock(_mutex);
    return _response;
}

void JWURLOperation::cancel() {
    finish({}, pf::Error::withDescription(JWErrorDomain, JWErrorCodeUserCancelled, "The request was cancelled."));
}

void JWURLOperation::start(std::function<void()> done) {
    pf::Ref<QVURLRequestProperties> properties;
    {
        std::lock_guard lock(_mutex);
        _done = std::move(done);
        properties = _properties;
    }
    if (_finished.load()) {  // cancelled while it waited
        std::function<void()> finished;
        {
            std::lock_guard lock(_mutex);
            finished = std::move(_done);
        }
        if (finished) finished();
        return;
    }
    if (!properties) {
        finish({}, pf::Error::withDescription(JWErrorDomain, JWErrorCodeURLError, "No request."));
        return;
    }
    pf::Ref<pf::Error> error;
    pf::URLRequest request = QVURLRequestForProperties(*properties, &error);
    if (!request.url()) {
        finish({}, error);
        return;
    }

    pf::Weak<JWURLOperation> weakThis(this);
    pf::DispatchQueue::global()->after(properties->timeoutInterval() + kWatchdogGrace, [weakThis] {
        if (auto operation = weakThis.strongRef())
            operation->finish({}, pf::Error::withDescription(pf::PFURLErrorDomain, -1001, "The request timed out."));
    });

    prepareRequest(request);
    if (auto delegate = delegateLocked()) delegate->operationWillSendRequest(*this, request);
    send(std::move(request), 0);
}

pf::IRef<JWURLOperationDelegate> JWURLOperation::delegateLocked() {
    std::lock_guard lock(_mutex);
    return _delegate.strongRef();
}

void JWURLOperation::send(pf::URLRequest request, int attempt) {
    pf::Ref<pf::HTTPCookieStorage> cookies;
    if (_cookiePolicy == CookiePolicy::PrivateStore) cookies = _privateCookies;
    if (_cookiePolicy == CookiePolicy::SharedStore) cookies = pf::HTTPCookieStorage::sharedHTTPCookieStorage();
    // The operation keeps itself alive until its load reports: it must end exactly once.
    pf::Ref<JWURLOperation> protectedThis(this);
    pf::URLRequest retry = request;
    QVStoreLoad(std::move(request), cookies, pf::DispatchQueue::global(),
                [protectedThis, retry, attempt](pf::Bytes data, pf::Ref<pf::HTTPURLResponse> response, pf::Ref<pf::Error> error) {
                    if (protectedThis->isFinished()) return;
                    auto properties = protectedThis->requestProperties();
                    if (error && isRetryable(error) && attempt < properties->maximumRetryCount()) {
                        protectedThis->send(retry, attempt + 1);
                        return;
                    }
                    if (error) {
                        protectedThis->finish({}, error);
                        return;
                    }
                    pf::Ref<JWDataProvider> provider;
                    {
                        std::lock_guard lock(protectedThis->_mutex);
                        protectedThis->_response = response;
                        provider = protectedThis->_provider;
                    }
                    if (auto delegate = protectedThis->delegateLocked())
                        delegate->operationDidReceiveResponse(*protectedThis, response);
                    pf::Ref<pf::Error> parseError;
                    pf::Value output = provider->outputForData(data, &parseError);
                    protectedThis->finish(std::move(output), parseError);
                });
}

void JWURLOperation::finish(pf::Value output, pf::Ref<pf::Error> error) {
    if (_finished.exchange(true)) return;
    pf::Ref<JWURLOperation> protectedThis(this);
    if (auto delegate = delegateLocked()) {
        if (error)
            delegate->operationFailedWithError(*this, error);
        else
            delegate->operationFinishedWithOutput(*this, output);
    }
    std::function<void()> done;
    {
        std::lock_guard lock(_mutex);
        done = std::move(_done);
    }
    if (done) done();
}

void JWAuthenticatingURLOperation::prepareRequest(pf::URLRequest& request) {
    auto account = QVAccountStore::defaultStore()->activeAccount();
    if (account && account->uniqueIdentifier())
        request.setValueForHTTPHeaderField(std::to_string(account->uniqueIdentifier()), "X-Dsid");
}

pf::Ref<JWOperationQueue> JWOperationQueue::mainQueue() {
    static pf::Ref<JWOperationQueue>& queue = pf::neverDestroyed(pf::make<JWOperationQueue>(10));
    return queue;
}

JWOperationQueue::JWOperationQueue(int maxConcurrentOperationCount) : _maximum(std::max(1, maxConcurrentOperationCount)) {}

int JWOperationQueue::operationCount() const {
    std::lock_guard lock(_mutex);
    return _running + int(_waiting.size());
}

void JWOperationQueue::addOperation(pf::Ref<JWURLOperation> operation) {
    if (!operation) return;
    {
        std::lock_guard lock(_mutex);
        _waiting.push_back(std::move(operation));
    }
    startNext();
}

void JWOperationQueue::startNext() {
    pf::Ref<JWURLOperation> next;
    {
        std::lock_guard lock(_mutex);
        if (_running >= _maximum || _waiting.empty()) return;
        next = std::move(_waiting.front());
        _waiting.pop_front();
        ++_running;
    }
    pf::Ref<JWOperationQueue> protectedThis(this);
    // Started off the caller's thread, so that adding never runs a delegate under its feet.
    pf::DispatchQueue::global()->async([protectedThis, next] {
        next->start([protectedThis] {
            {
                std::lock_guard lock(protectedThis->_mutex);
                --protectedThis->_running;
            }
            protectedThis->startNext();
        });
    });
    startNext();
}
