#pragma once

#include <atomic>
#include <string>

// Store demo mode. The owner installs it with setShared() at start-up; while none is, the start-up
// step that needs it is logged and skipped.
class KRXRetailDemoModeManagerInterface {
public:
    virtual ~KRXRetailDemoModeManagerInterface() = default;
    virtual void checkAndStart() = 0;
    // Where the store demo keeps what it fetched; leaving demo mode deletes it. "" for none.
    virtual std::string retailDemoCacheDir() { return ""; }

    // Not owned.
    static KRXRetailDemoModeManagerInterface* shared() { return sharedSlot().load(std::memory_order_acquire); }
    static void setShared(KRXRetailDemoModeManagerInterface* service) {
        sharedSlot().store(service, std::memory_order_release);
    }

private:
    static std::atomic<KRXRetailDemoModeManagerInterface*>& sharedSlot() {
        static std::atomic<KRXRetailDemoModeManagerInterface*> slot{nullptr};
        return slot;
    }
};
