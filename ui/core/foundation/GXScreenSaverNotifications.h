#pragma once

// Object nil: asks the screen-saver manager to dismiss the screen saver now.
inline constexpr const char* kGXScreenSaverDismiss = "kGXScreenSaverDismiss";
// Posted by the screen-saver manager before the screen saver starts, once it is shown, and when
// it has gone.
inline constexpr const char* kGXScreenSaverWillActivate = "kGXScreenSaverWillActivate";
inline constexpr const char* kGXScreenSaverActivated = "kGXScreenSaverActivated";
inline constexpr const char* kGXScreenSaverDismissed = "kGXScreenSaverDismissed";

// userInfo of kGXScreenSaverWillActivate: whether the saver coming up plays video.
inline constexpr const char* kGXScreenSaverUsesVideoKey = "kGXScreenSaverUsesVideoKey";
// userInfo of kGXScreenSaverDismissed: whether Top Menu took the saver away.
inline constexpr const char* kGXScreenSaverDismissedWithTopMenuEventKey = "kGXScreenSaverDismissedWithTopMenuEventKey";

// Any component: keeps the screen saver away. Without a duration it counts as a user action; with
// KRXScreenSaverHoldOffDuration (seconds) the saver does not start within that time.
inline constexpr const char* KRXScreenSaverHoldOff = "KRXScreenSaverHoldOff";
inline constexpr const char* KRXScreenSaverHoldOffDuration = "KRXScreenSaverHoldOffDuration";
