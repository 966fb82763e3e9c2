/*
 * Supplies the strings that set this layout apart from the search keyboard it derives from: a
 * fixed internal name, localized labels for switching to it and for accessibility, and the name of
 * its key data file. Everything else is inherited.
 */
#include "ui/textentry/GXKeyboardRomanSearchUpperCase.h"

#include "ui/core/foundation/GXLocalizedStringManager.h"

GXKeyboardRomanSearchUpperCase::GXKeyboardRomanSearchUpperCase() {}
GXKeyboardRomanSearchUpperCase::~GXKeyboardRomanSearchUpperCase() = default;

std::string GXKeyboardRomanSearchUpperCase::name() const { return "Roman Search UC"; }
std::string GXKeyboardRomanSearchUpperCase::switchToThisKeyboardIdentifier() const { return GXLocalizedString("TextInputMoreCharactersUppercaseLabel"); }
std::string GXKeyboardRomanSearchUpperCase::accessibilityLabel() const {
    return GXLocalizedStringManager::accessibilityLocalizedStringForKey("MoreCharactersUppercaseLabel");
}
std::string GXKeyboardRomanSearchUpperCase::_keyboardDataFileName() const { return "GXKeyboardRomanSearchUpperCase"; }
