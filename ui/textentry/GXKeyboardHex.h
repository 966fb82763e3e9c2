/*
 * Declares a keyboard that differs from its base only in the values it answers: it adds no fields
 * and no methods of its own, just overrides and a constructor that sets two wrapping flags.
 */
#pragma once

#include "ui/textentry/GXKeyboard.h"

// The sixteen hexadecimal digits in rows of 6, 6 and 4.
class GXKeyboardHex : public GXKeyboard {
public:
    GXKeyboardHex();
    std::string name() const override;
    std::string switchToThisKeyboardIdentifier() const override;
    std::string _keyboardDataFileName() const override;
    std::string _popupKeyboardDataFileName() const override;
    int32_t _numberOfMainKeyRows() const override;
    int32_t _numberOfMainKeyColumns() const override;
    int32_t _numberOfMainKeysInLastRow() const override;
    int32_t _numberOfActionKeyColumns() const override;
    float _mainKeysVerticalSpacing() const override;
    float _mainKeysHorizontalSpacing() const override;
    float _verticalGapBetweenMainAndActionKeys() const override;
    float _actionKeysContainerWidth() const override;
    float _actionKeysContainerSpacing() const override;
    float _preferredTextEntryControlWidth() const override;
    pf::Rect keyboardControlFrame() override;
    std::vector<std::string> _optionCharactersForKeyboardInput() const override;

protected:
    // Protected, so code outside the class hierarchy cannot delete a keyboard directly or place
    // one on the stack.
    ~GXKeyboardHex() override;
};
