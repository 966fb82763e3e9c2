#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <atomic>
#include <cstdint>
#include <string>

class GXController;

// Posted by a passcode screen (as object) when the right passcode was typed, and when the user
// left it without one.
inline constexpr const char* GXPasscodeSuccessfullyEnteredNotification = "GXPasscodeSuccessfullyEnteredNotification";
inline constexpr const char* GXPasscodeEntryCanceledNotification = "GXPasscodeEntryCanceledNotification";

// What other screens ask of the parental passcode screen: one that shows `guarded` once the
// passcode is typed. GXParentalControlsPasscodeController installs its maker with setShared();
// while none is installed no guard can be made, and the guarded screen is not shown.
class GXParentalControlsPasscodeControllerInterface {
public:
    virtual ~GXParentalControlsPasscodeControllerInterface() = default;
    virtual pf::Ref<GXController> passcodeEntryControllerGuardingHideDigits(pf::Ref<GXController> guarded,
                                                                           bool hideDigits) = 0;
    // A passcode screen guarding nothing, in `mode` (0 enter), whose outcome its caller hears from
    // the two notifications above; `userInfo` rides along with them. Null when none can be made.
    virtual pf::Ref<GXController> passcodeControllerWithTitlePromptModeHideDigitsUserInfo(
        const std::string& title, const std::string& prompt, int32_t mode, bool hideDigits, const pf::Value& userInfo) {
        (void)title;
        (void)prompt;
        (void)mode;
        (void)hideDigits;
        (void)userInfo;
        return nullptr;
    }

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
