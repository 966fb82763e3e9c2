#include "platform/graphics/KeyCommand.h"

#include "platform/graphics/GestureRecognizer.h"

#include <algorithm>

namespace pf {

KeyCommand::KeyCommand(std::vector<uint16_t> keyCodes, uint32_t modifierFlags, int32_t buttonType, std::string action)
    : _keyCodes(std::move(keyCodes)), _modifierFlags(modifierFlags & kKeyModifierMask), _buttonType(buttonType),
      _action(std::move(action)) {}

Ref<KeyCommand> KeyCommand::keyCommandWithKeyCodesModifierFlagsButtonType(std::vector<uint16_t> keyCodes,
                                                                          uint32_t modifierFlags, int32_t buttonType) {
    return make<KeyCommand>(std::move(keyCodes), modifierFlags, buttonType, std::string());
}

Ref<KeyCommand> KeyCommand::keyCommandWithKeyCodesModifierFlagsAction(std::vector<uint16_t> keyCodes,
                                                                      uint32_t modifierFlags, std::string action) {
    return make<KeyCommand>(std::move(keyCodes), modifierFlags, 0, std::move(action));
}

bool KeyCommand::matches(uint16_t usage, uint32_t modifierFlags) const {
    return (modifierFlags & kKeyModifierMask) == _modifierFlags &&
           std::find(_keyCodes.begin(), _keyCodes.end(), usage) != _keyCodes.end();
}

std::string KeyCommand::description() const {
    return "<KeyCommand modifiers " + std::to_string(_modifierFlags) + " button " + std::to_string(_buttonType) +
           (_action.empty() ? "" : " action " + _action) + ">";
}

bool KeyCommandRouter::handleKeyEvent(const KeyEvent& event, GestureRecognizerSet& recognizers) {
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
        PressEvent press{PressEvent::Phase::Ended, held->buttonType, event.timestamp};
        _held.erase(held);
        recognizers.pressEvent(press);
        return true;
    }
    if (event.isRepeat) {
        return std::any_of(_held.begin(), _held.end(), [&](const Held& h) { return h.usage == event.usage; });
    }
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
