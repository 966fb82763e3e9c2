#pragma once

#include "platform/base/Object.h"

namespace pf {
class KeyframeAnimation;
}

// The endless slight wiggle of a control being moved: a rotation of plus and minus 1.2 degrees
// and a one-pixel position wobble, each starting at a random moment so that neighbours jiggle
// out of step.
namespace KRXAnimations {
pf::Ref<pf::KeyframeAnimation> jitterTransformAnimation();
pf::Ref<pf::KeyframeAnimation> jitterPositionAnimation();
}  // namespace KRXAnimations
