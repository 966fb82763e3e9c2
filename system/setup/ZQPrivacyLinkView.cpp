/*
 * Stacks an optional caption over the link button, both centred across the width. An empty caption
 * is left out of the subviews, and sizeThatFits() and layoutSubcontrols() repeat that test, so the
 * three places must agree. Measuring and layout ask the same two children for their sizes.
 */
#include "system/setup/ZQPrivacyLinkView.h"

#include "platform/graphics/PFColor.h"
#include "platform/services/KRXImage.h"
#include "system/setup/ZQPrivacyLinkButton.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/theme/GXTextAttributes.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kAlignCentre = 2;
constexpr int kWordWrap = 1;

pf::Rect rounded(const pf::Rect& rect) {
    // Each of the four values is rounded by itself, with halves going away from zero: 10.5 becomes
    // 11.
    return pf::Rect(std::round(rect.origin.x), std::round(rect.origin.y), std::round(rect.size.width),
                    std::round(rect.size.height));
}

}  // namespace

ZQPrivacyLinkView::ZQPrivacyLinkView(std::string caption, std::string buttonText, pf::Ref<KRXImage> image,
                                     pf::Size imageSize, bool useLargeIcon)
    : _captionText(std::move(caption)), _buttonText(std::move(buttonText)) {
    (void)useLargeIcon;
    // Made even for an empty caption, but then it gets no text and no parent.
    _captionView = GXTextControl::textControl();
    if (!_captionText.empty()) {
        auto colour = PFColor::colorWithRGBA(1, 1, 1, 0.5);
        _captionView->setTextWithAttributes(_captionText,
                                            GXTextAttributesForFontStyle(18, 0, colour.get(), kAlignCentre, kWordWrap));
        addSubview(_captionView);
    }
    _linkButton = pf::make<ZQPrivacyLinkButton>(_buttonText, std::move(image), imageSize);
    addSubview(_linkButton);
    setAcceptsFocus(true);
}

ZQPrivacyLinkView::~ZQPrivacyLinkView() = default;

// With a caption of 300 by 20 and a button of 400 by 50 the answer is 400 by 100: the wider width,
// and 20 + 30 + 50 for the height.
pf::Size ZQPrivacyLinkView::sizeThatFits(pf::Size proposed) const {
    pf::Size button = _linkButton->sizeThatFits(proposed);
    if (_captionText.empty()) return pf::Size(button.width, button.height);
    pf::Size caption = _captionView->renderedSizeWithMaxSize(proposed);
    // As wide as the wider of the two, so that a short caption does not cut a long link.
    return pf::Size(std::max(caption.width, button.width), caption.height + kCaptionGap + button.height);
}

void ZQPrivacyLinkView::layoutSubcontrols() {
    pf::Rect area = bounds();
    if (!_captionText.empty()) {
        pf::Size caption = _captionView->renderedSizeWithMaxSize(area.size);
        // y runs up: the caption's top at the top of the bounds.
        _captionView->setFrame(rounded(pf::Rect(area.origin.x + (area.size.width - caption.width) / 2,
                                                area.origin.y + area.size.height - caption.height, caption.width,
                                                caption.height)));
    }
    // The button sits on the bottom edge and the caption hangs from the top, so the gap is
    // whatever lies between. In bounds 100 high, a caption of 20 starts at 80 and a button of 50
    // ends at 50, which leaves the 30 of kCaptionGap; in bounds 120 high the gap grows to 50.
    pf::Size button = _linkButton->sizeThatFits(area.size);
    _linkButton->setFrame(rounded(pf::Rect(area.origin.x + (area.size.width - button.width) / 2, area.origin.y,
                                           button.width, button.height)));
    // Called last, once both children have their new frames.
    GXControl::layoutSubcontrols();
}

// The view accepts focus itself, but names the button as the control to start on.
GXControl* ZQPrivacyLinkView::initialFocus() { return _linkButton.get(); }
