#pragma once

// The screen saver's notification names sit in the UI framework, where every feature may post
// them; code that reaches them through this header keeps working.
#include "ui/core/foundation/GXScreenSaverNotifications.h"
