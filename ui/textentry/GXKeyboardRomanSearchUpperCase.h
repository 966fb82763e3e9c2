/*
 * Overrides the identity strings and the key data file name of the search keyboard; the remaining
 * behaviour, rows and actions included, is inherited.
 */
#pragma once

#include "ui/textentry/GXKeyboardRomanSearch.h"

// The search keyboard's capitals.
class GXKeyboardRomanSearchUpperCase : public GXKeyboardRomanSearch {
public:
    GXKeyboardRomanSearchUpperCase();
    std::string name() const override;
    std::string switchToThisKeyboardIdentifier() const override;
    std::string accessibilityLabel() const override;
    std::string _keyboardDataFileName() const override;

protected:
    ~GXKeyboardRomanSearchUpperCase() override;
};
