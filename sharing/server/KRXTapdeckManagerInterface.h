#pragma once

#include "media/model/GXMediaPlayer.h"
#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <atomic>
#include <string>

// The Tapdeck manager (network remotes) as the request handlers, the shell's start-up and the
// remotes screen see it: the player that remote-control requests read and drive, the manager's
// start, and the remote apps waiting for a PIN or paired here. The defaults are a manager that
// knows no remote app.
// KRXTapdeckManager installs itself with setShared(); while none is installed there is no such
// player and the start-up step that needs it is logged and skipped.
class KRXTapdeckManagerInterface {
public:
    virtual ~KRXTapdeckManagerInterface() = default;
    virtual pf::Ref<GXMediaPlayer> touchablePlayer() = 0;
    // Makes the shared instance.
    virtual void start() = 0;

    // Each entry: GXTapdeckServiceNameKey, GXTapdeckDisplayNameKey, GXTapdeckDeviceTypeKey.
    virtual pf::Value pairableTapdecks() { return pf::Value(pf::Value::Array{}); }
    virtual pf::Value pairedTapdecks() { return pf::Value(pf::Value::Array{}); }
    virtual void pairWithTapdeckWithPIN(const std::string& serviceName, const std::string& pin) {
        (void)serviceName;
        (void)pin;
    }
    virtual void removePairableTapdeck(const std::string& serviceName) { (void)serviceName; }
    virtual bool removePairedTapdeck(const std::string& serviceName) {
        (void)serviceName;
        return false;
    }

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
