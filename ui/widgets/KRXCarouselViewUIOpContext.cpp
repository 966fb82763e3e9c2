/*
 * Carries one carousel change from its layout to its end and ties it to the change it has to wait
 * for. A successor without a completion closure takes a copy of its predecessor's, then puts a
 * hook in that place, so the predecessor's end tells it how to go on. Animation callbacks feed
 * this state: a stop leads to completion, which empties the animation group and then runs the
 * closures. Invalidation goes back through the chain and drops the completion closures unrun.
 */
#include "ui/widgets/KRXCarouselViewUIOpContext.h"

#include "platform/graphics/Animation.h"
#include "platform/graphics/GraphicsClock.h"
#include "ui/core/controls/GXControl.h"
#include "ui/widgets/KRXChainedAnimationGroup.h"

#include <algorithm>

KRXCarouselViewUIOpContext::KRXCarouselViewUIOpContext() = default;

KRXCarouselViewUIOpContext::~KRXCarouselViewUIOpContext() = default;

pf::IRef<pf::AnimationDelegate> KRXCarouselViewUIOpContext::animationDelegate() {
    return pf::IRef<pf::AnimationDelegate>(this);
}

pf::Ref<GXControl> KRXCarouselViewUIOpContext::itemAtOffset(int32_t offset) const {
    if (!_itemQueryHandler) return nullptr;
    return _itemQueryHandler(offset);
}

// Three things hold a change back: a predecessor still linked, the time a stopped predecessor had
// left to run, and a predecessor that ran to its end before this change's own animation reported
// its start.
bool KRXCarouselViewUIOpContext::isWaitingForPreviousCompletion() const {
    if (_precedingContext) return true;
    if (pf::graphicsNow() < _previousCompletionTime) return true;
    return _previousCompletionException;
}

void KRXCarouselViewUIOpContext::setCompleted(bool completed) {
    _setCompletedPreemptedDuration(completed, -1.0);
}

void KRXCarouselViewUIOpContext::_setCompletedPreemptedDuration(bool completed, double preemptedDuration) {
    // A repeated value ends here, so further stop reports, including those caused by emptying the
    // group below, don't run the closures again.
    if (completed == _completed) return;
    _completed = completed;
    if (!completed) return;
    pf::Ref<KRXCarouselViewUIOpContext> protectedThis(this);
    if (_chainedAnimationGroup) _chainedAnimationGroup->cleanUp();
    // Both closures are taken out before either runs: a chained completion invalidates this
    // change, and the clean-up would otherwise run inside the completion instead of after it.
    Block cleanUp = std::move(_cleanUpBlock);
    _cleanUpBlock = nullptr;
    CompletionBlock completion = std::move(_completionBlock);
    _completionBlock = nullptr;
    if (completion) completion(preemptedDuration);
    if (cleanUp) cleanUp();
}

void KRXCarouselViewUIOpContext::setChainedAnimationGroup(pf::Ref<KRXChainedAnimationGroup> group) {
    _chainedAnimationGroup = std::move(group);
    if (_chainedAnimationGroup && _precedingContext) _precedingContext->setChainedAnimationGroup(nullptr);
}

void KRXCarouselViewUIOpContext::setPrecedingContext(KRXCarouselViewUIOpContext* context) {
    pf::Ref<KRXCarouselViewUIOpContext> protectedThis(this);
    // Held because letting go of the old chain below could release the context passed in.
    pf::Ref<KRXCarouselViewUIOpContext> preceding(context);
    if (_precedingContext) {
        pf::Ref<KRXCarouselViewUIOpContext> old = std::move(_precedingContext);
        _precedingContext = nullptr;
        old->invalidate();
    }
    if (preceding) {
        if (!_completionBlock) _completionBlock = preceding->_completionBlock;
        pf::Weak<KRXCarouselViewUIOpContext> weakThis(this);
        preceding->_completionBlock = [weakThis](double preempted) {
            auto next = weakThis.strongRef();
            if (!next) return;
            // Unlinking also invalidates the ended change and resets _previousItemsConfig to
            // zeros.
            next->setPrecedingContext(nullptr);
            if (preempted > 0) {
                next->_previousCompletionTime = pf::graphicsNow() + preempted;
            } else if (preempted == 0 && next->_processed) {
                // A change whose animation has started completes through its own stop report; one
                // that has no animation to wait for completes here.
                if (next->_startTime != 0) return;
                if (next->_itemsConfig.animationDuration > 0)
                    next->_previousCompletionException = true;
                else
                    next->setCompleted(true);
            }
        };
    }
    _precedingContext = preceding;
    _previousItemsConfig = preceding ? preceding->_itemsConfig : KRXCarouselViewItemsConfig();
}

void KRXCarouselViewUIOpContext::invalidate() {
    pf::Ref<KRXCarouselViewUIOpContext> protectedThis(this);
    // Predecessors go first, so clean-ups run from the oldest change to the newest.
    if (_precedingContext) {
        pf::Ref<KRXCarouselViewUIOpContext> preceding = std::move(_precedingContext);
        _precedingContext = nullptr;
        preceding->invalidate();
    }
    _preProcessingBlock = nullptr;
    // Cleared before the group lets go of the animations, whose stop reports would otherwise
    // complete the change.
    _completionBlock = nullptr;
    if (_chainedAnimationGroup) _chainedAnimationGroup->cleanUp();
    _itemQueryHandler = nullptr;
    if (_cleanUpBlock) {
        Block cleanUp = std::move(_cleanUpBlock);
        _cleanUpBlock = nullptr;
        cleanUp();
    }
}

void KRXCarouselViewUIOpContext::animationDidStart(pf::Animation& animation) {
    (void)animation;
    if (_startTime != 0) return;
    _startTime = pf::graphicsNow();
    _previousCompletionException = false;
}

void KRXCarouselViewUIOpContext::animationDidStopFinished(pf::Animation& animation, bool finished) {
    double preempted = 0;
    if (!finished) {
        // With begin time 10, speed 1, no offset and a duration of 0.5, a stop at 10.2 has run 0.2
        // and leaves 0.3.
        double run = (pf::graphicsNow() - animation.beginTime()) * animation.speed() + animation.timeOffset();
        preempted = std::max(0.0, animation.effectiveDuration() - run);
    }
    _setCompletedPreemptedDuration(true, preempted);
}
