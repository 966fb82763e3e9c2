/*
 * Fades content in or out beneath a temporary black shroud. Setting the content or flipping the
 * state first updates the base class and then runs one shared update, which reads both back from
 * it. That update animates the shroud up and down while the content's opacity changes in the
 * middle of the run. The end callbacks remove the shroud and post the completion; when the control
 * is inactive they are called directly instead.
 */
#include "ui/controls/GXFadeThroughBlackTransitionControl.h"

#include "platform/graphics/Animation.h"
#include "platform/graphics/TimingFunction.h"
#include "ui/controls/GXTransitionAnimations.h"
#include "ui/core/theme/GXColors.h"

#include <algorithm>

namespace {

constexpr double kDuration = 0.4;

}  // namespace

GXFadeThroughBlackTransitionControl::~GXFadeThroughBlackTransitionControl() = default;

pf::Ref<GXFadeThroughBlackTransitionControl> GXFadeThroughBlackTransitionControl::control() {
    return pf::make<GXFadeThroughBlackTransitionControl>();
}

void GXFadeThroughBlackTransitionControl::setContent(pf::Ref<GXControl> content) {
    GXTransitionControl::setContent(std::move(content));
    // New content takes on the current state, so it runs the transition in or out even though the
    // state did not change.
    _updateContentForTransitionState();
}

void GXFadeThroughBlackTransitionControl::setTransitionedIn(bool transitionedIn) {
    if (transitionedIn == this->transitionedIn()) return;
    GXTransitionControl::setTransitionedIn(transitionedIn);
    _updateContentForTransitionState();
}

void GXFadeThroughBlackTransitionControl::layoutSubcontrols() {
    pf::Rect all{0, 0, bounds().size.width, bounds().size.height};
    if (content()) content()->setFrame(all);
    if (_shroud) _shroud->setFrame(all);
}

void GXFadeThroughBlackTransitionControl::_updateContentForTransitionState() {
    pf::Ref<GXControl> content = contentRef();
    // Without content there is no transition, and no completion is posted.
    if (!content) return;
    // Completing may lead a listener to let go of this control, so a reference holds it until the
    // method returns.
    pf::Ref<GXFadeThroughBlackTransitionControl> protectedThis(this);
    if (!_shroud) {
        _shroud = GXControl::control();
        _shroud->setBackgroundColor(pf::Ref<PFColor>(GXColorBlack()));
        // The shroud's lasting alpha is 0, so only the animation makes it visible.
        _shroud->setAlpha(0);
        _shroud->setFrame({0, 0, bounds().size.width, bounds().size.height});
        addSubview(_shroud);
    }
    _shroud->addAnimationForKey(gxtransition::opacityKeyframes({0, 1, 0}, kDuration,
                                                               pf::TimingFunction::linear(), false,
                                                               nullptr),
                                kGXShroudTransitionKey);
    if (transitionedIn()) {
        content->setAlpha(1);
        if (content->superview() != this) {
            const auto& children = subviews();
            auto at = std::find(children.begin(), children.end(), _shroud);
            // Inserting at the shroud's index puts the content right beneath it, so the black
            // covers it.
            insertSubviewAtIndex(content, size_t(at - children.begin()));
        }
        // The content already has its final alpha, so an inactive control can finish at once. The
        // completions ignore their argument, hence the null.
        if (!active()) return _transitionInCompleted(nullptr);
        content->addAnimationForKey(
            gxtransition::opacityKeyframes(
                {0, 0, 1, 1}, kDuration, nullptr, true,
                gxtransition::endCallback(this,
                                          &GXFadeThroughBlackTransitionControl::_transitionInCompleted)),
            kGXShroudTransitionKey);
        return;
    }
    content->setAlpha(0);
    if (!active()) return _transitionOutCompleted(nullptr);
    content->addAnimationForKey(
        gxtransition::opacityKeyframes(
            {1, 1, 0, 0}, kDuration, nullptr, true,
            gxtransition::endCallback(this,
                                      &GXFadeThroughBlackTransitionControl::_transitionOutCompleted)),
        kGXShroudTransitionKey);
}

void GXFadeThroughBlackTransitionControl::removeShroud() {
    if (!_shroud) return;
    // The field is emptied before the removal, so a nested call returns early and the next
    // transition builds a new shroud.
    pf::Ref<GXControl> shroud = std::move(_shroud);
    shroud->removeFromSuperview();
}

void GXFadeThroughBlackTransitionControl::_transitionInCompleted(pf::Animation*) {
    // A callback from a transition in may arrive after the state has flipped; it must then leave
    // the shroud to the transition out.
    if (!transitionedIn()) return;
    removeShroud();
    postCompletion(kGXTransitionInCompleted);
}

void GXFadeThroughBlackTransitionControl::_transitionOutCompleted(pf::Animation*) {
    if (transitionedIn()) return;
    pf::Ref<GXFadeThroughBlackTransitionControl> protectedThis(this);
    // The content is removed only if it is still a child here, as it may have moved to another
    // parent meanwhile.
    if (GXControl* content = this->content(); content && content->superview() == this)
        content->removeFromSuperview();
    removeShroud();
    postCompletion(kGXTransitionOutCompleted);
}
