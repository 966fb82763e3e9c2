#pragma once

#include <atomic>
#include <string>

// The authentication managers, by class name. The owner installs it with setShared() at start-up;
// while none is, the start-up step that needs it is logged and skipped.
class GXAuthenticationManagerInterface {
public:
    virtual ~GXAuthenticationManagerInterface() = default;
    virtual void registerManager(const std::string& className) = 0;

    // Not owned.
    static GXAuthenticationManagerInterface* shared() { return sharedSlot().load(std::memory_order_acquire); }
    static void setShared(GXAuthenticationManagerInterface* service) {
        sharedSlot().store(service, std::memory_order_release);
    }

private:
    static std::atomic<GXAuthenticationManagerInterface*>& sharedSlot() {
        static std::atomic<GXAuthenticationManagerInterface*> slot{nullptr};
        return slot;
    }
};
