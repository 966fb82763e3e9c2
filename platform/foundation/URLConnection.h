#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/URLRequest.h"
#include "platform/foundation/URLTask.h"

#include <atomic>
#include <mutex>
#include <optional>

namespace pf {

class Error;
class URLConnection;

// The run-loop mode named for synchronous loads. They block on the network thread's answer and
// leave nothing queued in this mode, so a thread may run its loop in it before it ends without
// waiting for loads.
inline constexpr const char* PFSynchronousURLConnectionPrivateMode = "PFSynchronousURLConnection_PrivateMode";
class URLLoader;
class URLResponse;

// Told of a connection's progress, on the connection's delegate queue: one response, the body
// in pieces, then either the failure or the end of loading. Nothing is told after cancel().
class URLConnectionDelegate {
public:
    virtual ~URLConnectionDelegate() = default;
    virtual void connectionDidReceiveResponse(URLConnection& connection, const Ref<URLResponse>& response) {}
    virtual void connectionDidReceiveData(URLConnection& connection, const Bytes& data) {}
    virtual void connectionDidFailWithError(URLConnection& connection, const Ref<Error>& error) {}
    virtual void connectionDidFinishLoading(URLConnection& connection) {}
};

// A load reported to a delegate as it goes. The connection keeps itself alive while it loads;
// the delegate is held weakly and a delegate that has gone is simply not told.
class URLConnection final : public Object {
public:
    // With `startImmediately` false the caller may set a delegate queue and then start().
    // A null `loader` means the shared loader.
    URLConnection(URLRequest request, IWeak<URLConnectionDelegate> delegate, bool startImmediately = true,
                  Ref<URLLoader> loader = nullptr);

    // Where the delegate is called; the main queue unless another is set before start().
    void setDelegateQueue(Ref<DispatchQueue> queue);
    void start();
    void cancel();
    const URLRequest& originalRequest() const { return _request; }

    // Loads on the calling thread (never the network thread) through the shared loader.
    [[nodiscard]] static std::optional<Bytes> sendSynchronousRequestReturningResponseError(const URLRequest& request,
                                                                            Ref<URLResponse>* response,
                                                                            Ref<Error>* error);

private:
    class Client;
    ~URLConnection() override;
    void deliver(std::function<void(URLConnectionDelegate&)> call);

    const URLRequest _request;
    const IWeak<URLConnectionDelegate> _delegate;
    Ref<URLLoader> _loader;
    std::mutex _mutex;
    Ref<DispatchQueue> _queue;
    Ref<URLTask> _task;
    std::atomic<bool> _cancelled{false};
};

}  // namespace pf
