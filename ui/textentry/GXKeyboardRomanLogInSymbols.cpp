/*
 * Replaces the log-in keyboard's name, labels and data file with those of the symbols layout.
 */
#include "ui/textentry/GXKeyboardRomanLogInSymbols.h"

#include "ui/core/foundation/GXLocalizedStringManager.h"

GXKeyboardRomanLogInSymbols::GXKeyboardRomanLogInSymbols() {}
GXKeyboardRomanLogInSymbols::~GXKeyboardRomanLogInSymbols() = default;

std::string GXKeyboardRomanLogInSymbols::name() const { return "Roman Log In Symbols"; }
std::string GXKeyboardRomanLogInSymbols::switchToThisKeyboardIdentifier() const { return GXLocalizedString("TextInputMoreSymbolsLabel"); }
std::string GXKeyboardRomanLogInSymbols::accessibilityLabel() const {
    return GXLocalizedStringManager::accessibilityLocalizedStringForKey("MoreSymbolsLabel");
}
// Only the main file changes: the popup file name is not overridden, so popups still come from the
// lower-case keyboard's popup file.
std::string GXKeyboardRomanLogInSymbols::_keyboardDataFileName() const { return "GXKeyboardRomanLogInSymbols"; }
