#pragma once

#include "ui/textentry/GXKeyboard.h"

// The lower-case letters of web addresses, user names, e-mail addresses, passwords and short
// texts; its capitals and symbols are subclasses that read their own files.
class GXKeyboardRomanLogIn : public GXKeyboard {
public:
    GXKeyboardRomanLogIn();
    std::string name() const override;
    std::string switchToThisKeyboardIdentifier() const override;
    std::string accessibilityLabel() const override;
    std::string _keyboardDataFileName() const override;
    std::string _popupKeyboardDataFileName() const override;
    int32_t _numberOfMainKeyRows() const override;
    int32_t _numberOfMainKeyColumns() const override;
    float _mainKeysVerticalSpacing() const override;
    float _mainKeysHorizontalSpacing() const override;
    float _verticalGapBetweenMainAndActionKeys() const override;
    float _actionKeysContainerWidth() const override;
    float _actionKeysContainerSpacing() const override;
    float _preferredTextEntryControlWidth() const override;
    pf::Rect keyboardControlFrame() override;
    pf::Rect tabControlFrame() override;

protected:
    ~GXKeyboardRomanLogIn() override;
};
