#pragma once

#include "ui/textentry/GXKeyboardRomanSquare.h"

// The kana of the Japanese input method, 5 rows of 11 with blank cells the focus skips.
class GXKeyboardJapaneseSquareHiragana : public GXKeyboardRomanSquare {
public:
    GXKeyboardJapaneseSquareHiragana();
    std::string name() const override;
    std::string _keyboardDataFileName() const override;
    pf::Value actionDictionaryForKeyControl(GXControl& key) override;
    int32_t _numberOfMainKeyRows() const override;
    int32_t _numberOfMainKeyColumns() const override;
    float _mainKeysVerticalSpacing() const override;

protected:
    ~GXKeyboardJapaneseSquareHiragana() override;
};
