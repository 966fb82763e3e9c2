#pragma once

#include <atomic>
#include <string>

// The infrared receiver's side of the HID service: its firmware version as two dot-separated
// parts, the box's status light and the display's wake-up. The shell installs its client with
// setShared(); mcuVersion() answers "FF.FF" while there is none, and the light and the display
// are left alone.
class KRXHIDSystemClientInterface {
public:
    virtual ~KRXHIDSystemClientInterface() = default;
    virtual std::string mcuVersion() = 0;
    virtual void setSILState_Starting() {}
    virtual void setSILState_On() {}
    virtual void wakeDisplay() {}

    static KRXHIDSystemClientInterface* shared() { return sharedSlot().load(std::memory_order_acquire); }
    static void setShared(KRXHIDSystemClientInterface* client) {
        sharedSlot().store(client, std::memory_order_release);
    }
    static std::string sharedMCUVersion() {
        auto* client = shared();
        return client ? client->mcuVersion() : std::string("FF.FF");
    }

private:
    static std::atomic<KRXHIDSystemClientInterface*>& sharedSlot() {
        static std::atomic<KRXHIDSystemClientInterface*> slot{nullptr};
        return slot;
    }
};
