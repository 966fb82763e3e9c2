/*
 * Shows a black full-screen surface for the sender's pictures and turns remote input into events
 * posted to the sender. Activation takes over the player's auto-present timeout, the Play/Pause
 * handling and a timer that holds off background tasks; deactivation gives them back, so the two
 * have to stay paired. _stopCount and _suspended decide whether leaving is reported as a user
 * stop: once a stop has been counted, from the sender or from Menu, leaving is no longer reported.
 */
#include "receiver/HNOlventPresentationController.h"

#include "media/player/GXMediaPlayerManager.h"
#include "platform/foundation/Timer.h"
#include "platform/graphics/PFColor.h"
#include "platform/receiver/OlventReceiverUIXPCServer.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controls/GXWaitSpinnerControl.h"
#include "ui/core/events/GXApplicationInterface.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/foundation/GXBackgroundTaskManager.h"

namespace {

constexpr const char* kPlayPauseClient = "HNOlventPresentationController";
constexpr double kBackgroundHoldOffInterval = 15;
// The Menu press that leaves the screen even when the sender does not stop.
constexpr int32_t kMenuPressesToLeave = 5;
constexpr uint32_t kFillsParent = kGXAutoresizingFlexibleWidth | kGXAutoresizingFlexibleHeight;

void post(const char* event, const pf::Value& payload = {}) { OlventReceiverUIXPCServer_PostEvent(event, payload); }

// The sender's event for a button of the remote or a swipe, or null.
const char* senderEventForAction(int32_t action) {
    switch (action) {
    case kGXRemoteUpButton:
    case kGXRemoteTouchSwipeUp:
    case kGXRemoteTouchMultiSwipeUp: return "userUp";
    case kGXRemoteDownButton:
    case kGXRemoteTouchSwipeDown:
    case kGXRemoteTouchMultiSwipeDown: return "userDown";
    case kGXRemotePlayPauseSelectButton: return "userSelect";
    // A swipe to the right pulls the previous picture in, as on the sender's own screen.
    case kGXRemoteLeftButton:
    case kGXRemoteTouchSwipeRight:
    case kGXRemoteTouchMultiSwipeRight: return "userPrevious";
    case kGXRemoteRightButton:
    case kGXRemoteTouchSwipeLeft:
    case kGXRemoteTouchMultiSwipeLeft: return "userNext";
    case kGXRemotePlayPauseButton: return "userPlayPause";
    // Null makes gxEventAction pass the action on to the base class.
    default: return nullptr;
    }
}

}  // namespace

HNOlventPresentationController::HNOlventPresentationController() : _presentationControl(GXControl::control()) {
    _presentationControl->setFrame(bounds());
    _presentationControl->setAutoresizingMask(kFillsParent);
    _presentationControl->setBackgroundColor(PFColor::colorWithRGBA(0, 0, 0, 1));
    addSubview(_presentationControl);
}

HNOlventPresentationController::~HNOlventPresentationController() {
    // The timer repeats and its block does not depend on this object, so it is stopped here in
    // case the controller goes while still active.
    if (_backgroundTaskHoldoffTimer) _backgroundTaskHoldoffTimer->invalidate();
}

PFLayer* HNOlventPresentationController::presentationLayer() const { return _presentationControl->layer(); }

void HNOlventPresentationController::stopPresentation() {
    // Counted before the removal, because the removal can lead to controlWasDeactivated and
    // wasPopped, and these stay silent only when the count is not zero.
    ++_stopCount;
    if (GXControllerStack* owner = stack()) owner->removeController(pf::Ref<GXController>(this));
}

void HNOlventPresentationController::showProgress() {
    if (_waitPrompt) return;
    _waitPrompt = pf::make<GXWaitPromptControl>();
    _waitPrompt->setFrame(bounds());
    _waitPrompt->setAutoresizingMask(kFillsParent);
    addSubview(_waitPrompt);
}

void HNOlventPresentationController::hideProgress() {
    if (!_waitPrompt) return;
    _waitPrompt->removeFromSuperview();
    _waitPrompt = nullptr;
}

void HNOlventPresentationController::controlWasActivated() {
    // A new showing may report a stop again.
    _senderToldOfStop = false;
    auto manager = GXMediaPlayerManager::sharedInstance();
    // A saved 0 means there was nothing to switch off, and controlWasDeactivated then restores
    // nothing.
    _savedAutoPresentTimeout = manager->autoPresentTimeout();
    if (_savedAutoPresentTimeout != 0) manager->setAutoPresentTimeout(0);
    if (auto* application = GXApplicationInterface::shared())
        application->registerIgnorePlayPauseForClient(true, kPlayPauseClient);
    // Without this, a second activation with no deactivation between them would leave the earlier
    // repeating timer without an owner here to stop it.
    if (_backgroundTaskHoldoffTimer) _backgroundTaskHoldoffTimer->invalidate();
    _backgroundTaskHoldoffTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(
        kBackgroundHoldOffInterval, true, [](pf::Timer*) { GXBackgroundTaskManager::holdOffBackgroundTasks(); });
    GXController::controlWasActivated();
}

void HNOlventPresentationController::controlWasDeactivated() {
    // Leaving the screen may release the last other reference, and members are still used down to
    // the base-class call.
    pf::Ref<HNOlventPresentationController> protectedThis(this);
    if (_backgroundTaskHoldoffTimer) _backgroundTaskHoldoffTimer->invalidate();
    _backgroundTaskHoldoffTimer = nullptr;
    if (auto* application = GXApplicationInterface::shared())
        application->unregisterIgnorePlayPauseForClient(kPlayPauseClient);
    // While suspended, a video covers the screen, which is not a stop by the user.
    if (_stopCount == 0 && !_suspended) _tellSenderOfStop();
    if (_savedAutoPresentTimeout != 0)
        GXMediaPlayerManager::sharedInstance()->setAutoPresentTimeout(_savedAutoPresentTimeout);
    GXController::controlWasDeactivated();
}

void HNOlventPresentationController::wasPopped() {
    pf::Ref<HNOlventPresentationController> protectedThis(this);
    // Being popped is a real leave, so _suspended is not asked here: a screen that is popped while
    // a video covers it still reports the stop.
    if (_stopCount == 0) _tellSenderOfStop();
    GXController::wasPopped();
}

// A screen that is popped is also deactivated; the sender hears of one leave once.
void HNOlventPresentationController::_tellSenderOfStop() {
    if (_senderToldOfStop) return;
    // Set before posting, so that a call that comes in during the post finds it already set.
    _senderToldOfStop = true;
    post("userStop");
}

bool HNOlventPresentationController::gxEventAction(GXEvent& event) {
    pf::Ref<HNOlventPresentationController> protectedThis(this);
    const int32_t action = event.remoteAction();
    if (action == kGXRemoteMenuButton) {
        // The userExit entry sets this event apart from the plain userStop that is posted when the
        // screen is left.
        post("userStop", pf::Value::dictionary({{"userExit", true}}));
        // The count goes up before the comparison: from zero, the first four Menu events end here
        // and the fifth reaches the base class, which can then leave the screen. By then the count
        // is not zero, so leaving posts no further userStop.
        if (++_stopCount < kMenuPressesToLeave) return true;
        return GXController::gxEventAction(event);
    }
    // Taken here without an event to the sender and without passing it to the base class.
    if (action == kGXKeyEvent) return true;
    const char* senderEvent = senderEventForAction(action);
    if (!senderEvent) return GXController::gxEventAction(event);
    // Presses and repeats reach the sender; the release is taken without a word.
    if (event.value() != kGXEventValueButtonUp) post(senderEvent);
    return true;
}
