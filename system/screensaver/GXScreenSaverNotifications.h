#pragma once

// Object nil: asks the screen-saver manager to dismiss the screen saver now.
inline constexpr const char* kGXScreenSaverDismiss = "kGXScreenSaverDismiss";
// Posted by the screen-saver manager before the screen saver starts, once it is shown, and when
// it has gone.
inline constexpr const char* kGXScreenSaverWillActivate = "kGXScreenSaverWillActivate";
inline constexpr const char* kGXScreenSaverActivated = "kGXScreenSaverActivated";
inline constexpr const char* kGXScreenSaverDismissed = "kGXScreenSaverDismissed";
