#pragma once

// The wireless network chooser as General's network row opens it, made known to the Settings
// screens at start-up under the network screen's class name; a joined network (tested or not)
// takes the chooser and what it opened off the stack. Main thread, once.
namespace SettingsNetworkSetupScreens {

void registerAll();

}  // namespace SettingsNetworkSetupScreens
