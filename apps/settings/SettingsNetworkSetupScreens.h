#pragma once

// The network screens made known at start-up: the network screen under its class name for
// General's network row, and the advanced screen of the joined network for the wireless
// chooser's current-network row. Main thread, once.
namespace SettingsNetworkSetupScreens {

void registerAll();

}  // namespace SettingsNetworkSetupScreens
