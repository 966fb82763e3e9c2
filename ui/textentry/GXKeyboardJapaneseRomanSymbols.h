/*
 * Declares a layout that differs from the Roman letters in its name, data file and key actions and
 * inherits the rest.
 */
#pragma once

#include "ui/textentry/GXKeyboardJapaneseRomanSquare.h"

// The symbols of the Japanese input method.
class GXKeyboardJapaneseRomanSymbols : public GXKeyboardJapaneseRomanSquare {
public:
    GXKeyboardJapaneseRomanSymbols();
    std::string name() const override;
    std::string _keyboardDataFileName() const override;
    pf::Value actionDictionaryForKeyControl(GXControl& key) override;

protected:
    ~GXKeyboardJapaneseRomanSymbols() override;
};
