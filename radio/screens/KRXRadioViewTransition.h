#pragma once

#include "platform/base/Object.h"

#include <functional>

class GXControl;

// Cross-dissolves from `from` to `to`: `to` takes `from`'s place (its frame and its place among
// its siblings) and `from` leaves its superview at once, while the superview's look fades from
// the old picture to the new one over `duration` seconds. `completion`, when given, runs once
// after the duration, also when the fade is taken off early. Without a superview of `from` only
// the completion runs.
void KRXRadioTransitionFromViewToView(GXControl& from, pf::Ref<GXControl> to, double duration,
                                      std::function<void()> completion = nullptr);
