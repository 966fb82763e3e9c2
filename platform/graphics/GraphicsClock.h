#pragma once

namespace pf {

// The time every animation reads, in seconds that only grow.
double graphicsNow();

// Tests stand the time still: a non-null function replaces the steady clock until reset with null.
using GraphicsNowFunction = double (*)();
void setGraphicsNowFunction(GraphicsNowFunction function);

}  // namespace pf
