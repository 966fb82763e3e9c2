/*
 * Shows an error as two centred white lines, the upper one larger. Both setters use one attribute
 * builder and differ just in point size, so font, colour and alignment stay the same for the two.
 * Layout uses fixed design coordinates scaled to the screen and does not look at the control's own
 * bounds.
 */
#include "ui/controls/GXMainMenuShelfErrorControl.h"

#include "platform/graphics/PFColor.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/accessibility/GXAXJoinLabels.h"
#include "ui/core/theme/GXColors.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/core/theme/GXTextAttributes.h"

namespace {

pf::Value errorAttributes(double points) {
    return pf::Value::dictionary({{GXFontNameKey, pf::Value(GXFontNameForStyle(1))},
                                  {GXFontPointSizeKey, pf::Value(points)},
                                  {PFForegroundColorKey, pf::Value(pf::Ref<pf::Object>(GXColorWhite()))},
                                  {GXLineBreakModeKey, pf::Value(int64_t(0))},
                                  {GXTextAlignmentKey, pf::Value(int64_t(2))},
                                  {GXShadowOffsetKey, pf::Value::dictionary({{"width", 0.0}, {"height", -1.0}})},
                                  {GXShadowColorKey, pf::Value(pf::Ref<pf::Object>(GXColorClear()))}});
}

}  // namespace

GXMainMenuShelfErrorControl::GXMainMenuShelfErrorControl()
    : _text(GXTextControl::textControl()), _subtext(GXTextControl::textControl()) {
    addSubview(_text);
    addSubview(_subtext);
}

GXMainMenuShelfErrorControl::~GXMainMenuShelfErrorControl() = default;

void GXMainMenuShelfErrorControl::setText(const std::string& text) {
    _text->setTextWithAttributes(text, errorAttributes(30));
    setNeedsLayout();
}

// The text control is the one store for the string, so this getter and the accessibility label
// follow what was last set there.
std::string GXMainMenuShelfErrorControl::text() const { return _text->text(); }

void GXMainMenuShelfErrorControl::setSubtext(const std::string& subtext) {
    _subtext->setTextWithAttributes(subtext, errorAttributes(20));
    setNeedsLayout();
}

std::string GXMainMenuShelfErrorControl::subtext() const { return _subtext->text(); }

void GXMainMenuShelfErrorControl::layoutSubcontrols() {
    // In design units the text spans y 180 to 230 and the subtext 97 to 177: with y growing
    // upwards the text is on top, 3 units clear of the subtext.
    _text->setFrame(GXScaleRectToScreen({272, 180, 735, 50}).integral());
    _subtext->setFrame(GXScaleRectToScreen({272, 97, 735, 80}).integral());
}

std::string GXMainMenuShelfErrorControl::accessibilityLabel() const { return GXAXJoinLabels(text(), subtext()); }
