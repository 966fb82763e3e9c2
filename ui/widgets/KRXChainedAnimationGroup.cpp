/*
 * Installs a set of animations on several controls, at once when none of them is busy and
 * otherwise in two passes. The first pass finds the controls with a running animation under their
 * key and covers the free ones with fillers. The second, queued on the main thread, looks again
 * and chains each new animation behind what still runs or behind an average wait. Clean-up empties
 * the tuple list, which both passes work from, and allows another evaluation.
 */
#include "ui/widgets/KRXChainedAnimationGroup.h"

#include "platform/graphics/Animation.h"
#include "platform/services/KRXMainThread.h"
#include "ui/core/controls/GXControl.h"
#include "ui/widgets/GXControlChainedAnimations.h"
#include "ui/widgets/KRXChainedAnimationGroupTuple.h"

using namespace GXControlChainedAnimations;

KRXChainedAnimationGroup::KRXChainedAnimationGroup() = default;

KRXChainedAnimationGroup::~KRXChainedAnimationGroup() = default;

void KRXChainedAnimationGroup::setDefaultFillerAnimation(pf::Ref<pf::Animation> filler) {
    _defaultFillerAnimation = std::move(filler);
}

void KRXChainedAnimationGroup::setTuples(std::vector<pf::Ref<KRXChainedAnimationGroupTuple>> tuples) {
    _tuples = std::move(tuples);
}

void KRXChainedAnimationGroup::addChainedAnimationForKeyInView(const pf::Animation* animation,
                                                               const std::string& key,
                                                               GXControl* view) {
    if (!animation || key.empty() || !view) return;
    _tuples.push_back(pf::make<KRXChainedAnimationGroupTuple>(pf::Ref<GXControl>(view), *animation, key));
}

void KRXChainedAnimationGroup::evaluate() {
    if (_evaluated) return;
    _evaluated = true;
    std::vector<pf::Ref<KRXChainedAnimationGroupTuple>> freeTuples;
    bool busy = false;
    for (auto& tuple : _tuples) {
        // The lookup answers through this reference; the time offset it returns matters only in
        // the second pass.
        pf::Ref<pf::Animation> running;
        (void)_timeOffsetForExistingAnimationForKeyPreemptedAnimation(*tuple->view(), tuple->key(), &running);
        if (running)
            busy = true;
        else
            freeTuples.push_back(tuple);
    }
    if (!busy) {
        // With nothing to wait for, all start with a preempted duration of 0.
        for (auto& tuple : _tuples)
            _addChainedAnimationPreemptedDurationForKey(*tuple->view(), pf::Ref<pf::Animation>(tuple->animation()), 0, tuple->key());
        return;
    }
    if (_defaultFillerAnimation) {
        for (auto& tuple : freeTuples) {
            pf::Ref<pf::Animation> filler = _defaultFillerAnimation->copy();
            // The filler has to hold its end state until the chain replaces it under the same key;
            // if it were removed on completion, the control could show its unanimated state in
            // between.
            filler->setRemovedOnCompletion(false);
            filler->setFillMode(pf::FillMode::Forwards);
            filler->setUserValueForKey(true, kKRXDummyPreemptedAnimationTag);
            tuple->view()->addAnimationForKey(filler, tuple->key());
        }
    }
    // Queued, so that the fillers are committed before the chains are built on what still runs.
    pf::Weak<KRXChainedAnimationGroup> weakThis(this);
    // The weak reference lets the group go away before the block runs. After a cleanUp with no new
    // tuples, the block finds an empty list and does nothing.
    KRXPerformBlockOnMainThread([weakThis] {
        if (auto group = weakThis.strongRef()) group->chainOntoRunningAnimations();
    });
}

void KRXChainedAnimationGroup::chainOntoRunningAnimations() {
    std::vector<pf::Ref<KRXChainedAnimationGroupTuple>> freeTuples;
    double remaining = 0;
    int runningCount = 0;
    for (auto& tuple : _tuples) {
        // Looked up afresh, because an animation seen by evaluate() may have ended by now.
        pf::Ref<pf::Animation> running;
        double t = _timeOffsetForExistingAnimationForKeyPreemptedAnimation(*tuple->view(), tuple->key(), &running);
        if (!running) {
            freeTuples.push_back(tuple);
            continue;
        }
        _addChainedAnimationPreemptedAnimationTimeOffsetForKey(*tuple->view(), pf::Ref<pf::Animation>(tuple->animation()), *running, t, tuple->key());
        remaining += running->effectiveDuration() - t;
        ++runningCount;
    }
    if (freeTuples.empty()) return;
    // Free controls wait for the mean of the remaining times: with 0.4 and 0.2 seconds left on two
    // running animations, they wait 0.3. If nothing runs any more, the wait is 0.
    double wait = runningCount > 0 ? remaining / runningCount : 0;
    // A duration of 0 would read as the default duration, so the filler waits only when there is
    // time to wait.
    bool useFiller = _defaultFillerAnimation && wait > 0;
    // This changes the group's own filler object, not a copy, so the new duration stays on it
    // after this call.
    if (useFiller) _defaultFillerAnimation->setDuration(wait);
    for (auto& tuple : freeTuples) {
        pf::Ref<pf::Animation> animation(tuple->animation());
        if (useFiller)
            _addChainedAnimationPreemptedAnimationTimeOffsetForKey(*tuple->view(), animation, *_defaultFillerAnimation, 0, tuple->key());
        else
            _addChainedAnimationPreemptedDurationForKey(*tuple->view(), animation, wait, tuple->key());
    }
}

void KRXChainedAnimationGroup::cleanUp() {
    // The list is emptied before any animation is removed, because a removal can report a stop
    // that leads back into cleanUp(); that inner call then finds nothing to remove.
    std::vector<pf::Ref<KRXChainedAnimationGroupTuple>> tuples = std::move(_tuples);
    _tuples.clear();
    _evaluated = false;
    for (auto& tuple : tuples) tuple->view()->removeAnimationForKey(tuple->key());
}
