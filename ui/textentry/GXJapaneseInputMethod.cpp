/*
 * Offers three new keyboards for style 4 and refuses all input text, so the inherited composition
 * buffer stays empty.
 */
#include "ui/textentry/GXJapaneseInputMethod.h"

#include "ui/textentry/GXKeyboardJapaneseRomanSymbols.h"
#include "ui/textentry/GXKeyboardJapaneseSquareHiragana.h"

GXJapaneseInputMethod::GXJapaneseInputMethod() = default;
GXJapaneseInputMethod::~GXJapaneseInputMethod() = default;

bool GXJapaneseInputMethod::usesCandidateDisplayForKeyboard(const GXKeyboard& keyboard) const {
    // The match is by name, so this literal must equal what the hiragana keyboard's name()
    // returns, or that keyboard gets no candidate display.
    return keyboard.name() == "Japanese square Hiragana keyboard";
}

bool GXJapaneseInputMethod::inputText(const std::string*) { return false; }

std::optional<std::vector<pf::Ref<GXKeyboard>>> GXJapaneseInputMethod::_keyboardsForTextEntryStyle(int32_t style) {
    if (style != 4) return std::nullopt;
    return std::vector<pf::Ref<GXKeyboard>>{pf::make<GXKeyboardJapaneseSquareHiragana>(),
                                            pf::make<GXKeyboardJapaneseRomanSquare>(),
                                            pf::make<GXKeyboardJapaneseRomanSymbols>()};
}
