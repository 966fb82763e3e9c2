#pragma once

#include "settings/parental/GXParentalControlsPasscodeController.h"
#include "ui/controllers/GXMenuController.h"
#include "ui/lists/GXMenuListItemProvider.h"

#include <string>
#include <vector>

// The result of setting a passcode: "OK" after a match (the guarded controller follows), or
// "Try again" and "Cancel" after a mismatch. It ends its flow with a cancel unless the passcode
// was stored or the user tries again.
class GXParentalControlsPasscodeChangedController final : public GXMenuController, public GXMenuListItemProvider {
public:
    GXParentalControlsPasscodeChangedController(bool matched, pf::Ref<GXController> guarding,
                                                GXParentalControlsPasscodeController::Flow flow);

    bool passcodeMatched() const { return _passcodeMatched; }

    int64_t itemCount() override { return int64_t(_menuItemNameKeys.size()); }
    std::optional<std::string> titleForRow(int64_t row) override;
    pf::Ref<GXControl> itemForRow(int64_t row) override;
    void itemSelected(int64_t index) override;
    void wasPopped() override;

private:
    ~GXParentalControlsPasscodeChangedController() override;

    pf::Ref<GXController> _guardedController;
    bool _passcodeMatched;
    std::vector<std::string> _menuItemNameKeys;
    GXParentalControlsPasscodeController::Flow _flow;
    bool _handedOver = false;
};
