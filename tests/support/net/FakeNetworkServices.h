#pragma once

#include "platform/bluetooth/InMemoryBluetoothService.h"
#include "platform/network/InMemoryNetworkConfigurationStore.h"
#include "platform/network/InMemoryVPNService.h"
#include "platform/network/InMemoryWiFiService.h"
#include "platform/services/TimeZoneService.h"

namespace vtest {

// In-memory Wi-Fi, configuration store, Bluetooth, VPN and time-zone services installed as the
// shared ones while the object lives; tests script them through the members. The Wi-Fi service
// has the device "wlan0".
//
//     vtest::FakeNetworkServices net;
//     net.wifi.setAccessPoints({…});
//     net.store.setInterfaceState(pf::kNetworkInterfaceWired, {…});
class FakeNetworkServices {
public:
    FakeNetworkServices() {
        wifi.addDevice("wlan0");
        pf::WiFiService::setShared(&wifi);
        pf::NetworkConfigurationStore::setShared(&store);
        pf::BluetoothService::setShared(&bluetooth);
        pf::VPNService::setShared(&vpn);
        pf::TimeZoneService::setShared(&timeZone);
    }
    ~FakeNetworkServices() {
        pf::WiFiService::setShared(nullptr);
        pf::NetworkConfigurationStore::setShared(nullptr);
        pf::BluetoothService::setShared(nullptr);
        pf::VPNService::setShared(nullptr);
        pf::TimeZoneService::setShared(nullptr);
    }
    FakeNetworkServices(const FakeNetworkServices&) = delete;
    FakeNetworkServices& operator=(const FakeNetworkServices&) = delete;

    pf::InMemoryWiFiService wifi;
    pf::InMemoryNetworkConfigurationStore store;
    pf::InMemoryBluetoothService bluetooth;
    pf::InMemoryVPNService vpn;
    pf::InMemoryTimeZoneService timeZone;
};

}  // namespace vtest
