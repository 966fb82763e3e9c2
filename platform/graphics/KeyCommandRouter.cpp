/*
 * Turns key events into button presses, actions or typed text. Held keys are remembered between
 * calls so that a key up ends the press its key down began, and the repeat flag of the latest key
 * event is applied to the text that follows it.
 */
#include "platform/graphics/KeyCommandRouter.h"

#include "platform/graphics/GestureRecognizerSet.h"

#include <algorithm>

namespace pf {

bool KeyCommandRouter::handleKeyEvent(const KeyEvent& event, GestureRecognizerSet& recognizers) {
    // A handler may drop the last outside reference to the router; this one keeps it alive until
    // the call returns.
    Ref<KeyCommandRouter> protectedThis(this);
    if (event.type == KeyEvent::Type::Text) {
        if (event.text.empty() || !_textHandler) return false;
        _textHandler(event.text, _lastKeyWasRepeat);
        return true;
    }
    _lastKeyWasRepeat = event.type == KeyEvent::Type::KeyDown && event.isRepeat;
    if (event.type == KeyEvent::Type::KeyUp) {
        auto held = std::find_if(_held.begin(), _held.end(), [&](const Held& h) { return h.usage == event.usage; });
        if (held == _held.end()) return false;
        // The press is built before the erase, which invalidates `held`, and the entry is gone
        // before the recognizers run.
        PressEvent press{PressEvent::Phase::Ended, held->buttonType, event.timestamp};
        _held.erase(held);
        recognizers.pressEvent(press);
        return true;
    }
    if (event.isRepeat) {
        return std::any_of(_held.begin(), _held.end(), [&](const Held& h) { return h.usage == event.usage; });
    }
    // The first matching command wins, so list order decides between overlapping ones.
    for (auto& command : _commands) {
        if (!command->matches(event.usage, event.modifierFlags)) continue;
        if (command->buttonType() != 0) {
            _held.push_back({event.usage, command->buttonType()});
            recognizers.pressEvent({PressEvent::Phase::Began, command->buttonType(), event.timestamp});
        } else if (_actionHandler) {
            _actionHandler(*command);
        }
        return true;
    }
    return false;
}

}  // namespace pf
