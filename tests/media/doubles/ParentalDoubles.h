#pragma once

#include "media/model/GXParentalControlManagerInterface.h"
#include "settings/parental/GXParentalControlsPasscodeControllerInterface.h"
#include "ui/controllers/GXController.h"

// Parental controls, switched on, that give every asset the access mode `mode`.
class ParentalModeForEveryAsset final : public GXParentalControlManagerInterface {
public:
    bool accessControlEnabled() override { return true; }
    int32_t computeAccessModeForAsset(const GXMediaAsset&) override { return mode; }
    int32_t mode = 0;
};

// Makes a plain screen as the passcode screen and keeps what it was asked to guard.
class PasscodeScreenMaker final : public GXParentalControlsPasscodeControllerInterface {
public:
    pf::Ref<GXController> passcodeEntryControllerGuardingHideDigits(pf::Ref<GXController> guarded, bool hide) override {
        this->guarded = guarded;
        hidden = hide;
        screen = pf::make<GXController>();
        return screen;
    }
    pf::Ref<GXController> guarded, screen;
    bool hidden = false;
};
