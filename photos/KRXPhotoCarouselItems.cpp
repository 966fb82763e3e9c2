/*
 * Builds the controls for single photos and records on each one the geometry the carousel layouts
 * need. An item starts as a full-screen image or as a poster with a reflection; a video's item can
 * then be wrapped in a swap view that takes over its anchor, bounds and stored geometry. The
 * geometry travels with the item as key values, so wrapping works only after it has been set. The
 * decoration lookups go through decoratedViews(), which hides whether an item is wrapped.
 */
#include "photos/KRXPhotoCarouselItems.h"

#include "media/images/GXImageProxy.h"
#include "platform/services/KRXImage.h"
#include "photos/KRXPhotoSwapView.h"
#include "platform/graphics/GeometryValue.h"
#include "platform/graphics/PFBasicAnimation.h"
#include "platform/services/KRXNormalization.h"
#include "settings/store/KRXSettingsFacade.h"
#include "ui/controls/GXAsyncImageControl.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXPosterControl.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/widgets/KRXResourceImageProxy.h"

#include <cmath>

namespace KRXPhotoCarouselItems {

namespace {

// Makes a new control at each call, so no two items share a badge.
pf::Ref<GXControl> playIndicator() {
    auto badge = GXImageControl::imageControl();
    badge->setImageProxy(KRXResourceImageProxy::imageProxyWithImageNameImageType("PlayIndicator", "png"));
    return badge;
}

// Gives null for a null reference or an object of another class. The pointer holds no reference of
// its own, so use it only while the view keeps its decoration.
GXControl* asControl(const pf::Ref<pf::Object>& object) { return dynamic_cast<GXControl*>(object.get()); }

}  // namespace

pf::Size fullScreenPhotoSize(pf::Size commentsSize, pf::Size fullScreenSize, double aspect) {
    return GXAspectFillSizeForCrop(commentsSize.width, commentsSize.height, fullScreenSize.width,
                                   fullScreenSize.height, aspect);
}

pf::Ref<GXControl> fullScreenItem(pf::IRef<GXImageProxy> proxy, const pf::Value& photo, double aspect,
                                  pf::Size size, bool isVideo) {
    const pf::Rect bounds{0, 0, size.width, size.height};
    auto item = GXAsyncImageControl::imageControlWithImageProxy(std::move(proxy));
    item->setUseLoadingSpinner(true);
    item->setUseLoadFailureImage(true);
    item->setBounds(bounds);
    item->setObject(photo);
    // The image frame lies inside the bounds at the photo's own aspect; both are read back through
    // photoBounds() and photoImageFrame().
    setPhotoGeometry(*item, bounds, GXCenteredRectWithAspectRatio(aspect, size.width, size.height));
    if (isVideo) item->setBadgeControlBadgePositionBadgeInset(playIndicator(), 0, {});
    return item;
}

pf::Ref<GXPosterControl> posterItem(pf::IRef<GXImageProxy> proxy, const pf::Value& photo, double aspect,
                                    pf::Size size, bool isVideo) {
    // Worked through for a height of 663: the image frame starts at y = 93 (92.82 rounded), and
    // the bounds are 756 high (755.82 rounded up). The anchor falls at 756 * 0.64 / 1.14 = 424.4,
    // next to the image's centre at 93 + 331.5.
    const double h = size.height;
    pf::Rect imageFrame = GXCenteredRectWithAspectRatio(aspect, size.width, h);
    imageFrame.origin.y = std::round(kReflectionAmount * h);
    const pf::Rect bounds{0, 0, size.width, std::ceil((1 + kReflectionAmount) * h)};
    // Must be read before the proxy is moved into the poster below. A null proxy gives a null
    // default image.
    pf::Ref<KRXImage> defaultImage = proxy ? proxy->defaultImageForImageSize(GXImageSizeDefault) : nullptr;
    auto poster = GXPosterControl::posterButtonWithImageProxyTitle(std::move(proxy), nullptr);
    poster->setDefaultImage(std::move(defaultImage));
    poster->setDrawsFakeAntialiasTopLine(false);
    // The centre of the image above its reflection.
    poster->setAnchorPoint({0.5, 0.64 / 1.14});
    poster->setBounds(bounds);
    poster->setImageSize(8);
    // A share of the whole poster, not of the image: 92.82 / 756, about 0.123, at a height of 663.
    poster->setReflectionAmount(kReflectionAmount * h / bounds.size.height);
    poster->setReflectionGradientFactor(0.25);
    poster->setFullGradient(true);
    poster->setPosterBorderWidth(0);
    poster->setUsesShroud(!hardwareModelMatches(kKRXSpecialBoardModel));
    // Grows with the photo: 64 at a height of 663, half that at half the height.
    poster->setShadowWidth(KRXNormFromWidth(std::round(h * 64 / 663), kKRXReferenceResolution1080));
    poster->setObject(photo);
    setPhotoGeometry(*poster, bounds, imageFrame);
    if (isVideo) poster->setBadgeControlAtPositionBadgeInset(playIndicator(), 0, {});
    return poster;
}

pf::Ref<GXControl> swapViewForVideoItem(pf::Ref<GXControl> item, pf::Size preferredImageSize) {
    // Geometry and anchor are copied out first because the item is moved into the swap view.
    const pf::Rect bounds = photoBounds(*item), imageFrame = photoImageFrame(*item);
    const pf::Point anchor = item->anchorPoint();
    auto swap = KRXPhotoSwapView::swapViewWithOriginalView(
        std::move(item), KRXNormFromRect(imageFrame, kKRXReferenceResolutionScreen),
        KRXNormFromSize(preferredImageSize, kKRXReferenceResolutionScreen));
    swap->setAnchorPoint(anchor);
    swap->setBounds(bounds);
    // The wrapper now stands for the photo, so it must answer the geometry lookups itself.
    setPhotoGeometry(*swap, bounds, imageFrame);
    return swap;
}

pf::Rect photoBounds(const GXControl& item) {
    return pf::rectFromValue(item.valueForKey(kPhotoBoundsKey)).value_or(pf::Rect::zero);
}

pf::Rect photoImageFrame(const GXControl& item) {
    return pf::rectFromValue(item.valueForKey(kPhotoImageFrameKey)).value_or(pf::Rect::zero);
}

void setPhotoGeometry(GXControl& item, const pf::Rect& bounds, const pf::Rect& imageFrame) {
    item.setValueForKey(pf::valueWithRect(bounds), kPhotoBoundsKey);
    item.setValueForKey(pf::valueWithRect(imageFrame), kPhotoImageFrameKey);
}

// A swap view yields its original view first, and its alternate view only once there is one.
std::vector<GXControl*> decoratedViews(GXControl& item) {
    auto* swap = dynamic_cast<KRXPhotoSwapView*>(&item);
    if (!swap) return {&item};
    std::vector<GXControl*> views{swap->originalView()};
    if (swap->alternateView()) views.push_back(swap->alternateView());
    return views;
}

GXControl* centerBadge(GXControl& view) {
    return asControl(view.photoCarouselUIDelegateCenterBadge());
}

GXControl* shroud(GXControl& view) {
    return asControl(view.photoCarouselUIDelegateShourd());
}

GXControl* leftShadow(GXControl& view) {
    return asControl(view.photoCarouselUIDelegateLeftShadow());
}

GXControl* rightShadow(GXControl& view) {
    return asControl(view.photoCarouselUIDelegateRightShadow());
}

// Duration and timing are left to the caller or the enclosing group.
pf::Ref<pf::Animation> basicAnimation(const std::string& keyPath, pf::Value from, pf::Value to) {
    auto animation = PFBasicAnimation::animationWithKeyPath(keyPath);
    animation->setFromValue(std::move(from));
    animation->setToValue(std::move(to));
    return animation;
}

}  // namespace KRXPhotoCarouselItems
