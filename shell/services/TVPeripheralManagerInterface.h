#pragma once

#include <atomic>

// The remote peripherals (infrared receiver, Bluetooth remotes): their management starts once per
// start-up. The owner installs it with setShared() at start-up; while none is, the start-up step
// that needs it is logged and skipped.
class TVPeripheralManagerInterface {
public:
    virtual ~TVPeripheralManagerInterface() = default;
    virtual void startManagement() = 0;

    // Not owned.
    static TVPeripheralManagerInterface* shared() { return sharedSlot().load(std::memory_order_acquire); }
    static void setShared(TVPeripheralManagerInterface* service) {
        sharedSlot().store(service, std::memory_order_release);
    }

private:
    static std::atomic<TVPeripheralManagerInterface*>& sharedSlot() {
        static std::atomic<TVPeripheralManagerInterface*> slot{nullptr};
        return slot;
    }
};
