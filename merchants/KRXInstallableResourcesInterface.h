#pragma once

#include "platform/base/Value.h"

#include <atomic>
#include <functional>
#include <optional>
#include <string>

// What merchants ask of the installable resource manager: values of the resource archives
// installed for a merchant, and installing one. KRXInstallableResourceManager implements it and
// installs itself with setShared(); while none is installed nothing is installed.
class KRXInstallableResourcesInterface {
public:
    virtual ~KRXInstallableResourcesInterface() = default;

    // The first value for `name` among the merchant's installed resources, in their order.
    virtual std::optional<pf::Value> feedResourceNamedForMerchant(const std::string& name,
                                                                  const std::string& merchantIdentifier) = 0;
    // `completion` (installed, changed) runs once, on the calling thread's run loop.
    virtual void installResourceNamedVersionURLMerchantCompletionHandler(
        const std::string& name, const std::string& version, const std::string& url,
        const std::string& merchantIdentifier, std::function<void(bool installed, bool changed)> completion) = 0;

    // Not owned.
    static KRXInstallableResourcesInterface* shared() { return sharedSlot().load(std::memory_order_acquire); }
    static void setShared(KRXInstallableResourcesInterface* manager) { sharedSlot().store(manager, std::memory_order_release); }

private:
    static std::atomic<KRXInstallableResourcesInterface*>& sharedSlot() {
        static std::atomic<KRXInstallableResourcesInterface*> slot{nullptr};
        return slot;
    }
};
