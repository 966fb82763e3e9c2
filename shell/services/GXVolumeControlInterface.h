#pragma once

#include <atomic>
#include <cstdint>

// Volume presses no screen took, for the player manager's volume handling. The owner installs
// it with setShared(); while none is, such presses stay unhandled.
class GXVolumeControlInterface {
public:
    virtual ~GXVolumeControlInterface() = default;
    // Whether the action (volume up, down or mute) was acted on.
    virtual bool handleVolumeRemoteAction(int32_t action) = 0;

    // Not owned.
    static GXVolumeControlInterface* shared() { return sharedSlot().load(std::memory_order_acquire); }
    static void setShared(GXVolumeControlInterface* service) { sharedSlot().store(service, std::memory_order_release); }

private:
    static std::atomic<GXVolumeControlInterface*>& sharedSlot() {
        static std::atomic<GXVolumeControlInterface*> slot{nullptr};
        return slot;
    }
};
