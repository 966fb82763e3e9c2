#pragma once

#include <atomic>

// The key-value store's monitoring. The owner installs it with setShared() at start-up; while none
// is, the start-up step that needs it is logged and skipped.
class KRXKeyValueStoreUtilitiesInterface {
public:
    virtual ~KRXKeyValueStoreUtilitiesInterface() = default;
    virtual void startMonitoringDefaultStore() = 0;

    // Not owned.
    static KRXKeyValueStoreUtilitiesInterface* shared() { return sharedSlot().load(std::memory_order_acquire); }
    static void setShared(KRXKeyValueStoreUtilitiesInterface* service) {
        sharedSlot().store(service, std::memory_order_release);
    }

private:
    static std::atomic<KRXKeyValueStoreUtilitiesInterface*>& sharedSlot() {
        static std::atomic<KRXKeyValueStoreUtilitiesInterface*> slot{nullptr};
        return slot;
    }
};
