/*
 * Runs the focus and the events of a popup made of one row of keys, where index 0 is the delete
 * key and index 1 the first variant. The row holds the focused key; indexes and points are worked
 * out from it on demand. Events are offered first to the target text field or the text-entry
 * control, and what they leave moves the focus, posts a select for the delete key or goes to the
 * base class.
 */
#include "ui/textentry/GXPopupKeyboardControl.h"

#include "platform/base/Strings.h"
#include "ui/core/events/GXApplicationInterface.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventClock.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/textentry/GXTextEntryControl.h"
#include "ui/textentry/GXTextFieldControl.h"

#include <algorithm>
#include <cmath>

namespace {

// Marks the select a Left posts for the delete key, so that it is dropped once the focus has left.
constexpr const char* kEventTargetedForDeleteKey = "EventTargetedForDeleteKey";

}  // namespace

GXPopupKeyboardControl::GXPopupKeyboardControl(pf::Ref<GXControl> row, pf::Ref<GXControl> actionKeysContainer)
    : GXKeyboardControl(std::move(row), std::move(actionKeysContainer)) {
    GXControl* keys = this->row();
    if (!keys || keys->subviews().empty()) return;
    setAcceptsFocus(true);
    setFocusedControl(keys);
    // The focus starts on the first variant, so that a plain select types instead of deleting.
    if (keys->subviews().size() >= 2) keys->setFocusedControl(keys->subviews()[1].get());
}

GXPopupKeyboardControl::~GXPopupKeyboardControl() = default;

pf::Size GXPopupKeyboardControl::sizeThatFits(pf::Size proposed) const {
    pf::Size size = GXKeyboardControl::sizeThatFits(proposed);
    // Room above and below the keys; the height the row plane reports leaves these margins out.
    size.height += 2 * GXScaleHeightToScreen(14);
    return size;
}

GXControl* GXPopupKeyboardControl::defaultKeyControl() const {
    GXControl* keys = row();
    if (!keys) return nullptr;
    // The row is laid out at once over the full bounds, so that the key returned already has its
    // frame.
    keys->setFrame({0, 0, bounds().size.width, bounds().size.height});
    keys->layoutSubcontrols();
    if (keys->subviews().size() < 2) {
        // A popup of its delete key alone starts there.
        return keys->subviews().empty() ? nullptr : keys->subviews().front().get();
    }
    return keys->subviews()[1].get();
}

GXControl* GXPopupKeyboardControl::focusedKeyControl() const {
    GXControl* keys = row();
    return keys ? keys->focusedControl() : nullptr;
}

void GXPopupKeyboardControl::setFocusedKeyControl(GXControl* key) {
    GXControl* keys = row();
    // A key from outside the row is ignored, which keeps focusedKeyIndex() in step with the row's
    // children.
    if (!keys || !key || key->superview() != keys) return;
    setFocusedControl(keys);
    keys->setFocusedControl(key);
}

int32_t GXPopupKeyboardControl::focusedKeyIndex() const {
    GXControl* keys = row();
    GXControl* focused = focusedKeyControl();
    if (!keys || !focused) return -1;
    const auto& children = keys->subviews();
    auto found = std::find_if(children.begin(), children.end(), [&](const pf::Ref<GXControl>& c) { return c.get() == focused; });
    return found == children.end() ? -1 : int32_t(found - children.begin());
}

// Without a focused key x is -1, a value that setFocusedPoint() refuses.
pf::Point GXPopupKeyboardControl::focusedPoint() const { return {double(focusedKeyIndex()), 0}; }

bool GXPopupKeyboardControl::setFocusedPoint(pf::Point point) {
    GXControl* keys = row();
    // Fractions are cut off: x 2.7 picks index 2, and y 0.9 still counts as row 0. The range check
    // has to come before the cast to size_t, which cannot hold a negative x.
    if (!keys || int64_t(point.y) != 0 || point.x < 0 || point.x >= double(keys->subviews().size())) return false;
    setFocusedKeyControl(keys->subviews()[size_t(point.x)].get());
    return true;
}

