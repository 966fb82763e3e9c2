/*
 * Swaps one view for another under a shared superview and puts a fade on the superview's layer to
 * cover the change. The view tree has its new shape when the call returns; only the picture and
 * the completion come later.
 */
#include "radio/screens/KRXRadioViewTransition.h"

#include "platform/graphics/PFLayer.h"
#include "platform/graphics/TimingFunction.h"
#include "platform/graphics/TransitionAnimation.h"
#include "ui/core/controls/GXControl.h"
#include "ui/core/controls/GXInvocationAnimationDelegate.h"

#include <algorithm>
#include <memory>

void KRXRadioTransitionFromViewToView(GXControl& from, pf::Ref<GXControl> to, double duration,
                                      std::function<void()> completion) {
    pf::Ref<GXControl> parent(from.parent());
    if (!parent || !to) {
        if (completion) completion();
        return;
    }
    auto fade = pf::TransitionAnimation::animation();
    fade->setType(kPFTransitionFade);
    fade->setDuration(duration);
    fade->setTimingFunction(pf::TimingFunction::easeInEaseOut());
    if (completion) {
        // Copies of the callback share this one slot, so whichever runs first uses up the
        // completion for the rest.
        auto pending = std::make_shared<std::function<void()>>(std::move(completion));
        fade->setDelegate(pf::IRef<pf::AnimationDelegate>(
            GXInvocationAnimationDelegate::delegateWithEndInvocation([pending](pf::Animation&, bool) {
                if (!*pending) return;
                // Taken out and cleared before the call, so a completion that causes a second end
                // callback isn't run again.
                auto once = std::move(*pending);
                *pending = nullptr;
                once();
            })));
    }
    const auto& siblings = parent->subviews();
    size_t index = size_t(std::find_if(siblings.begin(), siblings.end(), [&](const pf::Ref<GXControl>& child) {
                              return child.get() == &from;
                          }) - siblings.begin());
    // The superview may hold the last reference to `from`; this one keeps it alive past its
    // removal.
    pf::Ref<GXControl> keep(&from);
    if (to->parent()) to->removeFromSuperview();
    to->setFrame(from.frame());
    from.removeFromSuperview();
    // The removals have shortened the list, so the index is held within its present size.
    parent->insertSubviewAtIndex(to, std::min(index, parent->subviews().size()));
    parent->layer()->addAnimationForKey(fade, "transition");
}
