#pragma once

#include "platform/base/Object.h"

#include <atomic>

class GXController;

// First-run set-up: its manager, and the screen it starts with. The owner installs it with
// setShared() at start-up; while none is, the start-up step that needs it is logged and skipped.
class KRXYDDeviceSetupManagerInterface {
public:
    virtual ~KRXYDDeviceSetupManagerInterface() = default;
    virtual void start() = 0;
    virtual pf::Ref<GXController> makeSetupWelcomeController() = 0;

    // Not owned.
    static KRXYDDeviceSetupManagerInterface* shared() { return sharedSlot().load(std::memory_order_acquire); }
    static void setShared(KRXYDDeviceSetupManagerInterface* service) {
        sharedSlot().store(service, std::memory_order_release);
    }

private:
    static std::atomic<KRXYDDeviceSetupManagerInterface*>& sharedSlot() {
        static std::atomic<KRXYDDeviceSetupManagerInterface*> slot{nullptr};
        return slot;
    }
};
