#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <atomic>
#include <cstdint>
#include <functional>

class GXController;
class GXPhotoMediaAsset;

// A computer's photo library as the single-photo chooser opens it: the Computers appliance,
// which sits above the Settings screens, installs its photo screen with setShared() at start-up.
// Without it a computer cannot be browsed from Settings.
class SettingsPhotoQueryControllerMaker {
public:
    using PhotoBlock = std::function<void(const pf::Ref<GXPhotoMediaAsset>& photo)>;

    virtual ~SettingsPhotoQueryControllerMaker() = default;
    // The screen of the computer `serverID` in `mode`, whose chosen photo goes to `photoBlock`.
    virtual pf::Ref<GXController> makePhotoQueryController(int32_t mode, const pf::Value& serverID, PhotoBlock photoBlock) = 0;

    // Not owned.
    static SettingsPhotoQueryControllerMaker* shared() { return sharedSlot().load(std::memory_order_acquire); }
    static void setShared(SettingsPhotoQueryControllerMaker* maker) { sharedSlot().store(maker, std::memory_order_release); }

private:
    static std::atomic<SettingsPhotoQueryControllerMaker*>& sharedSlot() {
        static std::atomic<SettingsPhotoQueryControllerMaker*> slot{nullptr};
        return slot;
    }
};
