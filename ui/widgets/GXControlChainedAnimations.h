#pragma once

#include "platform/base/Object.h"

#include <string>
#include <string_view>

class GXControl;
namespace pf {
class Animation;
}

// Marks on animations (user values, set to true): a group the chaining below built from a
// running animation and its successor, and a filler that only holds a control's place.
inline constexpr const char* kKRXContinuationAnimationKey = "ContinuationAnimation";
inline constexpr const char* kKRXDummyPreemptedAnimationTag = "DummyPreemptedAnimationTag";

// Starting an animation exactly when the one already running on a control under the same key
// ends, instead of cutting that one off.
namespace GXControlChainedAnimations {

// An animation within this many seconds of its end counts as ended, so that a chain is never
// built onto the last frame of one.
inline constexpr double kEndTolerance = 0.002;

// The local time of the animation that runs on the control under the key, and that animation
// (the second of a chained group; a filler counts as nothing). 0 and no animation when none
// runs or it has ended.
double _timeOffsetForExistingAnimationForKeyPreemptedAnimation(const GXControl& control,
                                                               std::string_view key,
                                                               pf::Ref<pf::Animation>* preempted);

// Replaces the running animation by a group that lets it finish from `timeOffset` and then
// runs `animation` (linear, holding its end).
void _addChainedAnimationPreemptedAnimationTimeOffsetForKey(GXControl& control,
                                                            pf::Ref<pf::Animation> animation,
                                                            const pf::Animation& preempted,
                                                            double timeOffset,
                                                            const std::string& key);

// Adds the animation, holding its end, starting `delay` seconds from now when that is above 0.
void _addChainedAnimationPreemptedDurationForKey(GXControl& control,
                                                 pf::Ref<pf::Animation> animation, double delay,
                                                 const std::string& key);

}  // namespace GXControlChainedAnimations
