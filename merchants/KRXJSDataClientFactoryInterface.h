#pragma once

#include "platform/base/Object.h"

#include <atomic>

class KRXDataClient;
class KRXMerchant;

// Makes the data client that serves a channel's items through its script (KRXJSDataClient).
// The channel runtime installs its maker with setShared(); while none is installed a channel's
// data server has no client.
class KRXJSDataClientFactoryInterface {
public:
    virtual ~KRXJSDataClientFactoryInterface() = default;
    virtual pf::Ref<KRXDataClient> dataClientForMerchant(const pf::Ref<KRXMerchant>& merchant) = 0;

    // Not owned.
    static KRXJSDataClientFactoryInterface* shared() { return sharedSlot().load(std::memory_order_acquire); }
    static void setShared(KRXJSDataClientFactoryInterface* factory) { sharedSlot().store(factory, std::memory_order_release); }

private:
    static std::atomic<KRXJSDataClientFactoryInterface*>& sharedSlot() {
        static std::atomic<KRXJSDataClientFactoryInterface*> slot{nullptr};
        return slot;
    }
};
