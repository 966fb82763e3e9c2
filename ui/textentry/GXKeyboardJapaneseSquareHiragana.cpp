/*
 * Describes a kana grid and picks each key's action by name, in three steps: two keys switch
 * keyboards, four editing keys take the general keyboard action, and the rest go straight to the
 * shared name-to-action table.
 */
#include "ui/textentry/GXKeyboardJapaneseSquareHiragana.h"

#include "ui/textentry/GXKeyboardLayoutData.h"

GXKeyboardJapaneseSquareHiragana::GXKeyboardJapaneseSquareHiragana() {}
GXKeyboardJapaneseSquareHiragana::~GXKeyboardJapaneseSquareHiragana() = default;

std::string GXKeyboardJapaneseSquareHiragana::name() const { return "Japanese square Hiragana keyboard"; }
std::string GXKeyboardJapaneseSquareHiragana::_keyboardDataFileName() const { return "GXKeyboardJapaneseSquareHiragana"; }

pf::Value GXKeyboardJapaneseSquareHiragana::actionDictionaryForKeyControl(GXControl& key) {
    if (key.name() == "JapaneseMoreRomanText") return GXKeyboardSwitchActionDictionary("Japanese Roman Square");
    if (key.name() == "JapaneseMoreRomanSymbols") return GXKeyboardSwitchActionDictionary("Japanese Roman Symbols");
    // These call GXKeyboard's version by qualified name, which passes over any override in the
    // Roman square class between them.
    static const char* const kOwnKeys[] = {"SwitchInput", "Space", "Back", "Clear"};
    for (const char* own : kOwnKeys)
        if (key.name() == own) return GXKeyboard::actionDictionaryForKeyControl(key);
    // Every kana is typed as it stands; the input method composes nothing yet.
    return GXBaseActionDictionaryForKeyNamed(key.name(), nullptr);
}
// With 11 columns this makes 55 cells, the blank ones included.
int32_t GXKeyboardJapaneseSquareHiragana::_numberOfMainKeyRows() const { return 5; }
int32_t GXKeyboardJapaneseSquareHiragana::_numberOfMainKeyColumns() const { return 11; }
float GXKeyboardJapaneseSquareHiragana::_mainKeysVerticalSpacing() const { return 8; }
