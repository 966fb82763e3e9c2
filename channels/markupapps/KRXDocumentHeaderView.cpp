#include "channels/markupapps/KRXDocumentHeaderView.h"

#include "platform/graphics/AttributedString.h"
#include "platform/services/KRXNormalization.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/accessibility/GXAXJoinLabels.h"
#include "ui/core/theme/GXColors.h"
#include "ui/core/theme/GXTextAttributes.h"
#include "ui/core/theme/GXThemeInfo.h"

#include <algorithm>
#include <cmath>

namespace {

double widthOf1080(double length) { return KRXNormToWidth(KRXNormFromWidth(length, kKRXReferenceResolution1080)); }
double heightOf1080(double length) { return KRXNormToHeight(KRXNormFromHeight(length, kKRXReferenceResolution1080)); }

pf::Size fitted(const GXControl& control, double width) {
    const pf::Size size = control.sizeThatFits(pf::Size{width, 0});
    return pf::Size{std::min(size.width, width), size.height};
}

bool sameString(const pf::AttributedString* current, const pf::AttributedString* next) {
    if (!current || !next) return current == next;
    return current->isEqual(*next);
}

}  // namespace

KRXDocumentHeaderView::KRXDocumentHeaderView()
    : _titleView(GXTextControl::textControl()), _subtitleView(GXTextControl::textControl()) {
    addSubview(_titleView);
    addSubview(_subtitleView);
}

pf::Value KRXDocumentHeaderView::defaultTitleAttributes() { return GXThemeInfo::sharedTheme()->menuTitleTextAttributes(); }

pf::Value KRXDocumentHeaderView::defaultSubtitleAttributes() {
    return GXThemeInfo::sharedTheme()->menuTitleSubtextAttributes();
}

pf::Value KRXDocumentHeaderView::defaultSubscriptAttributes() {
    return GXTextAttributesForFontStyle(24, 1, GXColorGray40(), 0, 4);
}

void KRXDocumentHeaderView::setTitleAlignment(int32_t alignment) {
    if (alignment == _titleAlignment) return;
    _titleAlignment = alignment;
    setNeedsLayout();
}

void KRXDocumentHeaderView::setButtonsPanelOffsetY(double normalized) {
    if (normalized == _buttonsPanelOffsetY) return;
    _buttonsPanelOffsetY = normalized;
    setNeedsLayout();
}

void KRXDocumentHeaderView::replaceChild(pf::Ref<GXControl>& slot, pf::Ref<GXControl> control) {
    if (slot == control) return;
    if (slot) slot->removeFromSuperview();
    slot = std::move(control);
    if (slot) addSubview(slot);
    setNeedsLayout();
}

void KRXDocumentHeaderView::setButtonsPanelView(pf::Ref<GXControl> panel) {
    if (panel == _buttonsPanelView) return;
    setAcceptsFocus(panel != nullptr);
    replaceChild(_buttonsPanelView, std::move(panel));
}

void KRXDocumentHeaderView::setDivider(pf::Ref<GXControl> divider) { replaceChild(_divider, std::move(divider)); }

pf::AttributedString* KRXDocumentHeaderView::title() const { return _titleView->attributedString(); }

void KRXDocumentHeaderView::setTitle(pf::Ref<pf::AttributedString> title) {
    if (sameString(this->title(), title.get())) return;
    _titleView->setAttributedString(std::move(title));
    setNeedsLayout();
}

pf::AttributedString* KRXDocumentHeaderView::subtitle() const { return _subtitleView->attributedString(); }

void KRXDocumentHeaderView::setSubtitle(pf::Ref<pf::AttributedString> subtitle) {
    if (sameString(this->subtitle(), subtitle.get())) return;
    _subtitleView->setAttributedString(std::move(subtitle));
    setNeedsLayout();
}

KRXDocumentHeaderView::Measures KRXDocumentHeaderView::measure(double width) const {
    Measures m;
    if (_buttonsPanelView) {
        const double widest = widthOf1080(640);
        m.panelWidth = std::min(widest, _buttonsPanelView->sizeThatFits(pf::Size{widest, 0}).width);
    }
    m.title = fitted(*_titleView, width - m.panelWidth);
    m.centred = _titleAlignment == 0 && m.title.width < width - 2 * m.panelWidth;
    m.subtitleWidth = m.centred ? width - 2 * m.panelWidth : width;
    return m;
}

pf::Size KRXDocumentHeaderView::sizeThatFits(pf::Size proposed) const {
    const double width = proposed.width > 0 ? proposed.width : widthOf1080(1792);
    const Measures m = measure(width);
    const pf::Size subtitle = fitted(*_subtitleView, m.subtitleWidth);
    const double divider = _divider ? heightOf1080(23) : 0;
    return pf::Size{width, m.title.height + subtitle.height + divider};
}

void KRXDocumentHeaderView::layoutSubcontrols() {
    const double w = bounds().size.width;
    const double h = bounds().size.height;
    const Measures m = measure(w);
    const double titleX = m.centred ? std::floor((w - m.title.width) / 2) : 0;
    _titleView->setFrame(pf::Rect(titleX, 0, m.title.width, m.title.height));
    const pf::Size subtitle = fitted(*_subtitleView, m.subtitleWidth);
    const double subtitleX = m.centred ? std::floor((w - subtitle.width) / 2) : 0;
    _subtitleView->setFrame(pf::Rect(subtitleX, m.title.height, subtitle.width, subtitle.height));
    if (_buttonsPanelView) {
        const double panelHeight = _buttonsPanelView->sizeThatFits(pf::Size{m.panelWidth, 0}).height;
        const double rise = m.title.height - panelHeight;
        const double y = rise - std::floor(rise / 2) - KRXNormToHeight(_buttonsPanelOffsetY);
        _buttonsPanelView->setFrame(pf::Rect(w - m.panelWidth, y, m.panelWidth, panelHeight));
    }
    if (_divider) {
        const double height = heightOf1080(23);
        _divider->setFrame(pf::Rect(0, h - height, w, height));
    }
}

std::string KRXDocumentHeaderView::accessibilityLabel() const {
    std::string label = GXControl::accessibilityLabel();
    if (!label.empty()) return label;
    return GXAXJoinLabels(title() ? title()->string() : std::string(), subtitle() ? subtitle()->string() : std::string());
}
