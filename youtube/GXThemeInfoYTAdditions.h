#pragma once

#include <cstdint>
#include <string>

// The channel's additions to the theme, shared by every screen of the channel.

// The total rounded to three significant digits once it passes 1000 (123456 gives 123000), so a
// more row does not pretend the service's estimate is exact; 1000 and below stay as they are.
int64_t ytApproximateTotalResults(int64_t total);
// The number with the box language's grouping separators and no fraction ("1,230,000").
std::string ytFormattedTotalResults(int64_t value);
