#pragma once

#include "platform/base/Geometry.h"
#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <string>
#include <vector>

class GXControl;
class GXImageProxy;
class GXPosterControl;
namespace pf {
class Animation;
}

// The controls the full-screen photo browser's carousel shows and the geometry that ties its
// two modes together: a photo has one box in both, the full-screen item being the comments
// box scaled up, so a mode change moves and scales one layer from its slot to the full screen.
// Sizes are in screen points. Main thread.
namespace KRXPhotoCarouselItems {

inline constexpr const char* kPhotoBoundsKey = "PhotoBounds";
inline constexpr const char* kPhotoImageFrameKey = "PhotoImageFrame";
inline constexpr const char* kBadgeAnimationKey = "PhotoBadgeAnimation";
inline constexpr const char* kShroudAnimationKey = "PhotoShroudAnimation";
inline constexpr const char* kShadowAnimationKey = "PhotoShadowAnimation";
// The share of a photo's height its reflection adds below it.
inline constexpr double kReflectionAmount = 0.14;

// The comments box (commentsSize) scaled by the largest factor at which the part of it a photo
// of that aspect covers still fits the screen, rounded.
pf::Size fullScreenPhotoSize(pf::Size commentsSize, pf::Size fullScreenSize, double aspect);

// A photo filling the screen: an image control of `size` showing the image centred at its aspect.
pf::Ref<GXControl> fullScreenItem(pf::IRef<GXImageProxy> proxy, const pf::Value& photo, double aspect,
                                  pf::Size size, bool isVideo);
// A photo of the comments row (or, with the full-screen size, of a mode change): a poster with
// a reflection of 0.14 of the image's height below it, anchored at the image's centre.
pf::Ref<GXPosterControl> posterItem(pf::IRef<GXImageProxy> proxy, const pf::Value& photo, double aspect,
                                    pf::Size size, bool isVideo);
// A video's item wrapped in a swap view of the same geometry, so a player can take its place.
pf::Ref<GXControl> swapViewForVideoItem(pf::Ref<GXControl> item, pf::Size preferredImageSize);

// The geometry stored on an item; zero rectangles when missing.
pf::Rect photoBounds(const GXControl& item);
pf::Rect photoImageFrame(const GXControl& item);
void setPhotoGeometry(GXControl& item, const pf::Rect& bounds, const pf::Rect& imageFrame);

// The controls a carousel's decorations are read from: the item, or a swap view's two views.
std::vector<GXControl*> decoratedViews(GXControl& item);
GXControl* centerBadge(GXControl& view);
GXControl* shroud(GXControl& view);
GXControl* leftShadow(GXControl& view);
GXControl* rightShadow(GXControl& view);

pf::Ref<pf::Animation> basicAnimation(const std::string& keyPath, pf::Value from, pf::Value to);

}  // namespace KRXPhotoCarouselItems
