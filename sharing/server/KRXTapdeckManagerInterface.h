#pragma once

#include "media/model/GXMediaPlayer.h"
#include "platform/base/Object.h"

#include <atomic>

// The Tapdeck manager (network remotes) as the request handlers and the shell's start-up see it:
// the player that remote-control requests read and drive, and the manager's start.
// KRXTapdeckManager installs itself with setShared(); while none is installed there is no such
// player and the start-up step that needs it is logged and skipped.
class KRXTapdeckManagerInterface {
public:
    virtual ~KRXTapdeckManagerInterface() = default;
    virtual pf::Ref<GXMediaPlayer> touchablePlayer() = 0;
    // Makes the shared instance.
    virtual void start() = 0;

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
