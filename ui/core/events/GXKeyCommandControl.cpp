#include "ui/core/events/GXKeyCommandControl.h"

#include "shell/app/GXApplicationInterface.h"
#include "ui/core/events/GXGlobalGestureRecognizerManager.h"
#include "ui/core/events/GXPressGestureRecognizer.h"

GXKeyCommandControl::GXKeyCommandControl() = default;
GXKeyCommandControl::~GXKeyCommandControl() = default;

void GXKeyCommandControl::addGestureRecognizer(pf::Ref<GXPressGestureRecognizer> recognizer) {
    _recognizers.push_back(std::move(recognizer));
}

void GXKeyCommandControl::pressBegan(int32_t buttonType) {
    // A recognizer's target may add or remove recognizers.
    auto recognizers = _recognizers;
    for (auto& recognizer : recognizers)
        if (recognizer->buttonType() == buttonType) recognizer->pressBegan();
}

void GXKeyCommandControl::pressEnded(int32_t buttonType) {
    auto recognizers = _recognizers;
    for (auto& recognizer : recognizers)
        if (recognizer->buttonType() == buttonType) recognizer->pressEnded();
}

void GXKeyCommandControl::handleKeyInput(const GXKeyInput& key) {
    for (const auto& command : _keyCommands) {
        if (!command.matches(key.usage, key.modifierFlags)) continue;
        if (!command.action.empty()) {
            if (key.down && !key.isRepeat)
                if (auto* application = GXApplicationInterface::shared())
                    application->performDebugAction(command.action);
            return;
        }
        // The recognizers make their own repeats, so the keyboard's are dropped.
        if (key.isRepeat) return;
        if (key.down)
            pressBegan(command.buttonType);
        else
            pressEnded(command.buttonType);
        return;
    }
    if (!key.down || key.text.empty()) return;
    if (key.isRepeat)
        (void)_shouldRepeatInsertText(key.text);
    else
        insertText(key.text);
}

void GXKeyCommandControl::insertText(const std::string& text) {
    _lastKeyboardTextInput = text;
    GXGlobalGestureRecognizerManager::sharedInstance()->_handleKeyboardTextInput(text);
}

bool GXKeyCommandControl::_shouldRepeatInsertText(const std::string& text) {
    if (text == _lastKeyboardTextInput)
        GXGlobalGestureRecognizerManager::sharedInstance()->_handleRepeatedKeyboardTextInput(text);
    return false;
}
