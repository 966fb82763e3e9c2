/*
 * Replaces the log-in keyboard's name, labels and data file with those of the capitals layout.
 */
#include "ui/textentry/GXKeyboardRomanLogInUpperCase.h"

#include "ui/core/foundation/GXLocalizedStringManager.h"

GXKeyboardRomanLogInUpperCase::GXKeyboardRomanLogInUpperCase() {}
GXKeyboardRomanLogInUpperCase::~GXKeyboardRomanLogInUpperCase() = default;

std::string GXKeyboardRomanLogInUpperCase::name() const { return "Roman Log In Upper Case"; }
std::string GXKeyboardRomanLogInUpperCase::switchToThisKeyboardIdentifier() const { return GXLocalizedString("TextInputMoreCharactersUppercaseLabel"); }
std::string GXKeyboardRomanLogInUpperCase::accessibilityLabel() const {
    return GXLocalizedStringManager::accessibilityLocalizedStringForKey("MoreCharactersUppercaseLabel");
}
// The popup file name stays the inherited one, so base key names for popups are looked up in the
// same file as for the lower-case letters.
std::string GXKeyboardRomanLogInUpperCase::_keyboardDataFileName() const { return "GXKeyboardRomanLogInUpperCase"; }
