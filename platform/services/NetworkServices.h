#pragma once

namespace pf {

// Fills every network, Bluetooth, VPN, time-zone and power layer's shared slot at start-up.
// What only reads the machine (addresses, links, counters, thermal zones, the zone) always reads
// the system. What would change the machine (joining or saving networks, Bluetooth power and
// pairing, VPN starts, setting the zone, login-manager locks) goes to the system only with
// `systemServices`; without it, to stand-ins kept in the program that log each request.
// Main thread, once; a second call does nothing.
void installNetworkServices(bool systemServices);

// Empties every slot the installation filled, so that a test can install again.
void uninstallNetworkServicesForTesting();

}  // namespace pf
