#pragma once

namespace pf {

// The time every animation reads: the current clock's uptime, in seconds that only grow (a
// test's manual clock stands it still).
double graphicsNow();

}  // namespace pf
