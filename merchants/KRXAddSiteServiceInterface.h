#pragma once

#include <atomic>
#include <string>
#include <vector>

// What the merchant coordinator asks of the add-site service: the URLs of the sites the user
// added, each serving one vendor bag. KRXAddSiteService implements it and installs itself with
// setShared(); while none is installed there are no such sites.
class KRXAddSiteServiceInterface {
public:
    virtual ~KRXAddSiteServiceInterface() = default;
    virtual std::vector<std::string> extraInternetSites() = 0;

    // Not owned.
    static KRXAddSiteServiceInterface* shared() { return sharedSlot().load(std::memory_order_acquire); }
    static void setShared(KRXAddSiteServiceInterface* service) { sharedSlot().store(service, std::memory_order_release); }

private:
    static std::atomic<KRXAddSiteServiceInterface*>& sharedSlot() {
        static std::atomic<KRXAddSiteServiceInterface*> slot{nullptr};
        return slot;
    }
};
