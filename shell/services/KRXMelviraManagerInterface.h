#pragma once

#include <atomic>
#include <string>

// The wireless speakers. The owner installs it with setShared() at start-up; while none is, the
// start-up step that needs it is logged and skipped.
class KRXMelviraManagerInterface {
public:
    virtual ~KRXMelviraManagerInterface() = default;
    // Makes the shared instance.
    virtual void start() = 0;
    // The identifier the box announces itself by to the speakers' service; "" while unknown.
    virtual std::string lintroDeviceID() { return ""; }

    // Not owned.
    static KRXMelviraManagerInterface* shared() { return sharedSlot().load(std::memory_order_acquire); }
    static void setShared(KRXMelviraManagerInterface* service) {
        sharedSlot().store(service, std::memory_order_release);
    }

private:
    static std::atomic<KRXMelviraManagerInterface*>& sharedSlot() {
        static std::atomic<KRXMelviraManagerInterface*> slot{nullptr};
        return slot;
    }
};
