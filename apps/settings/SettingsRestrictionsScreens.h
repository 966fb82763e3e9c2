#pragma once

// The restriction screens of the Settings application and its code-entry screen, made known at
// start-up: the screens by class name to the Settings screens, the code-entry screen to the
// layers below. Main thread, once.
namespace SettingsRestrictionsScreens {

void registerAll();

}  // namespace SettingsRestrictionsScreens
