/*
 * Fixes the geometry of a 6 by 6 keyboard and places the text field, the spinner and the tab
 * control from the frames of subcontrols looked up by name. The spinner comes into being when the
 * field's extra controls are requested, can then be started and stopped, and is dropped once they
 * are removed. Switching keyboards goes through action dictionaries, built here for the "More" key
 * and for a named target.
 */
#include "ui/textentry/GXKeyboardRomanSquare.h"

#include "ui/core/theme/GXScaling.h"
#include "ui/core/theme/GXColors.h"
#include "ui/core/theme/GXTextAttributes.h"
#include "ui/textentry/GXKeyboardLayoutData.h"
#include <cmath>

GXKeyboardRomanSquare::GXKeyboardRomanSquare() { _updateLanguageSwitchButtonFromSettings(); }
GXKeyboardRomanSquare::~GXKeyboardRomanSquare() = default;
std::string GXKeyboardRomanSquare::_keyboardDataFileName() const { return "GXKeyboardRomanSquare"; }
int32_t GXKeyboardRomanSquare::_numberOfMainKeyRows() const { return 6; }
int32_t GXKeyboardRomanSquare::_numberOfMainKeyColumns() const { return 6; }
float GXKeyboardRomanSquare::_mainKeysVerticalSpacing() const { return 7; }
float GXKeyboardRomanSquare::_preferredGlyphWidth(GXControl&) const { return 44; }
float GXKeyboardRomanSquare::_preferredGlyphHeight(GXControl&) const { return 49; }
bool GXKeyboardRomanSquare::canShowLanguageSwitchButton() const { return true; }
pf::Value GXKeyboardRomanSquare::attributesForTextFieldLabel() const { return GXTextAttributesForFontStyle(18, 1, GXColorGray50(), 0, 3); }
// The lookup may give null before the background exists; the frame is then a zero rectangle.
pf::Rect GXKeyboardRomanSquare::spinnerFrame() { return GXKeyboardSpinnerFrame(textEntrySubcontrolNamed("text field background")); }
// This request is what creates the spinner. Until it has run, startSpinning() and stopSpinning()
// do nothing.
std::vector<pf::Ref<GXControl>> GXKeyboardRomanSquare::customizedTextEntryFieldControls() { return {_spinner.spinner()}; }
void GXKeyboardRomanSquare::customizedTextFieldControlsWereRemoved() { _spinner.release(); }
void GXKeyboardRomanSquare::startSpinning() { _spinner.start(); }
void GXKeyboardRomanSquare::stopSpinning() { _spinner.stop(); }

pf::Rect GXKeyboardRomanSquare::textFieldFrame() {
    GXControl* background = textEntrySubcontrolNamed("text field background");
    GXControl* field = textEntrySubcontrolNamed("text entry field");
    GXControl* spinner = textEntrySubcontrolNamed("spinner");
    const pf::Rect b = background ? background->frame() : pf::Rect();
    const double h = field ? field->sizeThatFits({0, 0}).height : 0;
    // A spinner that has not been laid out has width 0, so the width it is going to get is taken
    // from spinnerFrame(). Without this the text would be given the spinner's room until a later
    // layout.
    const double s = spinner && spinner->frame().size.width != 0 ? spinner->frame().size.width : spinnerFrame().size.width;
    // The field keeps its own height, centred in the background, and its width gives up the
    // spinner and one background height. With a background 600 by 80 at y 100, a spinner 40 wide
    // and a field 30 high, y is 125 and the width 480.
    return {std::floor(b.size.height / 2), std::floor(b.origin.y + (b.size.height - h) / 2),
            std::floor(b.size.width - s - b.size.height), h};
}

pf::Rect GXKeyboardRomanSquare::tabControlFrame() {
    GXControl* keys = textEntrySubcontrolNamed("main keys container");
    GXControl* tabs = textEntrySubcontrolNamed("tabControl");
    // The tabs hang from the lower edge of the keys, so the keys need their frame first; without a
    // keys container they start from 0.
    const double top = keys ? keys->frame().origin.y + keys->frame().size.height : 0;
    return {0, std::floor(top + GXScaleHeightToScreen(20)), GXScaleWidthToScreen(420), tabs ? tabs->sizeThatFits({0, 0}).height : 0};
}

// These layouts switch by keys: "More" asks for the next keyboard without naming one.
pf::Value GXKeyboardRomanSquare::actionDictionaryForKeyControl(GXControl& key) {
    if (key.name() == "More")
        return pf::Value::dictionary({{kGXInputActionKey, "_inputActionSwitchKeyboard:"}, {kGXFocusKeyboardParameterKey, true}});
    return GXKeyboard::actionDictionaryForKeyControl(key);
}

pf::Value GXKeyboardSwitchActionDictionary(const std::string& target) {
    return pf::Value::dictionary({{kGXInputActionKey, "_inputActionSwitchKeyboard:"},
                                  {kGXSwitchKeyboardParameterKey, target},
                                  {kGXFocusKeyboardParameterKey, true}});
}
