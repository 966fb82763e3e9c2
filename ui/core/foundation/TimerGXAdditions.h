#pragma once

#include "platform/base/Object.h"

namespace pf {
class Timer;
}

// Invalidates the timer while keeping `object` alive until the call returns: for callers whose
// timer holds the last reference to the object that is making the call.
void invalidateWithObject(pf::Timer* timer, pf::Ref<pf::Object> object);
