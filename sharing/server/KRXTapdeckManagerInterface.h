#pragma once

#include "media/player/GXMediaPlayer.h"
#include "platform/base/Object.h"

#include <atomic>



// What the request handlers ask of the Tapdeck manager: the player that remote-control requests
// read and drive. KRXTapdeckManager installs itself with setShared(); while none is installed
// there is no such player.
class KRXTapdeckManagerInterface {
public:
    virtual ~KRXTapdeckManagerInterface() = default;
    virtual pf::Ref<GXMediaPlayer> touchablePlayer() = 0;

    static pf::Ref<GXMediaPlayer> sharedTouchablePlayer() {
        auto* manager = shared();
        return manager ? manager->touchablePlayer() : nullptr;
    }

    // Not owned.
    static KRXTapdeckManagerInterface* shared() { return sharedSlot().load(std::memory_order_acquire); }
    static void setShared(KRXTapdeckManagerInterface* manager) { sharedSlot().store(manager, std::memory_order_release); }

private:
    static std::atomic<KRXTapdeckManagerInterface*>& sharedSlot() {
        static std::atomic<KRXTapdeckManagerInterface*> slot{nullptr};
        return slot;
    }
};
