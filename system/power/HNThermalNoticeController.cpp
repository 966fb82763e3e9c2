/*
 * Puts up a thermal alert and, for as long as it exists unpopped, keeps signalling user activity.
 * A repeating timer started in the constructor drives _simulateActivity(), which holds off
 * background tasks, may show the thermal level and posts the user-action notification. The timer
 * ends when the controller is popped or destroyed, whichever comes first.
 */
#include "system/power/HNThermalNoticeController.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Timer.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "system/power/HNThermalIndicatorControl.h"
#include "ui/controllers/GXPopUpManager.h"
#include "ui/controls/GXAlertControl.h"
#include "ui/core/foundation/GXBackgroundTaskManager.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"

namespace {

// Bottom right, a tenth of the pop-up area's shorter side each way, up for 15 s.
constexpr uint32_t kIndicatorPosition = 10;
constexpr double kIndicatorProportion = 0.1;
constexpr double kIndicatorTimeout = 15.0;

}  // namespace

HNThermalNoticeController::HNThermalNoticeController() {
    setView(GXAlertControl::alertOfTypeTitledPrimaryTextSecondaryText(
        2, std::nullopt, GXLocalizedString("HNThermalNotificationText"),
        GXLocalizedString("HNThermalNotificationSubtext")));
    // The controller owns the timer, so the block must not own the controller, or the destructor
    // that stops the timer would never run.
    pf::Weak<HNThermalNoticeController> weakThis(this);
    _activityTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(
        kActivityInterval, true, [weakThis](pf::Timer*) {
            if (auto self = weakThis.strongRef()) self->_simulateActivity();
        });
}

HNThermalNoticeController::~HNThermalNoticeController() {
    // Covers a controller that goes away without being popped; after wasPopped() the pointer is
    // already null.
    if (_activityTimer) _activityTimer->invalidate();
}

// Answers true to every event without looking at it, so no event triggers an action here.
bool HNThermalNoticeController::gxEventAction(GXEvent&) { return true; }

void HNThermalNoticeController::wasPopped() {
    // Stopped here because the controller can outlive its pop while others still hold it, and
    // would otherwise go on signalling activity.
    if (_activityTimer) _activityTimer->invalidate();
    _activityTimer = nullptr;
    GXViewController::wasPopped();
}

// First runs one full interval after construction, not at once.
void HNThermalNoticeController::_simulateActivity() {
    GXBackgroundTaskManager::holdOffBackgroundTasks();
    showThermalLevelPopup();
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXUserActionNotification, nullptr);
}

void HNThermalNoticeController::showThermalLevelPopup() {
    // With the preference unset the default is false, so no pop-up appears; the other two activity
    // steps happen regardless.
    if (!sharedDorvanePreferences()->boolForKeyDefaultValue("KRXShowThermalLevel", false)) return;
    pf::Value options =
        pf::Value::dictionary({{kGXPopUpPostImmediately, true}, {kGXPopUpTimeoutValueKey, kIndicatorTimeout}});
    // A new control is made for each pop-up and reads the level during its own layout, so no level
    // is passed in.
    GXPopUpManager::sharedInstance()->postPopUpWithControlIdentifierPositionSizeOptions(
        pf::make<HNThermalIndicatorControl>(), kIndicatorIdentifier, kIndicatorPosition,
        pf::Size{kIndicatorProportion, kIndicatorProportion}, options);
}
