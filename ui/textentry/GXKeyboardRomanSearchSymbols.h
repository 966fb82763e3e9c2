/*
 * Derives from the plain search keyboard and replaces its name, its labels and the name of its key
 * data file; rows and key handling are inherited.
 */
#pragma once

#include "ui/textentry/GXKeyboardRomanSearch.h"

// The search keyboard's digits and symbols.
class GXKeyboardRomanSearchSymbols : public GXKeyboardRomanSearch {
public:
    GXKeyboardRomanSearchSymbols();
    std::string name() const override;
    std::string switchToThisKeyboardIdentifier() const override;
    std::string accessibilityLabel() const override;
    std::string _keyboardDataFileName() const override;

protected:
    ~GXKeyboardRomanSearchSymbols() override;
};
