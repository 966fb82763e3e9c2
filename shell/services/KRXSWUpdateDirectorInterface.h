#pragma once

#include <atomic>

// Software update. The owner installs it with setShared() at start-up; while none is, the start-up
// step that needs it is logged and skipped.
class KRXSWUpdateDirectorInterface {
public:
    virtual ~KRXSWUpdateDirectorInterface() = default;
    // Makes the shared instance.
    virtual void start() = 0;

    // Not owned.
    static KRXSWUpdateDirectorInterface* shared() { return sharedSlot().load(std::memory_order_acquire); }
    static void setShared(KRXSWUpdateDirectorInterface* service) {
        sharedSlot().store(service, std::memory_order_release);
    }

private:
    static std::atomic<KRXSWUpdateDirectorInterface*>& sharedSlot() {
        static std::atomic<KRXSWUpdateDirectorInterface*> slot{nullptr};
        return slot;
    }
};
