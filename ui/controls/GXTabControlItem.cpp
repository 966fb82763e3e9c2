/*
 * Draws a label over a three-part background and measures the tab for its bar. The tab does not
 * work out its place or state: pictures, text attributes and opacity are pushed in from outside.
 * Text and attributes live together in the label's attributed string, so attributes need a text to
 * attach to.
 */
#include "ui/controls/GXTabControlItem.h"

#include "platform/graphics/AttributedString.h"
#include "platform/services/KRXImage.h"
#include "ui/controls/GXMultiPartWidgetLayer.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/window/GXWindow.h"

#include <cmath>

GXTabControlItem::GXTabControlItem()
    : _baseControl(pf::make<GXMultiPartWidgetLayer>()), _label(GXTextControl::textControl()) {
    _baseControl->setAcceptsFocus(false);
    _baseControl->setAvoidsCursor(true);
    addSubview(_baseControl);
    addSubview(_label);
    setAcceptsFocus(true);
    setAvoidsCursor(true);
}

GXTabControlItem::~GXTabControlItem() = default;

std::string GXTabControlItem::label() const { return _label->text(); }

void GXTabControlItem::setLabel(const std::string* label) {
    if (!label || *label == _label->text()) return;
    const pf::AttributedString* current = _label->attributedString();
    // The new text takes over the attributes of the old text's first character; an empty label has
    // none to pass on.
    pf::Value attributes =
        current && current->length() > 0 ? current->attributesAtIndex(0) : pf::Value::dictionary();
    _label->setAttributedString(pf::AttributedString::withString(*label, attributes));
    setNeedsLayout();
}

void GXTabControlItem::setLabelAttributes(const pf::Value& attributes) {
    std::string text = _label->text();
    if (text.empty()) return;
    _label->setAttributedString(pf::AttributedString::withString(text, attributes));
}

void GXTabControlItem::setLabelOpacity(float opacity) { _label->setAlpha(opacity); }

void GXTabControlItem::setTabImages(const std::vector<pf::Ref<KRXImage>>& images) {
    // Too short a set leaves the last look in place, which the bar relies on when its pictures
    // cannot be loaded.
    if (images.size() < 3) return;
    _tabImages = images;
    _baseControl->setSuppressAntiAliasingMask(true);
    _baseControl->setLeftEdge(images[0]);
    _baseControl->setCenterImage(images[1]);
    _baseControl->setRightEdge(images[2]);
}

void GXTabControlItem::layoutSubcontrols() {
    pf::Size size = bounds().size;
    _baseControl->setFrame({0, 0, size.width, size.height});
    pf::Size fit = _label->sizeThatFits(size);
    // The label spans the full width and is centred in height: 20 in a tab of 37 starts at
    // ceil(8.5) = 9.
    _label->setFrame({0, std::ceil((size.height - fit.height) / 2), size.width, fit.height});
}

pf::Size GXTabControlItem::sizeThatFits(pf::Size) const {
    const double k = GXWindow::interfaceFrame().size.width / 1280.0;
    // At a 1280-wide interface a text 100 wide makes a tab of 144 by 25.
    return {_label->renderedSizeWithMaxSize({0, 0}).width + std::floor(44 * k), std::floor(25 * k)};
}

std::string GXTabControlItem::accessibilityLabel() const {
    std::string own = GXControl::accessibilityLabel();
    // A label set on the tab itself wins over the visible text.
    return own.empty() ? _label->accessibilityLabel() : own;
}
