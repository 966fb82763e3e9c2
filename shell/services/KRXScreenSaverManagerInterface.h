#pragma once

#include <atomic>

// The screen-saver manager. The owner installs it with setShared() at start-up; while none is, the
// start-up step that needs it is logged and skipped.
class KRXScreenSaverManagerInterface {
public:
    virtual ~KRXScreenSaverManagerInterface() = default;
    virtual void enable() = 0;

    // Not owned.
    static KRXScreenSaverManagerInterface* shared() { return sharedSlot().load(std::memory_order_acquire); }
    static void setShared(KRXScreenSaverManagerInterface* service) {
        sharedSlot().store(service, std::memory_order_release);
    }

private:
    static std::atomic<KRXScreenSaverManagerInterface*>& sharedSlot() {
        static std::atomic<KRXScreenSaverManagerInterface*> slot{nullptr};
        return slot;
    }
};
