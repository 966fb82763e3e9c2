#include "settings/network/GXNetworkMonitor.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"
#include "platform/services/KRXLog.h"
#include "platform/services/NetworkUtilities.h"
#include "settings/network/GXHarbexManager.h"
#include "settings/network/GXIPConfiguration.h"
#include "ui/core/foundation/GXUsageReporter.h"

void GXNetworkMonitor::handleSysConfigCallbackWithStoreChangedKeysInfo() {
    _KRXForceLog(5, "GXLog", "NET: Network change detected.");
    auto configuration = GXIPConfiguration::currentConfiguration();
    bool networkAvailable = pf::NetworkUtilities::isPhysicalNetworkAvailable();
    bool internetAvailable = pf::NetworkUtilities::isInternetAvailable();
    bool wiredActive = configuration->isActiveForInterface(0);
    bool wifiActive = configuration->isActiveForInterface(1);
    _KRXForceLog(5, "GXLog", "NET: NetworkAvailable:%d InternetAvailable:%d wiredActive:%d wifiActive:%d",
                 int(networkAvailable), int(internetAvailable), int(wiredActive), int(wifiActive));
    if (!networkAvailable && !wiredActive) {
        GXUsageReporter::incrementScalarKey(kGXNetworkChangedUsageKey);
        GXUsageReporter::pushValueForDistributionKey(0.0, kGXHarbexRSSIUsageKey);
    }
    if (wifiActive) GXIPConfiguration::_pushWirelessUsageValues();

    if (networkAvailable && _networkDropTimer) {
        _KRXForceLog(5, "GXLog", "NET: Canceling deferred network change notification.");
        _networkDropTimer->invalidate();
        _networkDropTimer = nullptr;
    } else if (!networkAvailable && !_networkDropTimer) {
        _KRXForceLog(5, "GXLog", "NET: Deferring network change notification.");
        pf::Weak<GXNetworkMonitor> weakThis(this);
        _networkDropTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(kNetworkDropDelay, false, [weakThis](pf::Timer*) {
            if (auto monitor = weakThis.strongRef()) monitor->_completeNetworkTransition();
        });
    }
    if (!_networkDropTimer) _completeNetworkTransition();
}

void GXNetworkMonitor::_completeNetworkTransition() {
    if (_networkDropTimer) {
        _networkDropTimer->invalidate();
        _networkDropTimer = nullptr;
    }
    GXHarbexManager::setHarbexEnabled(!GXIPConfiguration::currentConfiguration()->isActiveForInterface(0));
    _KRXForceLog(5, "GXLog", "NET: Generating network change notification.");
    pf::RunLoop::main()->perform(
        [] { pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXNetChanged, nullptr); });
}

void GXNetworkMonitor::resetForTesting() {
    if (_networkDropTimer) _networkDropTimer->invalidate();
    _networkDropTimer = nullptr;
}
