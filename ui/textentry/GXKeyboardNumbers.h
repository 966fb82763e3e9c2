/*
 * Declares the keypad's layout values and overrides keyboardControl, where the base control is
 * fetched and its action row exchanged once. Callers go through that method, since the exchange
 * happens nowhere else.
 */
#pragma once

#include "ui/textentry/GXKeyboard.h"

// A 3 x 3 keypad of digits with its action keys under the keypad's columns.
class GXKeyboardNumbers : public GXKeyboard {
public:
    GXKeyboardNumbers();
    std::string name() const override;
    std::string switchToThisKeyboardIdentifier() const override;
    std::string _keyboardDataFileName() const override;
    std::string _popupKeyboardDataFileName() const override;
    int32_t _numberOfMainKeyRows() const override;
    int32_t _numberOfMainKeyColumns() const override;
    float _mainKeysVerticalSpacing() const override;
    float _mainKeysHorizontalSpacing() const override;
    float _verticalGapBetweenMainAndActionKeys() const override;
    float _actionKeysContainerSpacing() const override;
    float _preferredTextEntryControlWidth() const override;
    pf::Rect keyboardControlFrame() override;
    std::vector<std::string> _optionCharactersForKeyboardInput() const override;
    GXKeyboardControl* keyboardControl() override;

protected:
    ~GXKeyboardNumbers() override;

private:
    // True once the exchange has been attempted; later calls then return the base control without
    // moving the keys again.
    bool _replacedActionRow = false;
};
