#pragma once

#include "ui/core/controls/GXControl.h"
#include "ui/core/events/GXKeyCommand.h"

#include <string>
#include <vector>

class GXPressGestureRecognizer;

// The root view: the control that is the first responder of the window. It holds the key
// commands and the press recognizers, turns window keys into presses of button types (or typed
// text), and hands typed text to the gesture manager.
class GXKeyCommandControl : public GXControl {
public:
    GXKeyCommandControl();

    bool canBecomeFirstResponder() const { return true; }
    bool acceptsFocus() const override { return false; }
    bool isAccessibilityElement() const { return false; }
    pf::Rect focusCursorFrame() const override { return pf::Rect::zero; }

    const std::vector<GXKeyCommand>& keyCommands() const { return _keyCommands; }
    void setKeyCommands(std::vector<GXKeyCommand> commands) { _keyCommands = std::move(commands); }
    const std::string& lastKeyboardTextInput() const { return _lastKeyboardTextInput; }

    void addGestureRecognizer(pf::Ref<GXPressGestureRecognizer> recognizer);
    const std::vector<pf::Ref<GXPressGestureRecognizer>>& gestureRecognizers() const {
        return _recognizers;
    }

    // Presses of a button type, from the remote or from a key command.
    void pressBegan(int32_t buttonType);
    void pressEnded(int32_t buttonType);
    // A key of the window's keyboard.
    void handleKeyInput(const GXKeyInput& key);

    void insertText(const std::string& text);
    // Asked while a typing key is held; never lets the keyboard repeat the text itself.
    bool _shouldRepeatInsertText(const std::string& text);
    bool hasText() const { return true; }
    void deleteBackward() {}

protected:
    ~GXKeyCommandControl() override;

private:
    std::vector<GXKeyCommand> _keyCommands;
    std::string _lastKeyboardTextInput;
    std::vector<pf::Ref<GXPressGestureRecognizer>> _recognizers;
};
