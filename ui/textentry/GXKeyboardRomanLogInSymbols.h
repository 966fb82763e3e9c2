/*
 * Declares only identity, labels and data file; the 7 by 6 grid, spacing and frames come from the
 * lower-case keyboard.
 */
#pragma once

#include "ui/textentry/GXKeyboardRomanLogIn.h"

// The log-in keyboard's digits and symbols.
class GXKeyboardRomanLogInSymbols : public GXKeyboardRomanLogIn {
public:
    GXKeyboardRomanLogInSymbols();
    std::string name() const override;
    std::string switchToThisKeyboardIdentifier() const override;
    std::string accessibilityLabel() const override;
    std::string _keyboardDataFileName() const override;

protected:
    ~GXKeyboardRomanLogInSymbols() override;
};
