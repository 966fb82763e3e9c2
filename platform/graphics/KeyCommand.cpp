/*
 * Describes a key binding and tests key events against it. One factory leaves the action empty and
 * the other sets the button type to 0, and KeyCommandRouter relies on that 0 to tell an action
 * from a button press.
 */
#include "platform/graphics/KeyCommand.h"

#include "platform/graphics/GestureRecognizer.h"

#include <algorithm>

namespace pf {

// The flags are masked here so that matches() can compare them directly with an event's masked
// flags.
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

// Modifiers must be equal, not merely included: a Shift command (0x20000) rejects Shift with
// Control (0x60000). Bits outside the mask are ignored, so 0x220000 still counts as Shift. An
// empty key list matches nothing.
bool KeyCommand::matches(uint16_t usage, uint32_t modifierFlags) const {
    return (modifierFlags & kKeyModifierMask) == _modifierFlags &&
           std::find(_keyCodes.begin(), _keyCodes.end(), usage) != _keyCodes.end();
}

std::string KeyCommand::description() const {
    return "<KeyCommand modifiers " + std::to_string(_modifierFlags) + " button " + std::to_string(_buttonType) +
           (_action.empty() ? "" : " action " + _action) + ">";
}

}  // namespace pf
