/*
 * Activation starts a one-shot timer, its firing adds the wait prompt as a subview, and
 * deactivation cancels the timer and takes the prompt down. The timer is held weakly and calls
 * back through a weak reference, so neither keeps the other alive.
 */
#include "channels/markupapps/KRXActivityIndicatorView.h"

#include "platform/foundation/Timer.h"
#include "ui/controls/GXWaitSpinnerControl.h"
#include "ui/core/theme/GXThemeInfo.h"

KRXActivityIndicatorView::~KRXActivityIndicatorView() {
    if (auto timer = _initialDelayTimer.strongRef()) timer->invalidate();
}

void KRXActivityIndicatorView::setWaitPrompt(pf::Ref<GXWaitPromptControl> prompt) {
    if (prompt.get() == _waitPromptView.get()) return;
    // Read before the member is replaced. While the delay still runs this is false, and the new
    // prompt waits for the timer.
    const bool shown = _waitPromptView && _waitPromptView->active();
    if (shown) _waitPromptView->removeFromSuperview();
    _waitPromptView = std::move(prompt);
    if (shown && _waitPromptView) {
        addSubview(_waitPromptView);
        setNeedsLayout();
    }
}

void KRXActivityIndicatorView::controlWasActivated() {
    GXControl::controlWasActivated();
    // A repeated activation restarts the delay instead of leaving two timers to fire.
    if (auto pending = _initialDelayTimer.strongRef()) pending->invalidate();
    const double delay = GXThemeInfo::sharedTheme()->pageLoadSpinnerDelay();
    pf::Weak<KRXActivityIndicatorView> weak(this);
    _initialDelayTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(delay, false, [weak](pf::Timer*) {
        if (auto self = weak.strongRef()) self->_initialDelayTimerFired();
    });
}

void KRXActivityIndicatorView::controlWasDeactivated() {
    GXControl::controlWasDeactivated();
    if (auto timer = _initialDelayTimer.strongRef()) timer->invalidate();
    _initialDelayTimer = nullptr;
    if (_waitPromptView) _waitPromptView->removeFromSuperview();
}

void KRXActivityIndicatorView::_initialDelayTimerFired() {
    _initialDelayTimer = nullptr;
    if (!_waitPromptView) return;
    addSubview(_waitPromptView);
    setNeedsLayout();
}

void KRXActivityIndicatorView::layoutSubcontrols() {
    // The prompt's frame starts at 0, 0 because it is relative to this view.
    const pf::Rect bounds = this->bounds();
    if (_waitPromptView) _waitPromptView->setFrame(pf::Rect(0, 0, bounds.size.width, bounds.size.height));
}
