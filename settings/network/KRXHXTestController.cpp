#include "settings/network/KRXHXTestController.h"

#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "settings/network/GXHarbexNetwork.h"
#include "settings/network/KRXAsyncNetworkTest.h"
#include "ui/accessibility/GXAXFocusContext.h"
#include "ui/controls/GXHeaderControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/controls/GXWaitSpinnerControl.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/theme/GXThemeInfo.h"

#include <algorithm>

KRXHXTestController::KRXHXTestController(pf::Ref<GXHarbexNetwork> network, pf::IWeak<KRXHXTestResultDelegate> delegate)
    : _network(std::move(network)), _delegate(std::move(delegate)) {
    _header = pf::make<GXHeaderControl>();
    addSubview(_header);
    _prompt = GXTextControl::textControl();
    _prompt->setTextWithAttributes(GXLocalizedString("NetworkConnectTestText"),
                                   GXThemeInfo::sharedTheme()->waitSpinnerPromptAttributes());
    addSubview(_prompt);
    _spinner = pf::make<GXWaitSpinnerControl>();
    _spinner->setSpins(true);
    addSubview(_spinner);
    GXAXPostFocusContextChange(_prompt.get());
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
    if (_beginTestOnPush) testInternetConnection();
}

void KRXHXTestController::wasExhumed() {
    GXController::wasExhumed();
    testInternetConnection();
}

void KRXHXTestController::layoutSubcontrols() {
    GXController::layoutSubcontrols();
    const pf::Rect box = bounds();
    const double width = box.size.width;
    const double height = box.size.height;
    const double icon = GXThemeInfo::sharedTheme()->listIconHeight();
    _header->setFrame({0, 0.82 * height, width, icon});
    pf::Size prompt = _prompt->sizeThatFits({0.9 * width, height});
    prompt.width = std::min(prompt.width, 0.9 * width);
    _prompt->setFrame({(width - prompt.width) / 2, 0.515 * height, prompt.width, prompt.height});
    _spinner->setFrame({(width - icon) / 2, 0.75 * 0.515 * height, icon, icon});
}

void KRXHXTestController::_testCompleted(pf::Notification* notification) {
    pf::Ref<KRXHXTestController> protectedThis(this);
    bool reachable = notification->userInfo()[kKRXAsyncNetworkReachable].boolValue();
    std::string networkName = _network ? _network->name().value_or("") : "(none)";
    _KRXForceLog(5, "GXLog", "NET: network test result: %@ for network:%@.", reachable ? "YES" : "NO", networkName);
    if (_network) {
        sharedDorvanePreferences()->setBoolForKey(reachable, kKRXWiFiSetupSucceededKey);
        if (!sharedDorvanePreferences()->synchronize()) _KRXLog(3, kKRXSystemLog, "NET: set-up result not written");
    }
    if (auto delegate = _delegate.strongRef()) delegate->testCompleted(reachable);
}
