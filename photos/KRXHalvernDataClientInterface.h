#pragma once

#include <atomic>

// The cloud photo service's data client. The owner installs it with setShared() at start-up; while
// none is, the start-up step that needs it is logged and skipped.
class KRXHalvernDataClientInterface {
public:
    virtual ~KRXHalvernDataClientInterface() = default;
    virtual void registerWithDefaultServerAndConnect() = 0;

    // Not owned.
    static KRXHalvernDataClientInterface* shared() { return sharedSlot().load(std::memory_order_acquire); }
    static void setShared(KRXHalvernDataClientInterface* service) {
        sharedSlot().store(service, std::memory_order_release);
    }

private:
    static std::atomic<KRXHalvernDataClientInterface*>& sharedSlot() {
        static std::atomic<KRXHalvernDataClientInterface*> slot{nullptr};
        return slot;
    }
};
