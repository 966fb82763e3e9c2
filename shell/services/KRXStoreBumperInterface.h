#pragma once

#include <atomic>

// The cloud client's store bumper configuration. The owner installs it with setShared() at start-
// up; while none is, the start-up step that needs it is logged and skipped.
class KRXStoreBumperInterface {
public:
    virtual ~KRXStoreBumperInterface() = default;
    virtual void loadStoreBumperConfiguration() = 0;

    // Not owned.
    static KRXStoreBumperInterface* shared() { return sharedSlot().load(std::memory_order_acquire); }
    static void setShared(KRXStoreBumperInterface* service) {
        sharedSlot().store(service, std::memory_order_release);
    }

private:
    static std::atomic<KRXStoreBumperInterface*>& sharedSlot() {
        static std::atomic<KRXStoreBumperInterface*> slot{nullptr};
        return slot;
    }
};
