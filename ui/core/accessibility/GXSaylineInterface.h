#pragma once

#include <atomic>

// The screen reader. The owner installs it with setShared() at start-up; while none is, the start-
// up step that needs it is logged and skipped.
class GXSaylineInterface {
public:
    virtual ~GXSaylineInterface() = default;
    // Makes the shared instance.
    virtual void start() = 0;

    // Not owned.
    static GXSaylineInterface* shared() { return sharedSlot().load(std::memory_order_acquire); }
    static void setShared(GXSaylineInterface* service) {
        sharedSlot().store(service, std::memory_order_release);
    }

private:
    static std::atomic<GXSaylineInterface*>& sharedSlot() {
        static std::atomic<GXSaylineInterface*> slot{nullptr};
        return slot;
    }
};
