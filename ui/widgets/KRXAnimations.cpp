/*
 * Builds the two keyframe animations of the wiggle, one for rotation and one for position. Both
 * share the timing set by setUpJitter() and end on the value they began with, so that a repetition
 * starts without a jump.
 */
#include "ui/widgets/KRXAnimations.h"

#include "platform/graphics/GeometryValue.h"
#include "platform/graphics/KeyframeAnimation.h"

#include <cmath>
#include <cstdlib>

namespace {

constexpr double kJitterDuration = 0.25;
// Large enough to repeat without a practical end.
constexpr double kJitterRepeatCount = 3.4028235e38;

// 0.05 to 10 s in steps of 0.05.
double randomBeginTime() { return std::ceil((random() % 1000 + 1) * 0.2) * 0.05; }

// -1 or 0.
double randomOffset() { return std::floor(double(random() % 1000) / 1000 * 2 * 0.25 - 0.25); }

void setUpJitter(pf::KeyframeAnimation& animation) {
    // Additive values are offsets to the control's own transform or position, so the wiggle works
    // wherever the control stands.
    animation.setAdditive(true);
    animation.setDuration(kJitterDuration);
    animation.setRepeatCount(kJitterRepeatCount);
    animation.setBeginTime(randomBeginTime());
}

}  // namespace

pf::Ref<pf::KeyframeAnimation> KRXAnimations::jitterTransformAnimation() {
    auto animation = pf::KeyframeAnimation::animationWithKeyPath("transform");
    animation->setValueFunction(pf::ValueFunction::RotateZ);
    animation->setValues(pf::Value::array({-0.0209440, 0.0209440, -0.0209440}));
    setUpJitter(*animation);
    return animation;
}

pf::Ref<pf::KeyframeAnimation> KRXAnimations::jitterPositionAnimation() {
    auto animation = pf::KeyframeAnimation::animationWithKeyPath("position");
    // The path has five points: this one, three random ones and this one again. Each coordinate is
    // -1 or 0 with equal chance.
    pf::Point first{randomOffset(), randomOffset()};
    pf::Value::Array points{pf::valueWithPoint(first)};
    for (int i = 0; i < 3; ++i) points.push_back(pf::valueWithPoint({randomOffset(), randomOffset()}));
    points.push_back(pf::valueWithPoint(first));
    animation->setValues(pf::Value(std::move(points)));
    setUpJitter(*animation);
    return animation;
}
