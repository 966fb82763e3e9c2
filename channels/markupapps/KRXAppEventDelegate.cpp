/*
 * Turns remote actions on a control into application events on the view element the control stands
 * for, and finishes the job once the script has answered. A derived screen's hook sees the event
 * first; what it leaves is mapped to a type and dispatched without waiting. The completion then
 * moves to the main thread, where it tries the default action up the control tree and, if none was
 * performed, plays a sound. The weak wrapper forwards events to its target while that lives.
 */
#include "channels/markupapps/KRXAppEventDelegate.h"

#include "platform/foundation/RunLoop.h"
#include "platform/markupkit/LKViewElement.h"
#include "ui/core/controls/GXControl.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/foundation/GXSoundHandler.h"

namespace {

constexpr int32_t kSoundSelection = 4;
constexpr int32_t kSoundPlay = 1;
constexpr int32_t kSoundLimit = 18;
// Marks types without a sound; the completion returns before this value could reach playSound.
constexpr int32_t kSoundNone = 24;

int64_t appEventTypeForAction(int32_t action) {
    switch (action) {
    case kGXRemotePlayPauseSelectButton: return kKRXAppEventSelect;
    case kGXRemoteContextMenu: return kKRXAppEventHold;
    case kGXRemotePlayPauseButton: return kKRXAppEventPlay;
    // Zero stands for no application event, and _dispatchAppEventWithControl refuses it, so other
    // buttons stay with the control.
    default: return 0;
    }
}

int32_t soundForType(int64_t type) {
    if (type == kKRXAppEventSelect) return kSoundSelection;
    if (type == kKRXAppEventPlay) return kSoundPlay;
    return kSoundNone;
}

}  // namespace

pf::Ref<KRXAppEventDelegate> KRXAppEventDelegate::sharedInstance() {
    static const pf::Ref<KRXAppEventDelegate>& shared = pf::neverDestroyed(pf::make<KRXAppEventDelegate>());
    return shared;
}

pf::Ref<KRXAppEventDelegate> KRXAppEventDelegate::appEventDelegateWithEventDelegate(const pf::IRef<GXEventDelegate>& delegate) {
    if (!delegate) return nullptr;
    pf::Ref<pf::Object> object = delegate.object();
    // Looks through one wrapper only; a wrapper inside a wrapper is not unpacked.
    if (auto weak = pf::dynamicCast<KRXWeakEventDelegate>(object)) object = weak->weakDelegate().object();
    return pf::dynamicCast<KRXAppEventDelegate>(object);
}

bool KRXAppEventDelegate::gxEventActionWithControl(GXEvent& event, GXControl& control) {
    // The hook runs before the value check below, so derived screens also see the events that
    // check turns away.
    if (_handleEventWithControl(event, control)) return true;
    const int64_t type = appEventTypeForAction(event.remoteAction());
    // Press, repeat and ease-out go to the script; a release or a held key stays with the control.
    const int32_t value = event.value();
    if (value != 1 && value != 2 && value != 3) return false;
    return _dispatchAppEventWithControl(type, control);
}

bool KRXAppEventDelegate::dispatchAppEventWithControl(int64_t type, GXControl& control) {
    return _dispatchAppEventWithControl(type, control);
}

// True means the event was sent, not that the script handled it: that answer comes later, in the
// completion. A control whose object is no view element gives false.
bool KRXAppEventDelegate::_dispatchAppEventWithControl(int64_t type, GXControl& control) {
    if (type == 0) return false;
    auto element = control.object().objectValueAs<LKViewElement>();
    if (!element) return false;
    const int32_t sound = soundForType(type);
    const bool cancelable = type != kKRXAppEventHighlight;
    // The completion keeps the delegate and the control until its work ran on the main thread.
    pf::Ref<KRXAppEventDelegate> self(this);
    pf::Ref<GXControl> source(&control);
    element->dispatchEventOfTypeCanBubbleIsCancelableExtraInfoCompletionBlock(
        type, true, cancelable, pf::Value(), [self, source, type, sound](bool handled, bool defaultPrevented) {
            pf::RunLoop::performOnMainThread([self, source, type, sound, handled, defaultPrevented] {
                // A default action that was performed ends this without a sound. Otherwise a
                // Select the script handled plays 4, one it did not handle plays 18, and a Hold
                // stays silent either way.
                if (!defaultPrevented && _makeControlTreePerformDefaultActionForAppEventWithControl(type, *source)) return;
                if (sound == kSoundNone) return;
                GXSoundHandler::playSound(handled ? sound : kSoundLimit);
            });
        });
    return true;
}

bool KRXAppEventDelegate::_makeControlTreePerformDefaultActionForAppEventWithControl(int64_t type, GXControl& control) {
    // The walk starts at the control itself and stops at the first delegate that performs the
    // action. Each delegate is given the control it is attached to, not the one the event began
    // on; controls with another kind of delegate are passed over.
    for (pf::Ref<GXControl> current(&control); current; current = pf::Ref<GXControl>(current->parent())) {
        if (auto delegate = appEventDelegateWithEventDelegate(current->eventDelegate())) {
            if (delegate->_handleDefaultActionForAppEventWithControl(type, *current)) return true;
        }
    }
    return false;
}

// Both defaults decline, so the plain delegate sends every mapped event on and never ends the
// walk.
bool KRXAppEventDelegate::_handleEventWithControl(GXEvent&, GXControl&) { return false; }
bool KRXAppEventDelegate::_handleDefaultActionForAppEventWithControl(int64_t, GXControl&) { return false; }

bool KRXWeakEventDelegate::gxEventActionWithControl(GXEvent& event, GXControl& control) {
    // The strong reference holds the target for the length of the call; with the target gone the
    // event counts as not taken.
    auto delegate = weakDelegate();
    return delegate && delegate->gxEventActionWithControl(event, control);
}

bool KRXWeakEventDelegate::gxKeyEventWithControl(GXEvent& event, GXControl& control) {
    auto delegate = weakDelegate();
    return delegate && delegate->gxKeyEventWithControl(event, control);
}
