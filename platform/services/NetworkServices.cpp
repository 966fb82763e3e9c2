#include "platform/services/NetworkServices.h"

#include "platform/bluetooth/BlueZBluetoothService.h"
#include "platform/bluetooth/InMemoryBluetoothService.h"
#include "platform/network/InMemoryVPNService.h"
#include "platform/network/InMemoryWiFiService.h"
#include "platform/network/NetworkManagerSetupWriter.h"
#include "platform/network/NetworkManagerWiFiService.h"
#include "platform/network/SystemNetworkConfigurationStore.h"
#include "platform/services/HostReachability.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXPowerManager.h"
#include "platform/services/LogindPowerWatch.h"
#include "platform/services/NetworkUtilities.h"
#include "platform/services/TimeZoneService.h"

namespace pf {

void installNetworkServices(bool systemServices) {
    static bool installed = false;
    if (installed) return;
    installed = true;

    // Set-up values reach the machine's network manager only with the system services.
    SystemNetworkConfigurationStore::SetupWriter writer;
    if (systemServices) {
        static auto* manager = new NetworkManagerSetupWriter();
        writer = [](const std::string& name, const NetworkSetup& setup, Ref<Error>* error) {
            return manager->write(name, setup, error);
        };
    }
    static auto* store = new SystemNetworkConfigurationStore(std::move(writer));
    store->setChangeHandler([] { NetworkUtilities::configurationDidChange(); });
    NetworkConfigurationStore::setShared(store);
    HostReachability::setServiceInstalled(true);

    if (systemServices) {
        static auto* wifi = new NetworkManagerWiFiService();
        WiFiService::setShared(wifi);
    } else {
        static auto* wifi = new InMemoryWiFiService();
        wifi->addDevice("wlan0");
        WiFiService::setShared(wifi);
    }
    if (systemServices) {
        static auto* bluetooth = new BlueZBluetoothService();
        BluetoothService::setShared(bluetooth);
    } else {
        static auto* bluetooth = new InMemoryBluetoothService();
        BluetoothService::setShared(bluetooth);
    }
    // The VPN layer has only the in-program stand-in so far.
    static auto* vpn = new InMemoryVPNService();
    VPNService::setShared(vpn);

    if (systemServices) {
        static auto* zone = new SystemTimeZoneService();
        TimeZoneService::setShared(zone);
        static auto* logind = new LogindPowerWatch();
        if (logind->isConnected()) IdleSleepInhibitor::setShared(logind);
    } else {
        static auto* zone = new InMemoryTimeZoneService();
        TimeZoneService::setShared(zone);
        _KRXLog(3, kKRXSystemLog, "System services off: network, Bluetooth, VPN and zone changes stay in the program");
    }

    KRXPowerManager::updateThermalLevel();
    KRXPowerManager::monitorThermalLevel(30);
}

}  // namespace pf
