#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"
#include "platform/foundation/URLRequest.h"

#include <atomic>
#include <memory>

namespace pf {

class Error;
class HTTPURLResponse;
class URLTask;

// What a load reports as it goes, called on the network thread, in this order: at most one
// response, its body in pieces, then exactly one completion (null error on success). Redirects
// and revalidations are followed before anything is reported.
class URLTaskClient {
public:
    virtual ~URLTaskClient() = default;
    virtual void taskDidReceiveResponse(URLTask& task, const Ref<HTTPURLResponse>& response) = 0;
    virtual void taskDidReceiveData(URLTask& task, const Bytes& data) = 0;
    virtual void taskDidComplete(URLTask& task, const Ref<Error>& error) = 0;
};

// One load in flight, made by URLLoader. cancel() stops it from any thread: the transfer is
// dropped on the network thread and the task completes with PFURLErrorCancelled, never with
// data, unless its completion was already delivered.
class URLTask final : public Object {
public:
    URLTask(URLRequest request, std::shared_ptr<URLTaskClient> client);

    const URLRequest& originalRequest() const { return _request; }
    uint64_t taskIdentifier() const { return _identifier; }
    void cancel();
    bool isCancelled() const { return _cancelled.load(); }

    const std::shared_ptr<URLTaskClient>& client() const { return _client; }

private:
    ~URLTask() override;

    const URLRequest _request;
    const std::shared_ptr<URLTaskClient> _client;
    const uint64_t _identifier;
    std::atomic<bool> _cancelled{false};
};

}  // namespace pf
