#include "Duzuraz/DuzurazFacadeAPI.h"

#include "Duzuraz/DuzurazVizo.h"
#include "platform/foundation/DispatchQueue.h"
#include "vaz/app/velorn/VelornEventConnection.h"
#include "vaz/app/zud/Request.h"
#include "vaz/app/zud/Response.h"
#include "vaz/app/zud/StringMap.h"
#include "vaz/app/zud/ZUD.h"

pf::Ref<DuzurazFacadeAPI> DuzurazFacadeAPI::sharedInstance() {
    static pf::Ref<DuzurazFacadeAPI>* instance = new pf::Ref<DuzurazFacadeAPI>(pf::make<DuzurazFacadeAPI>());
    return *instance;
}

DuzurazFacadeAPI::DuzurazFacadeAPI()
    : _queue(pf::DispatchQueue::serial("com.duzuraz.velorn.bridge")),
      _facadeEventConnection(std::make_unique<duzuraz::zud::VelornFacadeConnectionSlot>()) {}

DuzurazFacadeAPI::~DuzurazFacadeAPI() = default;

void DuzurazFacadeAPI::invoke(const pf::URL& request) {
    pf::Ref<DuzurazFacadeAPI> protectedThis(this);
    _queue->async([protectedThis, request] { protectedThis->invokeAsync(request); });
}

void DuzurazFacadeAPI::invokeAsync(const pf::URL& request) {
    // The query may carry a password or a cookie: it is never logged.
    const std::string& query = request.query();
    if (query.empty()) return;
    std::function<void(const std::string&)> sink;
    {
        std::lock_guard guard(_sinkLock);
        sink = _sink;
    }
    if (sink) {
        sink(query);
        return;
    }
    std::shared_lock bridge(_bridgeLock);
    duzuraz::zud::ZUD* core = duzuraz::zud::ZUD::instance();
    if (!_bridgeOpen || !core) return;
    duzuraz::zud::StringMap arguments;
    if (!arguments.setQuery(query, true)) return;
    (void)core->send(duzuraz::zud::Request(&arguments));  // Outcomes come back as events.
}

void DuzurazFacadeAPI::objectsync() {
    if (!duzuraz::zud::ZUD::instance()) return;
    {
        // Open before the sync: its listeners may ask at once.
        std::unique_lock bridge(_bridgeLock);
        _bridgeOpen = true;
    }
    _facadeEventConnection->attach();
}

void DuzurazFacadeAPI::writeResponse(const std::string& json) { DuzurazVizo::sharedInstance()->gotEvent(json); }

void DuzurazFacadeAPI::cleanup() {
    {
        std::unique_lock bridge(_bridgeLock);
        _bridgeOpen = false;
    }
    _facadeEventConnection->detach();
}

bool DuzurazFacadeAPI::hasFacadeEventConnection() const { return _facadeEventConnection->isAttached(); }

void DuzurazFacadeAPI::setRequestSinkForTesting(std::function<void(const std::string& query)> sink) {
    std::lock_guard guard(_sinkLock);
    _sink = std::move(sink);
}
