#include "radio/service/KRXRadioVisualEngagementController.h"

#include "media/player/GXScreenSaverNotifications.h"
#include "platform/advertising/PXAdmora.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/KRXLog.h"
#include "radio/service/KRXRadioDataClient.h"

namespace {

constexpr const char* kLog = kKRXRadioLogComponent;

// Follows the screen saver from its creation until it is freed.
class ScreenSaverVisualEngagement final : public pf::Object, public KRXRadioVisualEngagementController {
public:
    ScreenSaverVisualEngagement() {
        auto center = pf::NotificationCenter::defaultCenter();
        center->addObserverSelectorNameObject(this, &ScreenSaverVisualEngagement::_screenSaverActivated,
                                              kGXScreenSaverActivated, nullptr);
        center->addObserverSelectorNameObject(this, &ScreenSaverVisualEngagement::_screenSaverDismissed,
                                              kGXScreenSaverDismissed, nullptr);
    }

    bool isVisuallyEngaged() const override { return _visuallyEngaged; }

    void setVisuallyEngaged(bool engaged) override {
        if (engaged == _visuallyEngaged) return;
        _visuallyEngaged = engaged;
        _KRXLog(5, kLog, "Updating ad policy engine visual engagement: [%@].",
                engaged ? "visually engaged" : "not visually engaged");
        PXAdPolicyEngineSetVisuallyEngaged(KRXRadioDataClient::_clientBundleID(), engaged);
    }

private:
    ~ScreenSaverVisualEngagement() override { pf::NotificationCenter::defaultCenter()->removeObserver(this); }

    void _screenSaverActivated(pf::Notification*) {
        _KRXLog(5, kLog, "Screen saver activated.");
        setVisuallyEngaged(false);
    }
    void _screenSaverDismissed(pf::Notification*) {
        _KRXLog(5, kLog, "Screen saver dismissed.");
        setVisuallyEngaged(true);
    }

    bool _visuallyEngaged = false;
};

}  // namespace

pf::IRef<KRXRadioVisualEngagementController> KRXRadioVisualEngagementController::make() {
    if (Maker maker = makerSlot().load(std::memory_order_acquire)) return maker();
    return pf::IRef<KRXRadioVisualEngagementController>(pf::make<ScreenSaverVisualEngagement>());
}
