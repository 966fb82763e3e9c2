#pragma once

#include "platform/base/Value.h"

#include <atomic>
#include <string>

// What the control library asks of the media-store merchant ("lmrs"): a value of its installed
// resource archives by name (a string for text), or the name itself while it installs its
// resources or when no archive has it. The shell installs its merchant with setShared().
class GXStoreMerchantInterface {
public:
    virtual ~GXStoreMerchantInterface() = default;
    virtual pf::Value feedResourceNamed(const std::string& name) = 0;

    // The store merchant, or null while there is none. Not owned.
    static GXStoreMerchantInterface* shared() { return sharedSlot().load(std::memory_order_acquire); }
    static void setShared(GXStoreMerchantInterface* merchant) {
        sharedSlot().store(merchant, std::memory_order_release);
    }

private:
    static std::atomic<GXStoreMerchantInterface*>& sharedSlot() {
        static std::atomic<GXStoreMerchantInterface*> slot{nullptr};
        return slot;
    }
};
