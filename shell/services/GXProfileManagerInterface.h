#pragma once

#include <atomic>

// Configuration profiles. The owner installs it with setShared() at start-up; while none is, the
// start-up step that needs it is logged and skipped.
class GXProfileManagerInterface {
public:
    virtual ~GXProfileManagerInterface() = default;
    virtual void startWatchingForConfigurationChanges() = 0;

    // Not owned.
    static GXProfileManagerInterface* shared() { return sharedSlot().load(std::memory_order_acquire); }
    static void setShared(GXProfileManagerInterface* service) {
        sharedSlot().store(service, std::memory_order_release);
    }

private:
    static std::atomic<GXProfileManagerInterface*>& sharedSlot() {
        static std::atomic<GXProfileManagerInterface*> slot{nullptr};
        return slot;
    }
};
