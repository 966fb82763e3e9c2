/*
 * Declares the overrides that tell the capitals from the lower-case letters; layout and wrapping
 * behaviour are inherited from the log-in keyboard.
 */
#pragma once

#include "ui/textentry/GXKeyboardRomanLogIn.h"

// The log-in keyboard's capitals.
class GXKeyboardRomanLogInUpperCase : public GXKeyboardRomanLogIn {
public:
    GXKeyboardRomanLogInUpperCase();
    std::string name() const override;
    std::string switchToThisKeyboardIdentifier() const override;
    std::string accessibilityLabel() const override;
    std::string _keyboardDataFileName() const override;

protected:
    ~GXKeyboardRomanLogInUpperCase() override;
};
