/*
 * Gives a Roman letter layout its name and data file, and turns two of its keys, picked out by key
 * name, into switches to the kana and symbols keyboards. Other keys keep the action of the Roman
 * square.
 */
#include "ui/textentry/GXKeyboardJapaneseRomanSquare.h"

GXKeyboardJapaneseRomanSquare::GXKeyboardJapaneseRomanSquare() {}
GXKeyboardJapaneseRomanSquare::~GXKeyboardJapaneseRomanSquare() = default;

// The symbols and Hiragana keyboards pass this exact string in their switch actions, so it must
// change together with them.
std::string GXKeyboardJapaneseRomanSquare::name() const { return "Japanese Roman Square"; }
std::string GXKeyboardJapaneseRomanSquare::_keyboardDataFileName() const { return "GXKeyboardJapaneseRomanSquare"; }

pf::Value GXKeyboardJapaneseRomanSquare::actionDictionaryForKeyControl(GXControl& key) {
    if (key.name() == "JapaneseMoreKana") return GXKeyboardSwitchActionDictionary("Japanese square Hiragana keyboard");
    if (key.name() == "JapaneseMoreRomanSymbols") return GXKeyboardSwitchActionDictionary("Japanese Roman Symbols");
    return GXKeyboardRomanSquare::actionDictionaryForKeyControl(key);
}
