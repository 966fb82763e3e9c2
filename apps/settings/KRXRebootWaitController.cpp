#include "apps/settings/KRXRebootWaitController.h"

#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Timer.h"
#include "system/softwareupdate/KRXSWUProgressView.h"
#include "system/softwareupdate/KRXSWUScreenMakers.h"
#include "system/softwareupdate/KRXSWUpdateEngine.h"
#include "ui/core/foundation/GXBackgroundTaskManager.h"
#include "ui/core/foundation/GXScreenSaverNotifications.h"

namespace {

class RebootWaitScreens final : public KRXSWURebootWaitScreenMaker {
public:
    pf::Ref<GXController> makeRebootWaitScreen() override {
        return pf::Ref<GXController>(pf::make<KRXRebootWaitController>());
    }
    std::string secondaryProgressImagePath(GXController& screen) override {
        auto* wait = dynamic_cast<KRXRebootWaitController*>(&screen);
        return wait ? wait->secondaryProgressImagePath() : std::string();
    }
};

void postUserAction() {
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXUserActionNotification, nullptr);
}

}  // namespace

void KRXRebootWaitController::installScreenMaker() {
    static auto* screens = new RebootWaitScreens;  // lives until exit, as the slot does not own it
    KRXSWURebootWaitScreenMaker::setShared(screens);
}

KRXRebootWaitController::KRXRebootWaitController() : _progressView(pf::make<KRXSWUProgressView>(true)) {
    setView(_progressView);
    // Counted on the monotonic clock, so that a clock set during the apply cannot let the saver in.
    _holdoffTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(kHoldOffInterval, true,
                                                                                   [](pf::Timer*) { holdOff(); });
    // Background work is held off from the start too, not only from the first 25 s on.
    holdOff();
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(kGXScreenSaverDismiss, this);
    pf::NotificationCenter::defaultCenter()->addObserverSelectorNameObject(this, &KRXRebootWaitController::progress,
                                                                           KRXSWUProgress, nullptr);
}

KRXRebootWaitController::~KRXRebootWaitController() {
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
    if (_holdoffTimer) _holdoffTimer->invalidate();
}

void KRXRebootWaitController::holdOff() {
    GXBackgroundTaskManager::holdOffBackgroundTasks();
    postUserAction();
}

std::string KRXRebootWaitController::secondaryProgressImagePath() const {
    return _progressView ? _progressView->secondaryProgressImagePath() : std::string();
}

bool KRXRebootWaitController::gxEventAction(GXEvent&) { return true; }

void KRXRebootWaitController::wasPopped() {
    if (_holdoffTimer) _holdoffTimer->invalidate();
    _holdoffTimer = nullptr;
    GXViewController::wasPopped();
}

void KRXRebootWaitController::progress(pf::Notification* notification) {
    if (!notification || !_progressView) return;
    const pf::Value& amount = notification->userInfo()[KRXSWUProgressAmountKey];
    if (amount.isNumber()) _progressView->setPercentComplete(float(amount.doubleValue()));
}
