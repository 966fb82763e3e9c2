#pragma once

#include "ui/controllers/GXController.h"

#include <atomic>

// The message service. The owner installs it with setShared() at start-up; while none is, the
// start-up step that needs it is logged and skipped.
class HNMessagesControllerInterface {
public:
    virtual ~HNMessagesControllerInterface() = default;
    // Makes the shared instance.
    virtual void start() = 0;
    // The what's-new screen; none until the service has one.
    virtual pf::Ref<GXController> makeNewFeaturesController() { return pf::Ref<GXController>(); }

    // Not owned.
    static HNMessagesControllerInterface* shared() { return sharedSlot().load(std::memory_order_acquire); }
    static void setShared(HNMessagesControllerInterface* service) {
        sharedSlot().store(service, std::memory_order_release);
    }

private:
    static std::atomic<HNMessagesControllerInterface*>& sharedSlot() {
        static std::atomic<HNMessagesControllerInterface*> slot{nullptr};
        return slot;
    }
};
