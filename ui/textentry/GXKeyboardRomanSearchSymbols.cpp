/*
 * Supplies the name, data file and labels of the search symbols layout; both labels use the same
 * string keys as the log-in symbols keyboard.
 */
#include "ui/textentry/GXKeyboardRomanSearchSymbols.h"

#include "ui/core/foundation/GXLocalizedStringManager.h"

GXKeyboardRomanSearchSymbols::GXKeyboardRomanSearchSymbols() {}
GXKeyboardRomanSearchSymbols::~GXKeyboardRomanSearchSymbols() = default;

// This shortened name differs from the data file's name, so neither can be derived from the other.
std::string GXKeyboardRomanSearchSymbols::name() const { return "Roman Search Sym"; }
std::string GXKeyboardRomanSearchSymbols::switchToThisKeyboardIdentifier() const { return GXLocalizedString("TextInputMoreSymbolsLabel"); }
std::string GXKeyboardRomanSearchSymbols::accessibilityLabel() const {
    return GXLocalizedStringManager::accessibilityLocalizedStringForKey("MoreSymbolsLabel");
}
std::string GXKeyboardRomanSearchSymbols::_keyboardDataFileName() const { return "GXKeyboardRomanSearchSymbols"; }
