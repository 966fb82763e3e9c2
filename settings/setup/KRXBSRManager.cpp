/*
 * Listens for the remote's recovery notification and either puts the display back to automatic or
 * runs a recovery controller in a modal dialog. Both public entries build a controller and hand it
 * to one method, which turns away a second screen while a flag is set and clears the flag once the
 * dialog call returns.
 */
#include "settings/setup/KRXBSRManager.h"

#include "ui/core/foundation/GXScreenSaverNotifications.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/KRXLog.h"
#include "settings/setup/KRXBSRManagerInterface.h"
#include "ui/controls/GXStatusAlertControl.h"
#include "ui/controllers/GXDialog.h"
#include "ui/core/display/GXDisplayManager.h"
#include "ui/core/display/GXDisplayMode.h"
#include "ui/core/foundation/GXSoundHandler.h"
#include "ui/widgets/KRXHIDSystemClientInterface.h"

namespace {

constexpr int32_t kSoundSelect = 1;
constexpr int32_t kSoundRecoveryStart = 19;
constexpr int32_t kStatusAlertDisplayReset = 4;
constexpr int64_t kDialogStyleNone = 0;

class StartupService final : public KRXBSRManagerInterface {
public:
    void start() override { (void)KRXBSRManager::sharedInstance(); }
};

}  // namespace

KRXBSRManager::KRXBSRManager(SingletonKey) {
    // Registered for the manager's whole life; the destructor takes the registration back so that
    // no notification goes to an object that is gone.
    pf::NotificationCenter::defaultCenter()->addObserverSelectorNameObject(
        this, &KRXBSRManager::_performResetFromIR, KRXHIDSystemClientNotification_StartBSR, nullptr);
}

KRXBSRManager::~KRXBSRManager() { pf::NotificationCenter::defaultCenter()->removeObserver(this); }

void KRXBSRManager::installStartupService() {
    // Static because the slot keeps a bare pointer it does not own; installing again stores the
    // same address.
    static StartupService service;
    KRXBSRManagerInterface::setShared(&service);
}

void KRXBSRManager::enterBSRModeWithCompletionBlock(KRXBSRController::CompletionBlock block) {
    _showBSRScreenWithController(KRXBSRController::controllerForBlackScreenRecoveryWithCompletionBlock(std::move(block)));
}

void KRXBSRManager::enterWithModesWithCompletionBlock(std::vector<pf::Ref<GXDisplayMode>> modes,
                                                      KRXBSRController::CompletionBlock block) {
    _showBSRScreenWithController(
        KRXBSRController::controllerForChangingToResolutionWithCompletionBlock(std::move(modes), std::move(block)));
}

void KRXBSRManager::_performResetFromIR(pf::Notification*) {
    auto manager = GXDisplayManager::sharedInstance();
    // With automatic already in force a reset would change nothing, so the modes have to be tried
    // one by one.
    if (manager->currentModeIsAuto()) {
        _KRXLog(4, kKRXSystemLog, "BSR: Entering full BSR cycling.");
        sharedInstance()->enterBSRModeWithCompletionBlock(nullptr);
        return;
    }
    _KRXLog(4, kKRXSystemLog, "BSR: Resetting mode to Auto.");
    (void)manager->setCurrentModeToAuto();  // it always answers YES
    GXSoundHandler::playSound(kSoundSelect);
    GXStatusAlertControl::postStatusAlertOfType(kStatusAlertDisplayReset);
}

void KRXBSRManager::_showBSRScreenWithController(pf::Ref<KRXBSRController> controller) {
    // A request made while a screen is up is dropped here, as is a null controller; this method
    // does not call the completion block.
    if (_performingBSR || !controller) return;
    // Keeps the manager alive through the modal call, since the flag is written after it.
    pf::Ref<KRXBSRManager> protectedThis(this);
    pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(kGXScreenSaverDismiss, nullptr,
                                                                               pf::Value());
    // Set before the dialog, which holds this call until the screen ends: a request arriving
    // meanwhile must find the flag set.
    _performingBSR = true;
    GXSoundHandler::playSound(kSoundRecoveryStart);
    if (auto* receiver = KRXHIDSystemClientInterface::shared()) receiver->setSILState_Starting();
    GXDialog::postModalDialogWithControllerIdentifierStyleOpaque(controller, kKRXBSRDialogIdentifier, kDialogStyleNone,
                                                                 true);
    // Asked for again, because the shared client may have changed while the dialog was up.
    if (auto* now = KRXHIDSystemClientInterface::shared()) now->setSILState_On();
    _performingBSR = false;
}
