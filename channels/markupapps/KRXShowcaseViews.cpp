#include "channels/markupapps/KRXShowcaseViews.h"

#include "platform/graphics/AttributedString.h"
#include "platform/services/KRXImage.h"
#include "ui/accessibility/GXAXJoinLabels.h"
#include "ui/controls/GXAsyncImageControl.h"
#include "ui/controls/GXDecorativeControls.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/theme/GXTextAttributes.h"
#include "ui/core/theme/GXThemeInfo.h"

namespace {

template <typename T> void replaceChild(GXControl& parent, pf::Ref<T>& slot, pf::Ref<T> control) {
    if (slot == control) return;
    if (slot) slot->removeFromSuperview();
    slot = std::move(control);
    if (slot) parent.addSubview(slot);
    parent.setNeedsLayout();
}

}  // namespace

KRXShowcaseDescriptionView::KRXShowcaseDescriptionView()
    : _titleView(GXTextControl::textControl()),
      _descriptionView(GXTextControl::textControl()),
      _dividerView(pf::make<GXHorizontalDividerControl>()) {
    addSubview(_titleView);
    addSubview(_descriptionView);
    addSubview(_dividerView);
}

pf::Value KRXShowcaseDescriptionView::defaultTitleAttributes() {
    return GXTextAttributesForFontStyle(20, 0, nullptr, 0, 3);
}

pf::Value KRXShowcaseDescriptionView::defaultDescriptionAttributes() {
    return GXThemeInfo::sharedTheme()->metadataSummaryFieldAttributes();
}

pf::AttributedString* KRXShowcaseDescriptionView::title() const { return _titleView->attributedString(); }

void KRXShowcaseDescriptionView::setTitle(pf::Ref<pf::AttributedString> title) {
    _titleView->setAttributedString(std::move(title));
    setNeedsLayout();
}

pf::AttributedString* KRXShowcaseDescriptionView::descriptionStr() const {
    return _descriptionView->attributedString();
}

void KRXShowcaseDescriptionView::setDescriptionStr(pf::Ref<pf::AttributedString> description) {
    _descriptionView->setAttributedString(std::move(description));
    setNeedsLayout();
}

void KRXShowcaseDescriptionView::setMaxDescriptionLines(int32_t lines) {
    _maxDescriptionLines = lines;
    setNeedsLayout();
}

std::string KRXShowcaseDescriptionView::accessibilityLabel() const {
    const std::string own = GXControl::accessibilityLabel();
    if (!own.empty()) return own;
    std::vector<std::string> parts;
    if (std::string title = _titleView->accessibilityLabel(); !title.empty()) parts.push_back(title);
    parts.push_back(KRXAppSpeechPause);
    if (std::string description = _descriptionView->accessibilityLabel(); !description.empty())
        parts.push_back(description);
    return GXAXJoinLabels(parts);
}

void KRXShowcaseView::setImageView(pf::Ref<GXAsyncImageControl> imageView) {
    replaceChild(*this, _imageView, std::move(imageView));
}

void KRXShowcaseView::setDescriptionView(pf::Ref<GXControl> descriptionView) {
    replaceChild(*this, _descriptionView, std::move(descriptionView));
}

std::string KRXShowcaseView::accessibilityScreenContent() const {
    const std::string own = accessibilityLabel();
    if (!own.empty() || !_descriptionView) return own;
    return _descriptionView->accessibilityLabel();
}
