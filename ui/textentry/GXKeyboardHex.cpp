/*
 * Supplies the fixed values that set one keyboard apart: its data file names, grid shape, spacing
 * and size. No state is kept here; beyond the constants, only localisation and screen scaling
 * affect an answer.
 */
#include "ui/textentry/GXKeyboardHex.h"

#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/theme/GXScaling.h"

GXKeyboardHex::GXKeyboardHex() { setCanWrapHorizontally(true);
    setCanWrapVertically(true);
}
GXKeyboardHex::~GXKeyboardHex() = default;

std::string GXKeyboardHex::name() const { return "Hex"; }
std::string GXKeyboardHex::switchToThisKeyboardIdentifier() const { return GXLocalizedString("TextInputHexLabel"); }
std::string GXKeyboardHex::_keyboardDataFileName() const { return "GXKeyboardHex"; }
std::string GXKeyboardHex::_popupKeyboardDataFileName() const { return "GXKeyboardHexPopup"; }
// Rows times columns gives 18 cells, two more than there are digits; _numberOfMainKeysInLastRow()
// accounts for the difference: 2 * 6 + 4 = 16.
int32_t GXKeyboardHex::_numberOfMainKeyRows() const { return 3; }
int32_t GXKeyboardHex::_numberOfMainKeyColumns() const { return 6; }
int32_t GXKeyboardHex::_numberOfMainKeysInLastRow() const { return 4; }
int32_t GXKeyboardHex::_numberOfActionKeyColumns() const { return 2; }
float GXKeyboardHex::_mainKeysVerticalSpacing() const { return 13; }
float GXKeyboardHex::_mainKeysHorizontalSpacing() const { return 37; }
float GXKeyboardHex::_verticalGapBetweenMainAndActionKeys() const { return 11; }
float GXKeyboardHex::_actionKeysContainerWidth() const { return 350; }
float GXKeyboardHex::_actionKeysContainerSpacing() const { return 20; }
float GXKeyboardHex::_preferredTextEntryControlWidth() const { return GXScaleWidthToScreen(458); }
// The 458 repeats the width in _preferredTextEntryControlWidth(), so a change to one needs the
// other.
pf::Rect GXKeyboardHex::keyboardControlFrame() { return GXScaleRectToScreen({0, 0, 458, 207}); }
std::vector<std::string> GXKeyboardHex::_optionCharactersForKeyboardInput() const { return {}; }
