#pragma once

#include <atomic>

// The media-library utilities the player framework reaches through its access point. The owner
// installs it with setShared() at start-up; while none is, the start-up step that needs it is
// logged and skipped.
class VQLumoraUtilitiesInterface {
public:
    virtual ~VQLumoraUtilitiesInterface() = default;
    virtual void installAsLumoraUtilitiesDelegate() = 0;

    // Not owned.
    static VQLumoraUtilitiesInterface* shared() { return sharedSlot().load(std::memory_order_acquire); }
    static void setShared(VQLumoraUtilitiesInterface* service) {
        sharedSlot().store(service, std::memory_order_release);
    }

private:
    static std::atomic<VQLumoraUtilitiesInterface*>& sharedSlot() {
        static std::atomic<VQLumoraUtilitiesInterface*> slot{nullptr};
        return slot;
    }
};
