#include "platform/foundation/URLProtocol.h"

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/HTTPHeaderFields.h"
#include "platform/foundation/HTTPURLResponse.h"
#include "platform/foundation/URLError.h"
#include "platform/foundation/URLTask.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace pf {

namespace {

// The registry and its lock live until the process ends: every load asks them, and a worker's
// load may still start while the exit handlers run.
std::mutex& registryMutex() {
    static auto* mutex = new std::mutex;
    return *mutex;
}

std::vector<const URLProtocolClass*>& registered() {
    static auto* classes = new std::vector<const URLProtocolClass*>;
    return *classes;
}

// Hands what a protocol says to the task's client, once, and turns a cancel of the task into
// one cancelled completion.
class TaskBridge final : public URLProtocolClient {
public:
    explicit TaskBridge(Ref<URLTask> task) : _task(std::move(task)) {}
    void setProtocol(Ref<URLProtocol> protocol) { _protocol = std::move(protocol); }

    void URLProtocolDidReceiveResponseCacheStoragePolicy(const Ref<URLResponse>& response,
                                                         URLCacheStoragePolicy) override {
        std::lock_guard lock(_mutex);
        if (cancelledLocked() || _responded || _completed) return;
        _responded = true;
        Ref<HTTPURLResponse> http = dynamicCast<HTTPURLResponse>(response);
        if (!http) {
            HTTPHeaderFields fields;
            if (!response->mimeType().empty()) {
                std::string type = response->mimeType();
                if (!response->textEncodingName().empty()) type += "; charset=" + response->textEncodingName();
                fields.set("Content-Type", type);
            }
            if (response->expectedContentLength() >= 0)
                fields.set("Content-Length", std::to_string(response->expectedContentLength()));
            http = make<HTTPURLResponse>(response->url(), 200, "HTTP/1.1", std::move(fields));
        }
        _task->client()->taskDidReceiveResponse(*_task, http);
    }
    void URLProtocolDidLoadData(const Bytes& data) override {
        std::lock_guard lock(_mutex);
        if (cancelledLocked() || _completed) return;
        _task->client()->taskDidReceiveData(*_task, data);
    }
    void URLProtocolDidFinishLoading() override { complete(nullptr); }
    void URLProtocolDidFailWithError(const Ref<Error>& error) override {
        complete(error ? error : Error::errorWithDomainCodeUserInfo(PFURLErrorDomain, PFURLErrorUnknown, Value()));
    }

private:
    bool cancelledLocked() {
        if (!_task->isCancelled() || _completed) return false;
        _completed = true;
        _task->client()->taskDidComplete(
            *_task, Error::errorWithDomainCodeUserInfo(PFURLErrorDomain, PFURLErrorCancelled, Value()));
        if (_protocol) _protocol->stopLoading();
        _protocol = nullptr;
        return true;
    }
    void complete(const Ref<Error>& error) {
        Ref<URLProtocol> protocol;
        {
            std::lock_guard lock(_mutex);
            if (cancelledLocked() || _completed) return;
            _completed = true;
            _task->client()->taskDidComplete(*_task, error);
            protocol = std::move(_protocol);
        }
        if (protocol) protocol->stopLoading();
    }

    std::mutex _mutex;
    Ref<URLTask> _task;
    Ref<URLProtocol> _protocol;  // kept until the load ends
    bool _responded = false;
    bool _completed = false;
};

}  // namespace

URLProtocol::URLProtocol(URLRequest request, std::shared_ptr<URLProtocolClient> client)
    : _request(std::move(request)), _client(std::move(client)) {}
URLProtocol::~URLProtocol() = default;

bool URLProtocolRegistry::registerClass(const URLProtocolClass* protocolClass) {
    if (!protocolClass) return false;
    std::lock_guard lock(registryMutex());
    auto& classes = registered();
    if (std::find(classes.begin(), classes.end(), protocolClass) == classes.end()) classes.push_back(protocolClass);
    return true;
}

void URLProtocolRegistry::unregisterClass(const URLProtocolClass* protocolClass) {
    std::lock_guard lock(registryMutex());
    auto& classes = registered();
    classes.erase(std::remove(classes.begin(), classes.end(), protocolClass), classes.end());
}

const URLProtocolClass* URLProtocolRegistry::classForRequest(const URLRequest& request) {
    std::vector<const URLProtocolClass*> classes;
    {
        std::lock_guard lock(registryMutex());
        classes = registered();
    }
    // Asked outside the lock: a class may log or look at other state of its own.
    for (auto it = classes.rbegin(); it != classes.rend(); ++it)
        if ((*it)->canInitWithRequest(request)) return *it;
    return nullptr;
}

Ref<URLTask> URLProtocolRegistry::startTaskIfRegistered(const URLRequest& request,
                                                       std::shared_ptr<URLTaskClient> client) {
    const URLProtocolClass* protocolClass = classForRequest(request);
    if (!protocolClass) return nullptr;
    URLRequest canonical = protocolClass->canonicalRequestForRequest(request);
    auto task = make<URLTask>(canonical, std::move(client));
    auto bridge = std::make_shared<TaskBridge>(task);
    Ref<URLProtocol> protocol = protocolClass->protocolForRequest(canonical, bridge);
    if (!protocol) {
        bridge->URLProtocolDidFailWithError(
            Error::errorWithDomainCodeUserInfo(PFURLErrorDomain, PFURLErrorResourceUnavailable, Value()));
        return task;
    }
    bridge->setProtocol(protocol);
    DispatchQueue::global()->async([protocol] { protocol->startLoading(); });
    return task;
}

}  // namespace pf
