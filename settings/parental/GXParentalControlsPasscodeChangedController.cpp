/*
 * Shows the outcome of a passcode change as a short menu and turns the chosen row into a move on
 * the controller stack. The constructor picks the rows from the match result, and itemSelected
 * maps them to continuing, trying again or leaving. The flow received from the confirm step is
 * passed on to a new set screen or used in wasPopped to report a cancel.
 */
#include "settings/parental/GXParentalControlsPasscodeChangedController.h"

#include "platform/foundation/NotificationCenter.h"
#include "settings/parental/GXParentalControlsPasscodeControllerInterface.h"
#include "settings/parental/KRXParentalPasscodeStore.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/lists/GXListControl.h"
#include "ui/lists/GXMenuItem.h"

GXParentalControlsPasscodeChangedController::GXParentalControlsPasscodeChangedController(
    bool matched, pf::Ref<GXController> guarding, GXParentalControlsPasscodeController::Flow flow)
    : _guardedController(std::move(guarding)), _passcodeMatched(matched), _flow(std::move(flow)) {
    if (matched)
        _menuItemNameKeys = {"OK"};
    else
        _menuItemNameKeys = {"GXParentalControlsPasscodeTryAgainItem", "Cancel"};
    // The row keys must be in place before the reload below, because itemCount answers from them.
    setUseCenteredLayout(true);
    list()->setDatasource(pf::IWeak<GXMenuListItemProvider>(this));
    list()->reload();
}

GXParentalControlsPasscodeChangedController::~GXParentalControlsPasscodeChangedController() = default;

std::optional<std::string> GXParentalControlsPasscodeChangedController::titleForRow(int64_t row) {
    // The negative test comes first because the cast to size_t would turn -1 into a huge index.
    if (row < 0 || size_t(row) >= _menuItemNameKeys.size()) return std::nullopt;
    return GXLocalizedString(_menuItemNameKeys[size_t(row)]);
}

pf::Ref<GXControl> GXParentalControlsPasscodeChangedController::itemForRow(int64_t row) {
    auto item = GXMenuItem::control();
    item->setTextWithAttributes(titleForRow(row).value_or(""), item->centeredTextAttributes());
    return item;
}

void GXParentalControlsPasscodeChangedController::itemSelected(int64_t row) {
    pf::Ref<GXParentalControlsPasscodeChangedController> protectedThis(this);
    GXControllerStack* stack = this->stack();
    if (!stack) return;
    // Both menus share one numbering: 0 continue, 1 try again, 2 cancel. After a match row 0 stays
    // 0; after a mismatch "Try again" (row 0) becomes 1 and "Cancel" (row 1) becomes 2.
    const int64_t action = _passcodeMatched ? row : row + 1;
    pf::Ref<GXController> self(this);
    if (action == 0) {
        if (_guardedController)
            stack->replaceController(self, _guardedController);
        else
            stack->removeController(self);
    } else if (action == 1) {
        // Asked at the moment of the retry, so the wording follows what the store holds now:
        // "change" with a passcode stored, "set" without one.
        bool hasPasscode = KRXParentalPasscodeStore::passcode().has_value();
        const char* title = hasPasscode ? "GXParentalControlsPasscodeChangeTitle" : "GXParentalControlsPasscodeSetTitle";
        const char* prompt = hasPasscode ? "GXParentalControlsPasscodeChangePrompt" : "GXParentalControlsPasscodeSetPrompt";
        auto again = pf::make<GXParentalControlsPasscodeController>(GXLocalizedString(title), GXLocalizedString(prompt),
                                                                    GXParentalControlsPasscodeController::kModeSet,
                                                                    _guardedController, true);
        again->joinFlow(_flow);
        // Set before the replacement, so that wasPopped does not report a cancel for a flow that
        // goes on in the new screen.
        _handedOver = true;
        stack->replaceController(self, again);
    } else if (action == 2) {
        stack->removeController(self);
    }
}

void GXParentalControlsPasscodeChangedController::wasPopped() {
    pf::Ref<GXParentalControlsPasscodeChangedController> protectedThis(this);
    // A stored passcode already ended the flow with its success.
    if (!_passcodeMatched && !_handedOver)
        pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(
            GXPasscodeEntryCanceledNotification, _flow.origin.get(), _flow.userInfo);
    GXMenuController::wasPopped();
}
