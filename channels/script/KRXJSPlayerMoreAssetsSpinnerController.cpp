/*
 * Runs a one-shot timer from push to pop and sends both the timeout and the user's exit through
 * `wasPopped`, which reads the discard flag to decide whether the pop block runs.
 */
#include "channels/script/KRXJSPlayerMoreAssetsSpinnerController.h"

#include "platform/foundation/Timer.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controls/GXWaitSpinnerControl.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"

KRXJSPlayerMoreAssetsSpinnerController::KRXJSPlayerMoreAssetsSpinnerController(std::function<void()> popBlock,
                                                                               double popInterval)
    : GXTextWithSpinnerController("", GXLocalizedString("LoadingMoreAssets")),
      _popBlock(std::move(popBlock)),
      _popInterval(popInterval) {
    setTitle("");
}

KRXJSPlayerMoreAssetsSpinnerController::~KRXJSPlayerMoreAssetsSpinnerController() {
    if (_popTimer) _popTimer->invalidate();
}

void KRXJSPlayerMoreAssetsSpinnerController::discard() {
    // Set before the removal, since `wasPopped` reads the flag and must already find it when the
    // stack takes the screen off.
    _isDiscarded = true;
    if (GXControllerStack* stack = this->stack()) stack->removeController(pf::Ref<GXController>(this));
}

void KRXJSPlayerMoreAssetsSpinnerController::wasPushed() {
    GXTextWithSpinnerController::wasPushed();
    // A screen pushed again starts its wait afresh; the earlier timer must not cut it short.
    if (_popTimer) _popTimer->invalidate();
    pf::Weak<KRXJSPlayerMoreAssetsSpinnerController> weak(this);
    _popTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(_popInterval, false, [weak](pf::Timer*) {
        if (auto self = weak.strongRef()) self->_timerFired();
    });
}

void KRXJSPlayerMoreAssetsSpinnerController::_timerFired() {
    // Let go before the removal, so `wasPopped` finds no timer left to invalidate while this one
    // is still firing.
    _popTimer = nullptr;
    if (GXControllerStack* stack = this->stack()) stack->removeController(pf::Ref<GXController>(this));
}

void KRXJSPlayerMoreAssetsSpinnerController::wasPopped() {
    GXTextWithSpinnerController::wasPopped();
    if (_popTimer) _popTimer->invalidate();
    _popTimer = nullptr;
    if (!_isDiscarded && _popBlock) _popBlock();
}
