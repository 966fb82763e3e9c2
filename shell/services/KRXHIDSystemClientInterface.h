#pragma once

#include <atomic>
#include <string>

// The infrared receiver's side of the HID service: its firmware version as two dot-separated
// parts. The shell installs its client with setShared(); mcuVersion() answers "FF.FF" while
// there is none.
class KRXHIDSystemClientInterface {
public:
    virtual ~KRXHIDSystemClientInterface() = default;
    virtual std::string mcuVersion() = 0;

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
