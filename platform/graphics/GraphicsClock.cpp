/*
 * Answers the graphics time from the foundation clock's current uptime.
 */
#include "platform/graphics/GraphicsClock.h"

#include "platform/foundation/Clock.h"

namespace pf {

double graphicsNow() { return Clock::currentUptime(); }

}  // namespace pf
