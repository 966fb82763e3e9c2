#include "ui/controls/GXTransitionControl.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Timer.h"
#include "platform/graphics/PFBasicAnimation.h"
#include "platform/graphics/PFLayer.h"

namespace {

void fadeLayer(PFLayer& layer, double from, double to, double duration) {
    auto fade = PFBasicAnimation::animationWithKeyPath("opacity");
    fade->setFromValue(from);
    fade->setToValue(to);
    fade->setDuration(duration);
    layer.addAnimationForKey(fade, "GXTransition");
    layer.setOpacity(to);
}

}  // namespace

GXTransitionControl::GXTransitionControl() {
    setAcceptsFocus(true);
    layer()->setOpacity(0);
}

GXTransitionControl::~GXTransitionControl() {
    if (_outTimer) _outTimer->invalidate();
}

pf::Ref<GXTransitionControl> GXTransitionControl::control() {
    return pf::make<GXTransitionControl>();
}

void GXTransitionControl::setContent(pf::Ref<GXControl> content) {
    if (content == _content) return;
    if (_content) _content->removeFromSuperview();
    _content = std::move(content);
    if (_content) {
        _content->setAutoresizingMask(kGXAutoresizingFlexibleWidth | kGXAutoresizingFlexibleHeight);
        _content->setFrame({0, 0, bounds().size.width, bounds().size.height});
        addSubview(_content);
    }
}

void GXTransitionControl::layoutSubcontrols() {
    if (_content) _content->setFrame({0, 0, bounds().size.width, bounds().size.height});
}

void GXTransitionControl::setTransitionedIn(bool transitionedIn) {
    if (transitionedIn == _transitionedIn) return;
    _transitionedIn = transitionedIn;
    if (_outTimer) {
        _outTimer->invalidate();
        _outTimer = nullptr;
    }
    double duration = transitionDuration();
    if (transitionedIn) {
        fadeLayer(*layer(), 0, 1, duration);
        return;
    }
    fadeLayer(*layer(), 1, 0, duration);
    // The end is counted on the run loop's clock, so a test with a manual clock decides when the
    // out-transition is over.
    pf::Weak<GXTransitionControl> weakThis(this);
    _outTimer = pf::Timer::scheduledTimerWithTimeIntervalRepeatsBlock(
        duration, false, [weakThis](pf::Timer*) {
            if (auto strong = weakThis.strongRef()) strong->transitionOutDidEnd();
        });
}

void GXTransitionControl::transitionOutDidEnd() {
    _outTimer = nullptr;
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(kGXTransitionOutCompleted,
                                                                        this);
}

void GXTransitionControl::controlDidDisplayAsModalDialog() {
    if (auto* displayable = dynamic_cast<GXModalDisplayable*>(_content.get()))
        displayable->controlDidDisplayAsModalDialog();
}
