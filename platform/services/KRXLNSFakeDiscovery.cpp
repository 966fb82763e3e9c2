/*
 * Plays scripted discovery events to the one listener that is browsing. Announced services are
 * kept by name whether or not anyone listens, so a later start still reports them, while the other
 * events go unheard without a listener. A resolve is answered from a main-thread block or by an
 * explicit finish.
 */
#include "platform/services/KRXLNSFakeDiscovery.h"

#include "platform/services/KRXLNSDataServerConfiguration.h"
#include "platform/services/KRXLNSDataServerID.h"
#include "platform/services/KRXMainThread.h"

KRXLNSFakeDiscovery::KRXLNSFakeDiscovery() = default;

KRXLNSFakeDiscovery::~KRXLNSFakeDiscovery() = default;

void KRXLNSFakeDiscovery::announce(const pf::Ref<KRXLNSDataServerConfiguration>& configuration) {
    if (!configuration || !configuration->serverID()) return;
    _services[configuration->serverID()->serviceName()] = configuration;
    if (_listener) _listener->discoveryFoundService(configuration);
}

void KRXLNSFakeDiscovery::withdraw(const std::string& serviceName) {
    if (_services.erase(serviceName) == 0) return;
    if (_listener) _listener->discoveryLostService(serviceName);
}

void KRXLNSFakeDiscovery::finishResolving(const std::string& serviceName, bool ok) {
    // A service withdrawn between the request and the answer counts as unreachable, even when ok
    // is true.
    if (_listener) _listener->discoveryResolvedService(serviceName, ok && _services.count(serviceName));
}

void KRXLNSFakeDiscovery::setNetworkAvailable(bool available) {
    if (_listener) _listener->discoveryNetworkChanged(available);
}

void KRXLNSFakeDiscovery::startBrowsing(const std::string& groupID, bool,
                                        KRXLNSDiscoveryListener* listener) {
    _groupID = groupID;
    _listener = listener;
    // Walks a copy, because the listener may announce or withdraw from inside the callback; it may
    // also stop browsing, hence the test in each round.
    auto services = _services;
    for (auto& [name, configuration] : services) {
        if (_listener) _listener->discoveryFoundService(configuration);
    }
}

void KRXLNSFakeDiscovery::stopBrowsing() {
    _listener = nullptr;
    _groupID.clear();
}

void KRXLNSFakeDiscovery::resolveService(const std::string& serviceName) {
    ++_resolveCount;
    if (!_resolvesAutomatically) return;
    // Weak, so a pending answer does not keep the discovery alive.
    pf::Weak<KRXLNSFakeDiscovery> weakThis(this);
    KRXPerformBlockOnMainThread([weakThis, serviceName] {
        if (auto discovery = weakThis.strongRef()) discovery->finishResolving(serviceName, true);
    });
}
