#pragma once

// The last screens of General made known at start-up: reset and restore, and the time zone.
// Main thread, once.
namespace SettingsSystemScreens {

void registerAll();

}  // namespace SettingsSystemScreens
