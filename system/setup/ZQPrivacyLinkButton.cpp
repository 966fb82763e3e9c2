/*
 * Draws a link's title and icon at one of two strengths and switches between them as focus comes
 * and goes. The constructor and both focus callbacks go through _showFocused, which rebuilds the
 * attributed title from the stored string, so text and icon change together.
 */
#include "system/setup/ZQPrivacyLinkButton.h"

#include "platform/graphics/AttributedString.h"
#include "platform/graphics/PFColor.h"
#include "platform/services/KRXImage.h"
#include "ui/core/theme/GXTextAttributes.h"

namespace {

constexpr int kAlignCentre = 2;
constexpr int kTruncateTail = 3;
constexpr float kPointSize = 18;

}  // namespace

ZQPrivacyLinkButton::ZQPrivacyLinkButton(std::string text, pf::Ref<KRXImage> image, pf::Size imageSize)
    : _title(std::move(text)) {
    setAcceptsFocus(true);
    if (image) {
        setImage(std::move(image));
        // Only the height of the given size is used; the width is ignored here.
        setPreferredImageHeight(float(imageSize.height));
    }
    _showFocused(false);
}

ZQPrivacyLinkButton::~ZQPrivacyLinkButton() = default;

pf::Value ZQPrivacyLinkButton::_titleAttributes(bool focused) const {
    auto colour = PFColor::colorWithRGBA(1, 1, 1, focused ? 1.0 : 0.5);
    return GXTextAttributesForFontStyle(kPointSize, 0, colour.get(), kAlignCentre, kTruncateTail);
}

void ZQPrivacyLinkButton::controlWasFocused() { _showFocused(true); }

void ZQPrivacyLinkButton::controlWasUnfocused() { _showFocused(false); }

void ZQPrivacyLinkButton::_showFocused(bool focused) {
    // The colour is part of the attributed string, so a new strength needs a new string, while the
    // image takes its alpha separately.
    setText(pf::make<pf::AttributedString>(_title, _titleAttributes(focused)));
    setImageAlpha(focused ? 1.0f : 0.5f);
    setNeedsLayout();
    setNeedsDisplay();
}
