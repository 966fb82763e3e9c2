#pragma once

#include "platform/base/Object.h"

#include <atomic>

class GXController;

// What other screens ask of the parental passcode screen: one that shows `guarded` once the
// passcode is typed. GXParentalControlsPasscodeController installs its maker with setShared();
// while none is installed no guard can be made, and the guarded screen is not shown.
class GXParentalControlsPasscodeControllerInterface {
public:
    virtual ~GXParentalControlsPasscodeControllerInterface() = default;
    virtual pf::Ref<GXController> passcodeEntryControllerGuardingHideDigits(pf::Ref<GXController> guarded,
                                                                           bool hideDigits) = 0;

    // Not owned.
    static GXParentalControlsPasscodeControllerInterface* shared() { return sharedSlot().load(std::memory_order_acquire); }
    static void setShared(GXParentalControlsPasscodeControllerInterface* maker) {
        sharedSlot().store(maker, std::memory_order_release);
    }

private:
    static std::atomic<GXParentalControlsPasscodeControllerInterface*>& sharedSlot() {
        static std::atomic<GXParentalControlsPasscodeControllerInterface*> slot{nullptr};
        return slot;
    }
};
