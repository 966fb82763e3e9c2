#pragma once

#include "ui/textentry/GXKeyboardRomanSquare.h"

// The Roman letters of the Japanese input method.
class GXKeyboardJapaneseRomanSquare : public GXKeyboardRomanSquare {
public:
    GXKeyboardJapaneseRomanSquare();
    std::string name() const override;
    std::string _keyboardDataFileName() const override;
    pf::Value actionDictionaryForKeyControl(GXControl& key) override;

protected:
    ~GXKeyboardJapaneseRomanSquare() override;
};
