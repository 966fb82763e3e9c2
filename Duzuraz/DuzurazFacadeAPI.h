#pragma once

#include "platform/base/Object.h"
#include "platform/foundation/URL.h"

#include <functional>
#include <mutex>
#include <shared_mutex>
#include <string>

namespace pf {
class DispatchQueue;
}
namespace duzuraz::zud {
class VelornFacadeConnectionSlot;
}

// The facade's end of the bridge protocol, as an endpoint without a connection.
class VelornBridgeAPI : public pf::Object {
public:
    virtual void objectsync() {}
    virtual void writeResponse(const std::string& json) {}
    virtual void cleanup() {}
};

// The facade's one endpoint: hands the bridge objects' requests to the bridge and the bridge's
// replies and events to DuzurazVizo. Requests run one at a time on the queue
// "com.duzuraz.velorn.bridge", in the order they were made (a request made on that queue waits
// behind the one running), so sets of one property reach the bridge in order.
class DuzurazFacadeAPI final : public VelornBridgeAPI {
public:
    static pf::Ref<DuzurazFacadeAPI> sharedInstance();

    // Queues the request whose URL carries the query; returns at once.
    void invoke(const pf::URL& request);
    // On the queue: the URL's query, still encoded, decoded into the bridge's arguments and sent.
    // Nothing is sent without a query, or outside the span from objectsync to cleanup (the bridge
    // calls cleanup as it stops, and the core goes soon after).
    void invokeAsync(const pf::URL& request);

    // Attaches the facade's event connection when there is none and the bridge runs; the bridge's
    // initial object sync arrives through it before this returns.
    void objectsync() override;
    void writeResponse(const std::string& json) override;
    void cleanup() override;
    bool hasFacadeEventConnection() const;

    // Tests take the query texts in place of the bridge; none restores the bridge.
    void setRequestSinkForTesting(std::function<void(const std::string& query)> sink);
    const pf::Ref<pf::DispatchQueue>& requestQueue() const { return _queue; }

    DuzurazFacadeAPI();
    ~DuzurazFacadeAPI() override;

private:
    pf::Ref<pf::DispatchQueue> _queue;
    std::unique_ptr<duzuraz::zud::VelornFacadeConnectionSlot> _facadeEventConnection;
    // Held shared while a request is in the core, so cleanup waits for it: a request that took
    // the core just before its stop cannot reach it after it has gone.
    std::shared_mutex _bridgeLock;
    bool _bridgeOpen = false;
    mutable std::mutex _sinkLock;
    std::function<void(const std::string&)> _sink;
};
