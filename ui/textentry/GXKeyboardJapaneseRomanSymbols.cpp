/*
 * Gives the symbols layout its name and data file and sends one key back to the Roman letters.
 * Other keys fall through to the letters keyboard, so "JapaneseMoreKana" still switches to
 * Hiragana here.
 */
#include "ui/textentry/GXKeyboardJapaneseRomanSymbols.h"

GXKeyboardJapaneseRomanSymbols::GXKeyboardJapaneseRomanSymbols() {}
GXKeyboardJapaneseRomanSymbols::~GXKeyboardJapaneseRomanSymbols() = default;

std::string GXKeyboardJapaneseRomanSymbols::name() const { return "Japanese Roman Symbols"; }
std::string GXKeyboardJapaneseRomanSymbols::_keyboardDataFileName() const { return "GXKeyboardJapaneseRomanSymbols"; }

pf::Value GXKeyboardJapaneseRomanSymbols::actionDictionaryForKeyControl(GXControl& key) {
    if (key.name() == "JapaneseMoreRomanText") return GXKeyboardSwitchActionDictionary("Japanese Roman Square");
    return GXKeyboardJapaneseRomanSquare::actionDictionaryForKeyControl(key);
}
