#pragma once

#include "mediacore/runtime/LMTypes.h"

// The application-event classes the sharing server and the discovery layer post from their
// threads to hand work to the main context.
inline constexpr LMFourCharCode kShServerEventClass = LMFourCC("lmsh");
inline constexpr LMFourCharCode kShDNSSDEventClass = LMFourCC("bonj");
