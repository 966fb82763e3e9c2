#pragma once

#include "platform/base/Object.h"

#include <atomic>

class GXController;

// The network screens the Settings application builds above this library, as the wireless
// chooser reaches them: the advanced screen of the network the box is on. The Settings
// application installs one with setShared(); while none is installed the chooser's current-network
// row only plays the limit sound. Main thread.
class KRXHXNetworkScreensInterface {
public:
    virtual ~KRXHXNetworkScreensInterface() = default;
    // Null when there is no such screen.
    virtual pf::Ref<GXController> advancedViewControllerForWireless(bool wireless) = 0;

    // Not owned.
    static KRXHXNetworkScreensInterface* shared() { return sharedSlot().load(std::memory_order_acquire); }
    static void setShared(KRXHXNetworkScreensInterface* screens) {
        sharedSlot().store(screens, std::memory_order_release);
    }

private:
    static std::atomic<KRXHXNetworkScreensInterface*>& sharedSlot() {
        static std::atomic<KRXHXNetworkScreensInterface*> slot{nullptr};
        return slot;
    }
};
