/*
 * Holds the layout values of the lower-case log-in keyboard: its names, labels, data files, grid,
 * spacing and frames. The symbols and capitals keyboards inherit the geometry and the popup file,
 * so a change to these reaches them as well. Widths and frames marked for scaling are converted to
 * the screen on each call, while the spacings are returned as plain numbers.
 */
#include "ui/textentry/GXKeyboardRomanLogIn.h"

#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/theme/GXScaling.h"

GXKeyboardRomanLogIn::GXKeyboardRomanLogIn() { setCanWrapHorizontally(true); }
GXKeyboardRomanLogIn::~GXKeyboardRomanLogIn() = default;

std::string GXKeyboardRomanLogIn::name() const { return "Roman Log In Lower Case"; }
std::string GXKeyboardRomanLogIn::switchToThisKeyboardIdentifier() const { return GXLocalizedString("TextInputMoreCharactersLabel"); }
std::string GXKeyboardRomanLogIn::accessibilityLabel() const {
    return GXLocalizedStringManager::accessibilityLocalizedStringForKey("MoreCharactersLowercaseLabel");
}
std::string GXKeyboardRomanLogIn::_keyboardDataFileName() const { return "GXKeyboardRomanLogIn"; }
std::string GXKeyboardRomanLogIn::_popupKeyboardDataFileName() const { return "GXKeyboardRomanLogInPopup"; }
// Seven rows of six columns make 42 cells.
int32_t GXKeyboardRomanLogIn::_numberOfMainKeyRows() const { return 7; }
int32_t GXKeyboardRomanLogIn::_numberOfMainKeyColumns() const { return 6; }
float GXKeyboardRomanLogIn::_mainKeysVerticalSpacing() const { return 13; }
float GXKeyboardRomanLogIn::_mainKeysHorizontalSpacing() const { return 21; }
float GXKeyboardRomanLogIn::_verticalGapBetweenMainAndActionKeys() const { return 13; }
float GXKeyboardRomanLogIn::_actionKeysContainerWidth() const { return 380; }
float GXKeyboardRomanLogIn::_actionKeysContainerSpacing() const { return 35; }
float GXKeyboardRomanLogIn::_preferredTextEntryControlWidth() const { return GXScaleWidthToScreen(400); }
pf::Rect GXKeyboardRomanLogIn::keyboardControlFrame() { return GXScaleRectToScreen({0, 54, 400, 447}); }
// Before scaling, the keyboard runs from y 54 to 501 and this strip from 516 to 541, which leaves
// 15 units between them.
pf::Rect GXKeyboardRomanLogIn::tabControlFrame() { return GXScaleRectToScreen({0, 516, 400, 25}); }
