/*
 * Builds network service records for the settings tests: a wired and a wireless one, differing in
 * type, interface name, hardware address and default IPv4 address, and a transform that takes the
 * link away from either. Both go through one helper, so they share netmask and router.
 */
#pragma once

#include "tests/settings/network/NetworkTestSupport.h"

#include <string>
#include <utility>

namespace settingstest {

// One interface's service in the configuration store, with its link up and an address in force.
inline pf::NetworkServiceRecord linkedService(pf::NetworkServiceType type, std::string name, std::string mac,
                                              std::string address, bool dhcp) {
    pf::NetworkServiceRecord record = vtest::networkService(type, std::move(name), std::move(mac));
    record.setupUsesDHCP = dhcp;
    record.stateIPv4 = pf::NetworkServiceIPv4{{std::move(address)}, {"255.255.255.0"}, "192.0.2.1"};
    return record;
}

inline pf::NetworkServiceRecord wired(std::string address = "192.0.2.10", bool dhcp = true) {
    return linkedService(pf::NetworkServiceType::Ethernet, "en0", "aa:bb:cc:dd:ee:01", std::move(address), dhcp);
}

inline pf::NetworkServiceRecord wireless(std::string address = "192.0.2.20", bool dhcp = true) {
    return linkedService(pf::NetworkServiceType::WiFi, "wlan0", "aa:bb:cc:dd:ee:02", std::move(address), dhcp);
}

// Works on its own copy, so down(wired()) keeps the DHCP setup; the IPv4 state is dropped along
// with the link.
inline pf::NetworkServiceRecord down(pf::NetworkServiceRecord record) {
    record.linkActive = false;
    record.stateIPv4.reset();
    return record;
}

}  // namespace settingstest
