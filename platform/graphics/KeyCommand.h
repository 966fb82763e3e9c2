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

// Routes the window's key events: a key down that matches a command presses its button type
// (released on that key's up, whatever the modifiers do meanwhile) or performs its action;
// typed text goes to the text handler, marked repeated when a held key typed it again. The
// keyboard's own repeats of command keys are dropped: held keys are timed by the recognizers.
class KeyCommandRouter final : public Object {
public:
    using ActionHandler = std::function<void(const KeyCommand&)>;
    using TextHandler = std::function<void(const std::string& text, bool repeated)>;

    KeyCommandRouter() = default;
    void setKeyCommands(std::vector<Ref<KeyCommand>> commands) { _commands = std::move(commands); }
    const std::vector<Ref<KeyCommand>>& keyCommands() const { return _commands; }
    void setActionHandler(ActionHandler handler) { _actionHandler = std::move(handler); }
    void setTextHandler(TextHandler handler) { _textHandler = std::move(handler); }

    // Answers whether a command took the key.
    bool handleKeyEvent(const KeyEvent& event, GestureRecognizerSet& recognizers);

private:
    ~KeyCommandRouter() override = default;
    struct Held {
        uint16_t usage;
        int32_t buttonType;
    };
    std::vector<Ref<KeyCommand>> _commands;
    std::vector<Held> _held;
    ActionHandler _actionHandler;
    TextHandler _textHandler;
    bool _lastKeyWasRepeat = false;
};

}  // namespace pf
