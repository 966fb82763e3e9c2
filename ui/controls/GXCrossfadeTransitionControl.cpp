/*
 * Animates the content's opacity whenever the transitionedIn flag changes, and posts a completion
 * when the fade ends. An inactive control skips the animation and calls the same completion
 * methods directly. Each completion checks the flag again, so one that arrives after the direction
 * was reversed does nothing.
 */
#include "ui/controls/GXCrossfadeTransitionControl.h"

#include "platform/graphics/Animation.h"
#include "platform/graphics/TimingFunction.h"
#include "ui/controls/GXTransitionAnimations.h"

namespace {

constexpr double kDuration = 0.4;

}  // namespace

pf::Ref<GXCrossfadeTransitionControl> GXCrossfadeTransitionControl::control() {
    return pf::make<GXCrossfadeTransitionControl>();
}

void GXCrossfadeTransitionControl::setTransitionedIn(bool transitionedIn) {
    if (transitionedIn == this->transitionedIn()) return;
    GXTransitionControl::setTransitionedIn(transitionedIn);
    _updateContentForTransitionState();
}

void GXCrossfadeTransitionControl::_updateContentForTransitionState() {
    pf::Ref<GXControl> content = contentRef();
    if (!content) return;
    pf::Ref<GXCrossfadeTransitionControl> protectedThis(this);
    if (transitionedIn()) {
        // The content gets its final alpha before the keyframes are added; they only cover the way
        // there, so it does not jump back when they end.
        content->setAlpha(1);
        if (content->superview() != this) addSubview(content);
        if (!active()) return _transitionInCompleted(nullptr);
        content->addAnimationForKey(
            gxtransition::opacityKeyframes(
                {0, 1}, kDuration, pf::TimingFunction::easeIn(), false,
                gxtransition::endCallback(this, &GXCrossfadeTransitionControl::_transitionInCompleted)),
            kGXShroudTransitionKey);
        return;
    }
    content->setAlpha(0);
    if (!active()) return _transitionOutCompleted(nullptr);
    content->addAnimationForKey(
        gxtransition::opacityKeyframes(
            {1, 0}, kDuration, pf::TimingFunction::easeOut(), false,
            gxtransition::endCallback(this, &GXCrossfadeTransitionControl::_transitionOutCompleted)),
        kGXShroudTransitionKey);
}

void GXCrossfadeTransitionControl::_transitionInCompleted(pf::Animation*) {
    if (!transitionedIn()) return;
    postCompletion(kGXTransitionInCompleted);
}

void GXCrossfadeTransitionControl::_transitionOutCompleted(pf::Animation*) {
    // A fade-out that ends after the content was asked back in must not detach it.
    if (transitionedIn()) return;
    // Keeps this control alive until the completion is posted, even if detaching the content drops
    // other references.
    pf::Ref<GXCrossfadeTransitionControl> protectedThis(this);
    if (GXControl* content = this->content(); content && content->superview() == this)
        content->removeFromSuperview();
    postCompletion(kGXTransitionOutCompleted);
}
