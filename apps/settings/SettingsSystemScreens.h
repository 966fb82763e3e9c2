#pragma once

// The last screens of General made known at start-up (reset and restore, the time zone, the
// configuration profiles) and the root list's Computers entry.
// Main thread, once.
namespace SettingsSystemScreens {

void registerAll();

}  // namespace SettingsSystemScreens
