#pragma once

// The timing of held-key scrolling, shared by the provider list and the data-source list: after
// a press, a held button waits kGXHeldKeyRepeatDelay, then moves the selection on a tick of
// kGXHeldKeyRepeatTick by a rate of rows that grows over twelve seconds; kGXHeldKeyPokeInterval
// apart the scroll counts as user activity.
inline constexpr double kGXHeldKeyRepeatDelay = 0.5;
inline constexpr double kGXHeldKeyRepeatTick = 0.025;
inline constexpr double kGXHeldKeyPokeInterval = 5.0;
// A turbo press starts as if held this long already (0.4 rows a tick).
inline constexpr double kGXHeldKeyTurboHeadStart = 1.16637612;

// Rows per tick after `elapsed` seconds of auto-scroll: 0.1 + 9.9 x min(t / 12, 1)^1.5. The two
// constants stay single precision as the rate was first written.
double GXHeldKeyRepeatRate(double elapsed);
