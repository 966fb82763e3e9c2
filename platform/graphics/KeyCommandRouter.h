#pragma once

#include "platform/base/Object.h"
#include "platform/graphics/KeyCommand.h"
#include "platform/graphics/KeyEvent.h"

#include <functional>
#include <string>
#include <vector>

namespace pf {

class GestureRecognizerSet;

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
