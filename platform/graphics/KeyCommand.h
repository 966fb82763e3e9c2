#pragma once

#include "platform/base/Object.h"
#include "platform/graphics/KeyEvent.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace pf {

class GestureRecognizerSet;

// A key with exact modifier flags that either becomes a press of a (synthetic) button type, so
// that press recognizers handle the key like a remote button, or names an action to perform.
class KeyCommand final : public Object {
public:
    KeyCommand(std::vector<uint16_t> keyCodes, uint32_t modifierFlags, int32_t buttonType, std::string action);
    static Ref<KeyCommand> keyCommandWithKeyCodesModifierFlagsButtonType(std::vector<uint16_t> keyCodes,
                                                                         uint32_t modifierFlags, int32_t buttonType);
    static Ref<KeyCommand> keyCommandWithKeyCodesModifierFlagsAction(std::vector<uint16_t> keyCodes,
                                                                     uint32_t modifierFlags, std::string action);

    const std::vector<uint16_t>& keyCodes() const { return _keyCodes; }
    uint32_t modifierFlags() const { return _modifierFlags; }
    int32_t buttonType() const { return _buttonType; }
    const std::string& action() const { return _action; }
    bool matches(uint16_t usage, uint32_t modifierFlags) const;

    std::string description() const override;

private:
    ~KeyCommand() override = default;
    std::vector<uint16_t> _keyCodes;
    uint32_t _modifierFlags;
    int32_t _buttonType;
    std::string _action;
};

}  // namespace pf

// Code that reaches the router through this header keeps working.
#include "platform/graphics/KeyCommandRouter.h"
