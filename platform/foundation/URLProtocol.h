#pragma once

#include "platform/base/Error.h"
#include "platform/base/Object.h"
#include "platform/foundation/CachedURLResponse.h"
#include "platform/foundation/URLRequest.h"
#include "platform/foundation/URLResponse.h"

#include <memory>

namespace pf {

class URLTask;
class URLTaskClient;

// What a protocol tells the loading system about its one request, in order: a response, the
// body in any number of pieces, then finished or failed.
class URLProtocolClient {
public:
    virtual ~URLProtocolClient() = default;
    virtual void URLProtocolDidReceiveResponseCacheStoragePolicy(const Ref<URLResponse>& response,
                                                                 URLCacheStoragePolicy policy) = 0;
    virtual void URLProtocolDidLoadData(const Bytes& data) = 0;
    virtual void URLProtocolDidFinishLoading() = 0;
    virtual void URLProtocolDidFailWithError(const Ref<Error>& error) = 0;
};

// One load served by code of the box rather than by the network: an instance per request,
// made by its class once the class accepted the request. startLoading runs once, on a worker
// thread; stopLoading when the load ends or is cancelled.
class URLProtocol : public Object {
public:
    URLProtocol(URLRequest request, std::shared_ptr<URLProtocolClient> client);

    const URLRequest& request() const { return _request; }
    const std::shared_ptr<URLProtocolClient>& client() const { return _client; }
    virtual void startLoading() = 0;
    virtual void stopLoading() {}

protected:
    ~URLProtocol() override;

private:
    URLRequest _request;
    std::shared_ptr<URLProtocolClient> _client;
};

// A kind of protocol: which requests it takes and how it makes an instance for one. Classes are
// registered by address and must outlive their registration.
class URLProtocolClass {
public:
    virtual ~URLProtocolClass() = default;
    virtual bool canInitWithRequest(const URLRequest& request) const = 0;
    virtual URLRequest canonicalRequestForRequest(const URLRequest& request) const { return request; }
    virtual Ref<URLProtocol> protocolForRequest(URLRequest request, std::shared_ptr<URLProtocolClient> client) const = 0;
};

// The registered classes, asked for every load of every URLLoader, the latest registered first.
class URLProtocolRegistry {
public:
    // Registering a class twice registers it once; unregistering an unknown class does nothing.
    static bool registerClass(const URLProtocolClass* protocolClass);
    static void unregisterClass(const URLProtocolClass* protocolClass);
    static const URLProtocolClass* classForRequest(const URLRequest& request);

    // The task when a registered class takes the request; null to let the network have it. A
    // plain URL response reaches the task's client as a 200 with the response's type and length.
    static Ref<URLTask> startTaskIfRegistered(const URLRequest& request, std::shared_ptr<URLTaskClient> client);
};

}  // namespace pf
