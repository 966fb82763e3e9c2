/*
 * Lets a loading thread ask a delegate on another queue for a resource and block until there is an
 * answer. loadResource creates a request, posts it to the delegate's queue and waits on the
 * request's condition variable; the delegate side ends it with a response, a redirect or an error.
 * The request's mutex guards its outcome, and the first ending wins, so an answer and a time-out
 * may race. The loader's own mutex covers only the delegate and queue.
 */
#include "platform/media/PFAssetResourceLoader.h"

#include "platform/base/UUID.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/HTTPURLResponse.h"
#include "platform/foundation/URLError.h"

#include <algorithm>
#include <chrono>
#include <memory>

PFAssetResourceLoadingRequest::PFAssetResourceLoadingRequest(pf::URLRequest request)
    : _request(std::move(request)), _requestID(pf::UUID::random().UUIDString()) {}

PFAssetResourceLoadingRequest::~PFAssetResourceLoadingRequest() = default;

// Takes no lock: the request and its identifier are set in the constructor and not changed
// afterwards.
pf::Value PFAssetResourceLoadingRequest::serializableRepresentation() const {
    pf::Value headers = pf::Value::dictionary();
    for (const auto& [name, value] : _request.allHTTPHeaderFields().fields()) headers.setObjectForKey(value, name);
    return pf::Value::dictionary({{"FCUP_Response_RequestID", _requestID},
                                  {"URL", _request.url().absoluteString()},
                                  {"HTTPMethod", _request.httpMethod()},
                                  {"HTTPHeaderFields", headers}});
}

// Does not look at _finished, so the date can also be set after the request has ended.
void PFAssetResourceLoadingRequest::setContentRenewalDate(pf::Date date) {
    std::lock_guard lock(_mutex);
    _renewalDate = date;
}

std::optional<pf::Date> PFAssetResourceLoadingRequest::contentRenewalDate() const {
    std::lock_guard lock(_mutex);
    return _renewalDate;
}

void PFAssetResourceLoadingRequest::finishLoadingWithResponseDataRedirectRequest(
    pf::Ref<pf::HTTPURLResponse> response, pf::Bytes data, std::optional<pf::URLRequest> redirect) {
    std::lock_guard lock(_mutex);
    // A late answer, such as one arriving after the time-out, is dropped here, so an outcome the
    // waiting side has seen does not change.
    if (_finished) return;
    _finished = true;
    _response = std::move(response);
    _data = std::move(data);
    _redirect = std::move(redirect);
    _finishedCondition.notify_all();
}

void PFAssetResourceLoadingRequest::finishLoadingWithError(pf::Ref<pf::Error> error) {
    std::lock_guard lock(_mutex);
    if (_finished) return;
    _finished = true;
    // A null error is replaced, so a request that ends through this method has an error to show.
    _error = error ? std::move(error)
                   : pf::Error::errorWithDomainCodeUserInfo(pf::PFURLErrorDomain, pf::PFURLErrorResourceUnavailable);
    _finishedCondition.notify_all();
}

bool PFAssetResourceLoadingRequest::isFinished() const {
    std::lock_guard lock(_mutex);
    return _finished;
}

bool PFAssetResourceLoadingRequest::isCancelled() const {
    std::lock_guard lock(_mutex);
    return _cancelled;
}

// Cancelling is also an ending: it sets _finished so that the waiting thread wakes. After another
// ending it does nothing, and isCancelled stays false.
void PFAssetResourceLoadingRequest::cancel() {
    std::lock_guard lock(_mutex);
    if (_finished) return;
    _cancelled = true;
    _finished = true;
    _error = pf::Error::errorWithDomainCodeUserInfo(pf::PFURLErrorDomain, pf::PFURLErrorCancelled);
    _finishedCondition.notify_all();
}

bool PFAssetResourceLoadingRequest::waitUntilFinished(double seconds) {
    std::unique_lock lock(_mutex);
    // The predicate makes this return at once if the request has already ended, and go on waiting
    // after a spurious wake-up.
    return _finishedCondition.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return _finished; });
}

pf::Ref<pf::HTTPURLResponse> PFAssetResourceLoadingRequest::response() const {
    std::lock_guard lock(_mutex);
    return _response;
}

pf::Bytes PFAssetResourceLoadingRequest::data() const {
    std::lock_guard lock(_mutex);
    return _data;
}

std::optional<pf::URLRequest> PFAssetResourceLoadingRequest::redirect() const {
    std::lock_guard lock(_mutex);
    return _redirect;
}

pf::Ref<pf::Error> PFAssetResourceLoadingRequest::error() const {
    std::lock_guard lock(_mutex);
    return _error;
}

PFAssetResourceLoader::PFAssetResourceLoader() = default;
PFAssetResourceLoader::~PFAssetResourceLoader() = default;

void PFAssetResourceLoader::setDelegateQueue(pf::IWeak<PFAssetResourceLoaderDelegate> delegate,
                                             pf::Ref<pf::DispatchQueue> queue) {
    std::lock_guard lock(_mutex);
    _delegate = std::move(delegate);
    _queue = queue ? std::move(queue) : pf::DispatchQueue::main();
}

bool PFAssetResourceLoader::hasDelegate() const {
    std::lock_guard lock(_mutex);
    return !_delegate.isNull();
}

pf::Ref<PFAssetResourceLoadingRequest> PFAssetResourceLoader::loadResource(const pf::URLRequest& request,
                                                                           double seconds,
                                                                           const std::atomic<bool>* stop) {
    pf::IWeak<PFAssetResourceLoaderDelegate> delegate;
    pf::Ref<pf::DispatchQueue> queue;
    {
        // Copied out under the lock, which is released before the wait, so setDelegateQueue is not
        // blocked for the whole load.
        std::lock_guard lock(_mutex);
        delegate = _delegate;
        queue = _queue;
    }
    if (delegate.isNull() || !queue) return nullptr;
    auto loading = pf::make<PFAssetResourceLoadingRequest>(request);
    // The answer comes back through a shared flag: the caller may have given up waiting.
    auto declined = std::make_shared<std::atomic<bool>>(false);
    pf::Ref<PFAssetResourceLoader> self(this);
    // The block holds references to the loader and the request, since it may run after this call
    // has given up. The caller must not occupy the thread that serves the queue, or the block
    // could not run during the wait.
    queue->async([self, delegate, loading, declined] {
        auto strong = delegate.strongRef();
        bool waits = strong && strong->resourceLoaderShouldWaitForLoadingOfRequestedResource(self.get(), loading.get());
        if (!waits) {
            // Stored before the request is finished: the waiter reads the flag once it wakes and
            // must find it set.
            declined->store(true);
            loading->finishLoadingWithError(nullptr);
        }
    });
    // Waited for in slices, so that a pipeline being torn down is not held up by a peer.
    bool finished = false;
    // For `seconds` of 0.25 the slices are 0.1, 0.1 and 0.05. A set `stop` is noticed between
    // slices, so after about a tenth of a second at most.
    for (double waited = 0; !finished && waited < seconds && !(stop && stop->load()); waited += 0.1)
        finished = loading->waitUntilFinished(std::min(0.1, seconds - waited));
    if (!finished) {
        // Ends the request so that a later answer is ignored. If the delegate answered just after
        // the last slice, this call does nothing and the request returned carries that answer.
        loading->finishLoadingWithError(
            pf::Error::errorWithDomainCodeUserInfo(pf::PFURLErrorDomain, pf::PFURLErrorTimedOut));
        return loading;
    }
    if (declined->load()) return nullptr;
    return loading;
}
