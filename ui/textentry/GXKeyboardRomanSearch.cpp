/*
 * Adapts the log-in keyboard for search: one row fewer, its own spacing and frames, a prompt label
 * and a spinner beside the text. The spinner is handed out as an extra text-field control, started
 * and stopped on request, and released when those controls are removed. Its frame follows the
 * field background, and the text field is narrowed to match.
 */
#include "ui/textentry/GXKeyboardRomanSearch.h"

#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/controls/GXWaitSpinnerControl.h"
#include <cmath>

GXKeyboardRomanSearch::GXKeyboardRomanSearch() {}
GXKeyboardRomanSearch::~GXKeyboardRomanSearch() = default;

std::string GXKeyboardRomanSearch::name() const { return "Roman Search LC"; }
std::string GXKeyboardRomanSearch::_keyboardDataFileName() const { return "GXKeyboardRomanSearch"; }
// The column count is inherited as 6, so the grid has 36 cells.
int32_t GXKeyboardRomanSearch::_numberOfMainKeyRows() const { return 6; }
float GXKeyboardRomanSearch::_mainKeysVerticalSpacing() const { return 14; }
float GXKeyboardRomanSearch::_mainKeysHorizontalSpacing() const { return 29; }
float GXKeyboardRomanSearch::_verticalGapBetweenMainAndActionKeys() const { return 20; }
float GXKeyboardRomanSearch::_preferredTextEntryControlWidth() const { return GXScaleWidthToScreen(428); }
pf::Rect GXKeyboardRomanSearch::keyboardControlFrame() { return GXScaleRectToScreen({0, 43, 428, 398}); }
// Before scaling, the tab strip ends at y 491, this background spans 514 to 557, and the label
// starts at 559.
pf::Rect GXKeyboardRomanSearch::textFieldBackgroundFrame() { return GXScaleRectToScreen({13, 514, 400, 43}); }
pf::Rect GXKeyboardRomanSearch::textFieldLabelFrame() { return GXScaleRectToScreen({13, 559, 400, 28}); }
pf::Rect GXKeyboardRomanSearch::tabControlFrame() { return GXScaleRectToScreen({13, 466, 400, 25}); }
bool GXKeyboardRomanSearch::requiresTextFieldLabel() const { return true; }
pf::Value GXKeyboardRomanSearch::attributesForTextFieldLabel() const { return GXThemeInfo::sharedTheme()->textEntryPromptTextAttributesDuJour(); }
pf::Rect GXKeyboardRomanSearch::spinnerFrame() { return GXKeyboardSpinnerFrame(textEntrySubcontrolNamed("text field background")); }
std::vector<pf::Ref<GXControl>> GXKeyboardRomanSearch::customizedTextEntryFieldControls() { return {_spinner.spinner()}; }
void GXKeyboardRomanSearch::customizedTextFieldControlsWereRemoved() { _spinner.release(); }
void GXKeyboardRomanSearch::startSpinning() { _spinner.start(); }
void GXKeyboardRomanSearch::stopSpinning() { _spinner.stop(); }

// The base field, shortened so that the spinner fits at its right end (also while hidden).
pf::Rect GXKeyboardRomanSearch::textFieldFrame() {
    pf::Rect field = GXKeyboard::textFieldFrame();
    // Takes off the spinner's width and a gap of a quarter of the field's height, then rounds down
    // to a whole width. A field 400 wide and 40 high with a spinner 30 wide becomes 400 - 30 - 10
    // = 360.
    field.size.width = std::floor(field.size.width - spinnerFrame().size.width - field.size.height * 0.25);
    return field;
}
