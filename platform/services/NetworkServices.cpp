/*
 * Chooses the implementations behind the shared network, Bluetooth, VPN, time zone and idle-sleep
 * services, and installs them once per program. With systemServices on they work through the
 * machine's own services; with it off, in-memory versions take their place and changes stay inside
 * the program. The configuration store is shared in both cases and differs only in whether it has
 * a writer. Uninstalling clears the shared pointers and the installed flag but deletes nothing, so
 * a test can install again and gets new objects.
 */
#include "platform/services/NetworkServices.h"

#include "platform/bluetooth/BlueZBluetoothService.h"
#include "platform/bluetooth/InMemoryBluetoothService.h"
#include "platform/network/InMemoryVPNService.h"
#include "platform/network/InMemoryWiFiService.h"
#include "platform/network/NetworkManagerSetupWriter.h"
#include "platform/network/NetworkManagerVPNService.h"
#include "platform/network/NetworkManagerWiFiService.h"
#include "platform/network/SystemNetworkConfigurationStore.h"
#include "platform/services/HostReachability.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXPowerManager.h"
#include "platform/services/LogindPowerWatch.h"
#include "platform/services/NetworkUtilities.h"
#include "platform/services/TimeZoneService.h"

#include <vector>

namespace pf {

namespace {
bool installed = false;

// The services a test uninstalls stay alive, since late callbacks may still reach them; held
// here they stay reachable, so the leak checker does not count them.
template <typename T>
T* keptForLife(T* service) {
    // A static inside a template exists once per type, so each service class has its own list. The
    // lists only grow: every further install adds new entries.
    static auto* kept = new std::vector<const void*>();
    kept->push_back(service);
    return service;
}
}  // namespace

void installNetworkServices(bool systemServices) {
    if (installed) return;
    installed = true;

    // Set-up values reach the machine's network manager only with the system services. The
    // objects live as long as the program.
    SystemNetworkConfigurationStore::SetupWriter writer;
    // Without system services the writer stays an empty function, and that is what the store
    // receives.
    if (systemServices) {
        auto* manager = keptForLife(new NetworkManagerSetupWriter());
        // Captures a bare pointer, which stays good because keptForLife never lets the manager go.
        writer = [manager](const std::string& name, const NetworkSetup& setup, Ref<Error>* error) {
            return manager->write(name, setup, error);
        };
    }
    auto* store = keptForLife(new SystemNetworkConfigurationStore(std::move(writer)));
    // Set before the store is shared, so a change made through the shared store finds the handler
    // in place.
    store->setChangeHandler([] { NetworkUtilities::configurationDidChange(); });
    NetworkConfigurationStore::setShared(store);
    HostReachability::setServiceInstalled(true);

    if (systemServices) {
        WiFiService::setShared(keptForLife(new NetworkManagerWiFiService()));
        BluetoothService::setShared(keptForLife(new BlueZBluetoothService()));
        VPNService::setShared(keptForLife(new NetworkManagerVPNService()));
        TimeZoneService::setShared(keptForLife(new SystemTimeZoneService()));
        auto* logind = keptForLife(new LogindPowerWatch());
        // Only a connected watch becomes the shared inhibitor, since take on an unconnected one
        // always answers false. The watch is kept either way, as its constructor has already
        // subscribed to the sleep signal where there is a bus.
        if (logind->isConnected()) IdleSleepInhibitor::setShared(logind);
    } else {
        auto* wifi = keptForLife(new InMemoryWiFiService());
        // The in-memory service is given its device before it is shared, so users of the shared
        // service find one from the start.
        wifi->addDevice("wlan0");
        WiFiService::setShared(wifi);
        BluetoothService::setShared(keptForLife(new InMemoryBluetoothService()));
        VPNService::setShared(keptForLife(new InMemoryVPNService()));
        TimeZoneService::setShared(keptForLife(new InMemoryTimeZoneService()));
        _KRXLog(3, kKRXSystemLog, "System services off: network, Bluetooth, VPN and zone changes stay in the program");
    }

    KRXPowerManager::updateThermalLevel();
    KRXPowerManager::monitorThermalLevel(30);
}

void uninstallNetworkServicesForTesting() {
    // What was installed is left alive: late callbacks may still reach it.
    NetworkConfigurationStore::setShared(nullptr);
    // Clears the idle-sleep inhibitor too, though only the system branch may have set it, so one
    // routine undoes either kind of install.
    WiFiService::setShared(nullptr);
    BluetoothService::setShared(nullptr);
    VPNService::setShared(nullptr);
    TimeZoneService::setShared(nullptr);
    IdleSleepInhibitor::setShared(nullptr);
    HostReachability::setServiceInstalled(false);
    KRXPowerManager::monitorThermalLevel(0);
    // Without this the next installNetworkServices would return at its first line and leave the
    // shared services null.
    installed = false;
}

}  // namespace pf