void GXPopupKeyboardControl::setTargetTextField(GXTextFieldControl* field) { _targetTextField = pf::Weak<GXTextFieldControl>(field); }

void GXPopupKeyboardControl::setTargetTextEntryControl(GXTextEntryControl* control) {
    _targetTextEntryControl = pf::Weak<GXTextEntryControl>(control);
}

bool GXPopupKeyboardControl::gxEventAction(GXEvent& event) {
    // Dismissing the popup or handling the event elsewhere may drop the last reference to this
    // control while the method still runs.
    pf::Ref<GXPopupKeyboardControl> protectedThis(this);
    const int32_t a = event.remoteAction();
    pf::Ref<GXTextFieldControl> field = _targetTextField.strongRef();
    bool skipTarget = false;
    if (field && a == kGXKeyEvent) {
        // Growth of the text is the sign that a character was typed, and closes the popup. A key
        // that deletes or moves leaves the length the same or smaller, so the popup stays.
        const size_t before = pf::decomposedLength(field->stringValue());
        const bool handled = field->gxKeyEvent(event);
        if (pf::decomposedLength(field->stringValue()) > before)
            if (pf::Ref<GXTextEntryControl> editor = _targetTextEntryControl.strongRef()) editor->dismissPopupKeyboard();
        if (handled) return true;
        // A key event the field refused skips the text-entry control and goes on to the popup's
        // own handling.
        skipTarget = true;
    }
    if (!skipTarget)
        if (pf::Ref<GXTextEntryControl> editor = _targetTextEntryControl.strongRef())
            if (editor->gxEventAction(event)) return true;

    const int32_t i = focusedKeyIndex();
    GXControl* keys = row();
    const size_t count = keys ? keys->subviews().size() : 0;
    // The posted select arrives later, when a release may already have moved the focus back to a
    // variant; letting it through would type that variant.
    if (i != 0 && event.eventDictionary()[kEventTargetedForDeleteKey].boolValue()) return true;

    const bool left = a == kGXRemoteLeftButton || a == kGXRemoteTouchLeft;
    const bool right = a == kGXRemoteRightButton || a == kGXRemoteTouchRight;
    const int32_t value = event.value();
    if (value == kGXEventValueButtonDown || value == kGXEventValueRepeat) {
        // A fresh press at index 1 moves to the delete key and posts one select. While Left stays
        // held, the repeats find index 0 and post one more each, which is how deleting goes on.
        if (left && (i == 0 || (i == 1 && value == kGXEventValueButtonDown))) {
            if (count > 0) setFocusedKeyControl(keys->subviews().front().get());
            if (GXApplicationInterface* app = GXApplicationInterface::shared())
                app->postEvent(GXEvent::eventWithActionValueAtTimeOriginatorEventDictionary(
                    kGXRemotePlayPauseSelectButton, kGXEventValueButtonDown, GXCurrentTimeInSeconds(), kGXEventOriginatorRemote,
                    pf::Value::dictionary({{kEventTargetedForDeleteKey, true}})));
            return true;
        }
        // A repeat that reaches the first variant stops there, so running left along the variants
        // does not slide into deleting; that takes a new press.
        if (left && i == 1) return true;
        // Held Right stops at the last key in the same way, while a fresh press there is passed to
        // the base class.
        if (right && count > 0 && i == int32_t(count) - 1 && value == kGXEventValueRepeat) return true;
    } else if (left) {
        // A Left that is neither press nor repeat ends the deleting and puts the focus back on the
        // first variant. A lone delete key keeps it.
        if (i == 0 && count >= 2) setFocusedKeyControl(keys->subviews()[1].get());
        return true;
    }
    return GXKeyboardControl::gxEventAction(event);
}
