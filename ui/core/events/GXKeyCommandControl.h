#pragma once

#include "ui/core/controls/GXControl.h"

#include <string>
#include <vector>

namespace pf {
class GestureRecognizer;
class GestureRecognizerSet;
class KeyCommand;
class KeyCommandRouter;
class Timer;
struct KeyEvent;
struct TouchEvent;
}  // namespace pf

// The root view: the control that is the first responder of the window. It holds the key
// commands and the press recognizers, turns the window's keys into presses of button types (or
// typed text), and hands typed text to the gesture manager.
class GXKeyCommandControl : public GXControl {
public:
    GXKeyCommandControl();

    bool canBecomeFirstResponder() const { return true; }
    bool isFirstResponder() const override { return true; }
    bool acceptsFocus() const override { return false; }
    bool isAccessibilityElement() const override { return false; }
    pf::Rect focusCursorFrame() const override { return pf::Rect::zero; }

    const std::vector<pf::Ref<pf::KeyCommand>>& keyCommands() const;
    void setKeyCommands(std::vector<pf::Ref<pf::KeyCommand>> commands);
    const std::string& lastKeyboardTextInput() const { return _lastKeyboardTextInput; }

    // `owner` is what stands behind the recognizer (the event-sending wrapper); the view keeps it.
    void addGestureRecognizer(pf::Ref<pf::GestureRecognizer> recognizer,
                              pf::Ref<pf::Object> owner = nullptr);
    pf::GestureRecognizerSet& gestureRecognizers() const { return *_recognizers; }

    // Presses of a button type (the remote's press types, or a key command's synthetic one).
    void pressBegan(int32_t buttonType);
    void pressEnded(int32_t buttonType);
    // A key or typed text of the window's keyboard; its time stamp is taken here.
    void handleKeyEvent(const pf::KeyEvent& event);
    // A finger on the remote's touch surface, in the window's coordinates (y down).
    void handleTouchEvent(const pf::TouchEvent& event);

    void insertText(const std::string& text);
    // Asked while a typing key is held; never lets the keyboard repeat the text itself.
    bool _shouldRepeatInsertText(const std::string& text);
    bool hasText() const { return true; }
    void deleteBackward() {}

protected:
    ~GXKeyCommandControl() override;

private:
    // Held buttons are timed by the recognizers, which look at the clock on every tick.
    void tick();
    void updateTicking();

    std::string _lastKeyboardTextInput;
    pf::Ref<pf::GestureRecognizerSet> _recognizers;
    pf::Ref<pf::KeyCommandRouter> _router;
    pf::Ref<pf::Timer> _ticker;
    std::vector<int32_t> _held;
    double _touchWaitStarted = 0;
    std::vector<pf::Ref<pf::Object>> _recognizerOwners;
};
