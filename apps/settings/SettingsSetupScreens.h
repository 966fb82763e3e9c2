#pragma once

// The set-up screens made known at start-up: General's language and country rows,
// and what the pairing screens below the Settings application need of it. Main thread, once.
namespace SettingsSetupScreens {

void registerAll();

}  // namespace SettingsSetupScreens
