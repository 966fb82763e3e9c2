#pragma once

#include "platform/services/KRXLNSDiscovery.h"

#include <map>
#include <string>

// A discovery that finds what it is told to: announce and withdraw services, answer resolves
// (at once on the main loop, or when told), lose and regain the network. The manager's default
// until the network browser stands; tests script it.
class KRXLNSFakeDiscovery final : public pf::Object, public KRXLNSDiscovery {
public:
    KRXLNSFakeDiscovery();

    void announce(const pf::Ref<KRXLNSDataServerConfiguration>& configuration);
    void withdraw(const std::string& serviceName);
    // With automatic resolving (the default) a resolve succeeds on the next main-loop turn;
    // without, it waits for finishResolving.
    void setResolvesAutomatically(bool automatic) { _resolvesAutomatically = automatic; }
    void finishResolving(const std::string& serviceName, bool ok);
    void setNetworkAvailable(bool available);

    bool isBrowsing() const { return _listener != nullptr; }
    const std::string& groupID() const { return _groupID; }
    int resolveCount() const { return _resolveCount; }

    void startBrowsing(const std::string& groupID, bool includePhotoAppServers,
                       KRXLNSDiscoveryListener* listener) override;
    void stopBrowsing() override;
    void resolveService(const std::string& serviceName) override;

private:
    ~KRXLNSFakeDiscovery() override;

    KRXLNSDiscoveryListener* _listener = nullptr;
    std::string _groupID;
    bool _resolvesAutomatically = true;
    int _resolveCount = 0;
    // Announced services, told to a listener that starts browsing later.
    std::map<std::string, pf::Ref<KRXLNSDataServerConfiguration>> _services;
};
