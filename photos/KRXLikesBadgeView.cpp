/*
 * Shows the larger of the two votes as a rounded percentage beside a thumb pointing up or down.
 * The constructor settles text, image and accessibility label for good; without votes it creates
 * no subcontrols, and sizing and layout take the missing text control as the sign of an empty
 * badge. The maker lets framework code obtain badges through an interface and forwards to the two
 * factory functions.
 */
#include "photos/KRXLikesBadgeView.h"

#include "platform/base/Format.h"
#include "platform/services/KRXImage.h"
#include "platform/graphics/AttributedString.h"
#include "ui/core/accessibility/GXAXJoinLabels.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXLikesBadgeMakerInterface.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/text/AttributedStringDrawing.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/widgets/KRXImageUtilities.h"
#include "ui/widgets/KRXResourceImageProxy.h"

#include <algorithm>
#include <cmath>

namespace {

// Functions rather than constants, so the screen scale is asked for at each use and not during
// static initialization. Sizing and layout both rely on these two distances.
double imageToTextGap() { return GXScaleWidthToScreen(6); }
double imageRaise() { return GXScaleHeightToScreen(3); }

class LikesBadgeMaker final : public GXLikesBadgeMakerInterface {
public:
    pf::Ref<GXControl> badgeWithLikes(int64_t likes, int64_t dislikes) override {
        return KRXLikesBadgeView::likesBadgeWithNumberOfLikesNumberOfDislikes(likes, dislikes);
    }
    pf::Ref<GXControl> badgeWithLikesTextAttributesImageAlpha(int64_t likes, int64_t dislikes,
                                                               const pf::Value& attributes, float alpha) override {
        return KRXLikesBadgeView::likesBadgeWithNumberOfLikesNumberOfDislikesTextAttributesImageAlpha(
            likes, dislikes, attributes, alpha);
    }
};

}  // namespace

KRXLikesBadgeView::KRXLikesBadgeView(int64_t likes, int64_t dislikes, const pf::Value& textAttributes,
                                     float imageAlpha) {
    // Counts come from channel feeds and scripts: a negative one is no vote at all.
    likes = std::max<int64_t>(likes, 0);
    dislikes = std::max<int64_t>(dislikes, 0);
    // Leaves both controls null, and keeps the division below from being 0 / 0.
    if (likes + dislikes == 0) return;
    // The share of the winning side, hence 50 to 100: 3 likes and 1 dislike give 75% with the
    // thumb up, 1 and 2 give 67% with the thumb down. A tie shows 50% and the thumb up, because
    // `down` needs strictly more dislikes.
    const double percentage = std::round(double(std::max(likes, dislikes)) / double(likes + dislikes) * 100);
    const bool down = likes < dislikes;
    _textControl = GXTextControl::textControl();
    _textControl->setTextWithAttributes(pf::format("%.0f%%", percentage), textAttributes);
    _imageControl = GXImageControl::imageControl();
    _imageControl->setImageProxyAsContents(
        KRXResourceImageProxy::imageProxyWithImageNameImageType(down ? "Small_ThumbsDOWN" : "Small_ThumbsUP", "png"));
    _imageControl->setAlpha(imageAlpha);
    addSubview(_textControl);
    addSubview(_imageControl);
    // The direction is otherwise visible only in the image, so its word is joined to the
    // percentage for speech. The text has to be set before its label is read.
    setAccessibilityLabel(GXAXJoinLabels(_textControl->accessibilityLabel(),
                                         localizedStoreString(down ? "DislikesAccessibilityLabel" : "LikesAccessibilityLabel")));
}

pf::Ref<KRXLikesBadgeView> KRXLikesBadgeView::likesBadgeWithNumberOfLikesNumberOfDislikes(int64_t likes,
                                                                                         int64_t dislikes) {
    return pf::make<KRXLikesBadgeView>(likes, dislikes,
                                       GXThemeInfo::sharedTheme()->metadataLineAttributesNonDetailPage(), 1.0f);
}

pf::Ref<KRXLikesBadgeView> KRXLikesBadgeView::likesBadgeWithNumberOfLikesNumberOfDislikesTextAttributesImageAlpha(
    int64_t likes, int64_t dislikes, const pf::Value& textAttributes, float imageAlpha) {
    return pf::make<KRXLikesBadgeView>(likes, dislikes, textAttributes, imageAlpha);
}

void KRXLikesBadgeView::installMaker() {
    // The interface is given a plain pointer, so the maker has to live on after this call; being
    // static, it is also the same object if the call is repeated.
    static LikesBadgeMaker maker;
    GXLikesBadgeMakerInterface::setShared(&maker);
}

KRXLikesBadgeView::~KRXLikesBadgeView() = default;

// Ignores the proposed size. With the distances at 6 and 3, a text 30 wide and an image of 20 by
// 18 give 6 + 30 + 20 = 56 by 3 + 18 = 21. The height follows the image alone.
pf::Size KRXLikesBadgeView::sizeThatFits(pf::Size proposed) const {
    if (!_textControl) return {};
    const pf::Size image = _imageControl->pixelBounds();
    const pf::AttributedString* text = _textControl->attributedString();
    const double textWidth = text ? typographicBounds(*text).width : 0;
    return {imageToTextGap() + textWidth + image.width, imageRaise() + image.height};
}

void KRXLikesBadgeView::layoutSubcontrols() {
    const pf::Size bounds = this->bounds().size;
    // With a width of 0, the space computed for the text below would be negative.
    if (bounds.width == 0 || bounds.height == 0 || !_textControl) return;
    const double a = imageToTextGap();
    const pf::Size image = _imageControl->pixelBounds();
    const pf::Size text = _textControl->sizeThatFits({bounds.width - image.width - a, bounds.height});
    // The text is centred and the image placed relative to it: in a height of 21, a text 15 high
    // gets y = 3 and the image y = 3 + 3 = 6. Rounding keeps the text's y a whole number.
    const double textY = std::round((bounds.height - text.height) / 2);
    _textControl->setFrame({a + image.width, textY, text.width, text.height});
    _imageControl->setFrame({0, imageRaise() + textY, image.width, image.height});
}
