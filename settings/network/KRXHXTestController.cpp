/*
 * Shows a wait screen while an asynchronous internet test runs and reports the answer to a weakly
 * held delegate. Starting a test and hearing its result are separate: the start returns nothing,
 * and the answer arrives as a notification observed from construction to destruction. The delegate
 * can therefore hear several results from one screen.
 */
#include "settings/network/KRXHXTestController.h"

#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "settings/network/GXHarbexNetwork.h"
#include "settings/network/KRXAsyncNetworkTest.h"
#include "settings/network/KRXHXSetupScreenStyle.h"
#include "ui/controls/GXHeaderControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/controls/GXWaitSpinnerControl.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"

KRXHXTestController::KRXHXTestController(pf::Ref<GXHarbexNetwork> network, pf::IWeak<KRXHXTestResultDelegate> delegate)
    : _network(std::move(network)), _delegate(std::move(delegate)) {
    KRXHXBuildWaitScreen(*this, GXLocalizedString("NetworkConnectTestText"), _header, _prompt, _spinner);
    // The screen owns the observer token, so the block holds it weakly; a strong reference could
    // keep the screen alive and its destructor, which removes the observer, from running.
    pf::Weak<KRXHXTestController> weakThis(this);
    // Every test's answer, whoever started it: a screen below another still learns the result.
    _observer = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        kKRXAsyncNetworkTest, nullptr, nullptr, [weakThis](pf::Notification* notification) {
            if (auto strong = weakThis.strongRef()) strong->_testCompleted(notification);
        });
}

KRXHXTestController::~KRXHXTestController() { pf::NotificationCenter::defaultCenter()->removeObserver(_observer.get()); }

pf::Ref<KRXHXTestController> KRXHXTestController::initForNetworkNotifying(pf::Ref<GXHarbexNetwork> network,
                                                                          pf::IWeak<KRXHXTestResultDelegate> delegate) {
    return pf::make<KRXHXTestController>(std::move(network), std::move(delegate));
}

void KRXHXTestController::testInternetConnection() { KRXAsyncNetworkTest::performAsyncTest(); }

void KRXHXTestController::wasPushed() {
    GXController::wasPushed();
    // The flag is read here only, so setBeginTestOnPush has to be called before the push to have
    // an effect.
    if (_beginTestOnPush) testInternetConnection();
}

// Coming back to the top starts a new test even when beginTestOnPush is false.
void KRXHXTestController::wasExhumed() {
    GXController::wasExhumed();
    testInternetConnection();
}

void KRXHXTestController::layoutSubcontrols() {
    GXController::layoutSubcontrols();
    KRXHXLayoutWaitScreen(bounds(), *_header, *_prompt, *_spinner);
}

void KRXHXTestController::_testCompleted(pf::Notification* notification) {
    // The delegate may take the screen off its stack and release the last other reference; this
    // one keeps the object alive to the end of the method.
    pf::Ref<KRXHXTestController> protectedThis(this);
    bool reachable = notification->userInfo()[kKRXAsyncNetworkReachable].boolValue();
    std::string networkName = _network ? _network->name().value_or("") : "(none)";
    _KRXForceLog(5, "GXLog", "NET: network test result: %@ for network:%@.", reachable ? "YES" : "NO", networkName);
    // A failed test is stored too and replaces an earlier success. The value is set before the
    // delegate is told, so a delegate that reads the preference finds this result. A failed write
    // is logged and does not hold back the answer.
    if (_network) {
        sharedDorvanePreferences()->setBoolForKey(reachable, kKRXWiFiSetupSucceededKey);
        if (!sharedDorvanePreferences()->synchronize()) _KRXLog(3, kKRXSystemLog, "NET: set-up result not written");
    }
    if (auto delegate = _delegate.strongRef()) delegate->testCompleted(reachable);
}
