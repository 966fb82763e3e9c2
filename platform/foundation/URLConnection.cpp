/*
 * Runs a load through a URLLoader and passes its progress to a weakly held delegate on a chosen
 * queue. start() gives the loader a Client that holds the connection; the Client's callbacks go
 * through deliver(), which puts each one on the delegate queue. The mutex guards the task and the
 * queue, while the atomic cancel flag is read without it.
 */
#include "platform/foundation/URLConnection.h"

#include "platform/base/Error.h"
#include "platform/foundation/HTTPURLResponse.h"
#include "platform/foundation/URLLoader.h"

namespace pf {

// Forwards the task's reports to the connection. It holds the connection until the load ends,
// which is what keeps a started connection alive without its creator holding it.
class URLConnection::Client final : public URLTaskClient {
public:
    explicit Client(Ref<URLConnection> connection) : _connection(std::move(connection)) {}

    void taskDidReceiveResponse(URLTask&, const Ref<HTTPURLResponse>& response) override {
        Ref<URLResponse> base = response;
        // The closure gets its own reference, so the connection outlives the wait on the queue
        // even after the client has let go.
        Ref<URLConnection> connection = _connection;
        connection->deliver([connection, base](URLConnectionDelegate& d) { d.connectionDidReceiveResponse(*connection, base); });
    }
    void taskDidReceiveData(URLTask&, const Bytes& data) override {
        Ref<URLConnection> connection = _connection;
        connection->deliver([connection, data](URLConnectionDelegate& d) { d.connectionDidReceiveData(*connection, data); });
    }
    void taskDidComplete(URLTask&, const Ref<Error>& error) override {
        // Moved out so the client stops holding the connection. The local is declared before the
        // lock, so the mutex is released before the last reference can go.
        Ref<URLConnection> connection = std::move(_connection);
        if (error)
            connection->deliver([connection, error](URLConnectionDelegate& d) { d.connectionDidFailWithError(*connection, error); });
        else
            connection->deliver([connection](URLConnectionDelegate& d) { d.connectionDidFinishLoading(*connection); });
        // Ends the cycle connection -> task -> client -> connection.
        std::lock_guard lock(connection->_mutex);
        connection->_task = nullptr;
    }

private:
    Ref<URLConnection> _connection;
};

URLConnection::URLConnection(URLRequest request, IWeak<URLConnectionDelegate> delegate, bool startImmediately,
                             Ref<URLLoader> loader)
    : _request(std::move(request)),
      _delegate(std::move(delegate)),
      _loader(loader ? std::move(loader) : URLLoader::sharedLoader()) {
    if (startImmediately) start();
}

URLConnection::~URLConnection() = default;

// To be called before start(), so that one load does not report on two queues.
void URLConnection::setDelegateQueue(Ref<DispatchQueue> queue) {
    PF_CHECK(queue);
    std::lock_guard lock(_mutex);
    PF_DCHECK(!_task);
    _queue = std::move(queue);
}

// The lock is held until _task is assigned. A load that ends at once on the network thread waits
// for it in taskDidComplete; otherwise the task could be stored after it was cleared, and the
// cycle would remain.
void URLConnection::start() {
    std::lock_guard lock(_mutex);
    if (_task || _cancelled) return;
    _task = _loader->startTask(_request, std::make_shared<Client>(Ref<URLConnection>(this)));
}

void URLConnection::cancel() {
    // Only the first call goes on. Before start() there is no task, and the flag alone makes a
    // later start() do nothing.
    if (_cancelled.exchange(true)) return;
    Ref<URLTask> task;
    {
        std::lock_guard lock(_mutex);
        task = _task;
    }
    // Called without the lock, because callbacks from the task take the same mutex.
    if (task) task->cancel();
}

void URLConnection::deliver(std::function<void(URLConnectionDelegate&)> call) {
    // Checked here and again on the queue: a cancel may come in between.
    if (_cancelled) return;
    Ref<DispatchQueue> queue;
    {
        std::lock_guard lock(_mutex);
        queue = _queue ? _queue : DispatchQueue::main();
    }
    auto run = [self = Ref<URLConnection>(this), call = std::move(call)] {
        if (self->_cancelled) return;
        // The strong reference keeps the delegate alive for the length of the call.
        if (IRef<URLConnectionDelegate> delegate = self->_delegate.strongRef()) call(*delegate);
    };
    queue->async(std::move(run));
}

std::optional<Bytes> URLConnection::sendSynchronousRequestReturningResponseError(const URLRequest& request,
                                                                                Ref<URLResponse>* response,
                                                                                Ref<Error>* error) {
    // The loader fills a Ref of the derived type, so a local takes the result before it is
    // converted for the caller, who may pass null.
    Ref<HTTPURLResponse> httpResponse;
    std::optional<Bytes> data = URLLoader::sharedLoader()->sendSynchronousRequest(request, &httpResponse, error);
    if (response) *response = httpResponse;
    return data;
}

}  // namespace pf
