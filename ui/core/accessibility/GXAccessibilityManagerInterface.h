#pragma once

#include <atomic>

class GXEvent;

// The accessibility manager's first look at every event the shell handles (the screen reader's
// own gestures). The owner installs it with setShared(); while none is, events go on unseen.
class GXAccessibilityManagerInterface {
public:
    virtual ~GXAccessibilityManagerInterface() = default;
    // Whether it took the event.
    virtual bool handleEventAction(GXEvent& event) = 0;

    // Not owned.
    static GXAccessibilityManagerInterface* shared() { return sharedSlot().load(std::memory_order_acquire); }
    static void setShared(GXAccessibilityManagerInterface* service) {
        sharedSlot().store(service, std::memory_order_release);
    }

private:
    static std::atomic<GXAccessibilityManagerInterface*>& sharedSlot() {
        static std::atomic<GXAccessibilityManagerInterface*> slot{nullptr};
        return slot;
    }
};
