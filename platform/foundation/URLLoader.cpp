/*
 * Starts loads, either through a registered protocol or on the network thread, and offers them in
 * three forms: with a client, with a completion, and blocking. The last two wrap the caller's
 * function in a CompletionClient, which gathers the body and reports once at the end. The blocking
 * form has its completion run directly on the loading thread and waits on a condition variable for
 * it.
 */
#include "platform/foundation/URLLoader.h"

#include "platform/base/Error.h"
#include "platform/foundation/HTTPCookieStorage.h"
#include "platform/foundation/HTTPURLResponse.h"
#include "platform/foundation/NetworkThread.h"
#include "platform/foundation/URLCache.h"
#include "platform/foundation/URLError.h"
#include "platform/foundation/URLProtocol.h"
#include "platform/foundation/URLRequest.h"

#include <condition_variable>
#include <mutex>

namespace pf {

namespace {

// Gathers the body and hands data, response and error to one completion. A task cancelled
// before the completion runs is told so, whatever the transfer achieved meanwhile.
class CompletionClient final : public URLTaskClient {
public:
    // A null queue runs the completion on the network thread, for the synchronous load.
    CompletionClient(URLLoader::Completion completion, Ref<DispatchQueue> queue)
        : _completion(std::move(completion)), _queue(std::move(queue)) {}

    void taskDidReceiveResponse(URLTask& task, const Ref<HTTPURLResponse>& response) override {
        _response = response;
        // Starts the body afresh, so what is delivered belongs to the latest response.
        _data.clear();
        _limit = task.originalRequest().maximumBodyLength();
        // An announced length over the limit ends the load before any of the body is kept. The
        // length may be unknown or wrong, so taskDidReceiveData counts as well.
        if (_limit && response && response->expectedContentLength() > 0 &&
            uint64_t(response->expectedContentLength()) > _limit)
            tooLong(task);
    }
    void taskDidReceiveData(URLTask& task, const Bytes& data) override {
        if (_tooLong) return;
        // With a limit of 1000 and 900 bytes held, a piece of 100 is kept and one of 101 ends the
        // load.
        if (_limit && _data.size() + data.size() > _limit) return tooLong(task);
        _data.insert(_data.end(), data.begin(), data.end());
    }
    void taskDidComplete(URLTask& task, const Ref<Error>& error) override {
        // Takes everything it needs by value, as it may run after this client is gone. It is
        // mutable so that the body and response can be moved on to the completion.
        auto deliver = [task = Ref<URLTask>(&task), completion = std::move(_completion), data = std::move(_data),
                        response = std::move(_response), error, tooLong = _tooLong]() mutable {
            // Comes before the cancel check because tooLong() cancels the task itself; the other
            // way round, the caller would be told of a plain cancel.
            if (tooLong) {
                Value userInfo = Value::dictionary({{PFLocalizedDescriptionKey, "the body is longer than the request accepts"},
                                                    {PFURLErrorKey, task->originalRequest().url().absoluteString()}});
                completion({}, nullptr,
                           Error::errorWithDomainCodeUserInfo(PFURLErrorDomain, PFURLErrorDataLengthExceedsMaximum, userInfo));
            } else if (task->isCancelled()) {
                Value userInfo = Value::dictionary({{PFLocalizedDescriptionKey, "cancelled"},
                                                    {PFURLErrorKey, task->originalRequest().url().absoluteString()}});
                completion({}, nullptr, Error::errorWithDomainCodeUserInfo(PFURLErrorDomain, PFURLErrorCancelled, userInfo));
            } else if (error) {
                completion({}, nullptr, error);
            } else {
                completion(std::move(data), std::move(response), nullptr);
            }
        };
        if (_queue)
            _queue->async(std::move(deliver));
        else
            deliver();
    }

private:
    // Nothing more is kept, and the transfer is dropped.
    void tooLong(URLTask& task) {
        _tooLong = true;
        _data.clear();
        task.cancel();
    }

    URLLoader::Completion _completion;
    Ref<DispatchQueue> _queue;
    Bytes _data;
    Ref<HTTPURLResponse> _response;
    size_t _limit = 0;
    bool _tooLong = false;
};

}  // namespace

// Allocated once and never deleted, so it stays usable while the process shuts down.
Ref<URLLoader> URLLoader::sharedLoader() {
    static Ref<URLLoader>* shared = new Ref<URLLoader>(make<URLLoader>(SharedTag()));
    return *shared;
}

URLLoader::URLLoader(SharedTag)
    : _cookieStorage(HTTPCookieStorage::sharedHTTPCookieStorage()), _usesSharedCache(true) {}

// Asked anew for each load, so a cache set with setSharedURLCache serves the shared loader's later
// loads.
Ref<URLCache> URLLoader::cache() const { return _usesSharedCache ? URLCache::sharedURLCache() : _cache; }

URLLoader::URLLoader(Ref<HTTPCookieStorage> cookieStorage, Ref<URLCache> cache)
    : _cookieStorage(std::move(cookieStorage)), _cache(std::move(cache)) {}

URLLoader::~URLLoader() = default;

Ref<URLTask> URLLoader::startTask(const URLRequest& request, std::shared_ptr<URLTaskClient> client) {
    // A registered protocol goes first, and a load it takes does not get this loader's cookie
    // storage or cache. The client is not moved here because it is still needed when the registry
    // returns null.
    if (Ref<URLTask> served = URLProtocolRegistry::startTaskIfRegistered(request, client)) return served;
    auto task = make<URLTask>(request, std::move(client));
    NetworkThread::shared().startTask(task, _cookieStorage, cache());
    return task;
}

Ref<URLTask> URLLoader::loadRequest(const URLRequest& request, Completion completion, Ref<DispatchQueue> queue) {
    PF_CHECK(completion);
    // Filled in here because CompletionClient takes a null queue to mean running on the network
    // thread.
    if (!queue) queue = DispatchQueue::main();
    return startTask(request, std::make_shared<CompletionClient>(std::move(completion), std::move(queue)));
}

std::optional<Bytes> URLLoader::sendSynchronousRequest(const URLRequest& request, Ref<HTTPURLResponse>* response,
                                                       Ref<Error>* error) {
    // Waiting on the network thread for the network thread would never end.
    PF_CHECK(!NetworkThread::shared().isCurrent());
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    std::optional<Bytes> result;
    Ref<HTTPURLResponse> loadedResponse;
    Ref<Error> loadError;
    // Captures locals of the blocked caller by reference, which holds only because the function
    // does not return before `finished` is set. Notifying under the lock keeps the caller from
    // waking and destroying the condition variable during the call.
    auto completion = [&](Bytes data, Ref<HTTPURLResponse> r, Ref<Error> e) {
        std::lock_guard lock(mutex);
        if (!e) result = std::move(data);
        loadedResponse = std::move(r);
        loadError = std::move(e);
        finished = true;
        done.notify_one();
    };
    // Delivered on the network thread itself: the caller's thread is blocked, and a queue might
    // be the one it is running on.
    startTask(request, std::make_shared<CompletionClient>(completion, nullptr));
    std::unique_lock lock(mutex);
    // The load may already be done by now; the predicate then returns without waiting. It also
    // guards against spurious wakeups.
    done.wait(lock, [&] { return finished; });
    if (response) *response = loadedResponse;
    setError(error, loadError);
    // Empty after an error; a successful load with no body gives an empty Bytes instead.
    return result;
}

}  // namespace pf
