/*
 * Keeps its optional pieces in a fixed stacking order, whatever order the setters are called in.
 * place() looks for the nearest piece that belongs in front and inserts the new one beneath it;
 * the badge's container is added at construction and serves as the frontmost anchor. The shadows
 * are rebuilt when their width changes and go to the very back. layoutSubcontrols derives the
 * frames from the bounds, with the shadows lying outside them.
 */
#include "photos/KRXPhotoPlayerSwapView.h"

#include "platform/graphics/PFColor.h"
#include "platform/services/KRXNormalization.h"
#include "ui/controls/GXFadeMaskLayer.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int32_t kFadeFromLeft = 2;   // darkest at the left edge
constexpr int32_t kFadeFromRight = 3;  // darkest at the right edge

}  // namespace

KRXPhotoPlayerSwapView::KRXPhotoPlayerSwapView() : _centerBadgeContainer(GXControl::control()) {
    addSubview(_centerBadgeContainer);
    setBackgroundColor(PFColor::colorWithRGBA(0, 0, 0, 1));
}

KRXPhotoPlayerSwapView::~KRXPhotoPlayerSwapView() = default;

pf::Ref<KRXPhotoPlayerSwapView> KRXPhotoPlayerSwapView::control() { return pf::make<KRXPhotoPlayerSwapView>(); }

void KRXPhotoPlayerSwapView::place(pf::Ref<GXControl>& slot, pf::Ref<GXControl> control,
                                   std::initializer_list<const GXControl*> above) {
    if (slot == control) return;
    if (slot) slot->removeFromSuperview();
    slot = std::move(control);
    if (!slot) return;
    const GXControl* sibling = nullptr;
    // Candidates are listed nearest first, so an image set while both the video and the bar are
    // present goes directly under the video.
    for (const GXControl* candidate : above)
        if (candidate && candidate->superview() == this) {
            sibling = candidate;
            break;
        }
    insertSubviewBelowSubview(slot, sibling);
}

void KRXPhotoPlayerSwapView::setPlayerView(pf::Ref<GXControl> control) {
    place(_playerView, std::move(control), {_transportView.get(), _centerBadgeContainer.get()});
}

void KRXPhotoPlayerSwapView::setImageControl(pf::Ref<GXControl> control) {
    place(_imageControl, std::move(control), {_playerView.get(), _transportView.get(), _centerBadgeContainer.get()});
}

void KRXPhotoPlayerSwapView::setTransportView(pf::Ref<GXControl> control) {
    place(_transportView, std::move(control), {_centerBadgeContainer.get()});
}

void KRXPhotoPlayerSwapView::setCenterBadge(pf::Ref<GXControl> control) {
    if (_centerBadge == control) return;
    if (_centerBadge) _centerBadge->removeFromSuperview();
    _centerBadge = std::move(control);
    if (_centerBadge) _centerBadgeContainer->addSubview(_centerBadge);
    setNeedsLayout();
}

void KRXPhotoPlayerSwapView::setShadowWidth(double width) {
    if (width == _shadowWidth) return;
    _shadowWidth = width;
    for (auto* shadow : {&_leftShadow, &_rightShadow}) {
        if (*shadow) (*shadow)->removeFromSuperview();
        *shadow = nullptr;
    }
    // A width that comes to nothing leaves both shadow slots null, which the layout and the
    // delegate methods allow for.
    if (KRXNormToWidth(width) <= 0) return;
    // Each shadow is darkest at its inner edge, against the picture, and fades out away from it.
    _leftShadow = pf::make<KRXFadeLayer>(kFadeFromRight, kShadowMaxAlpha, 0.0f);
    _rightShadow = pf::make<KRXFadeLayer>(kFadeFromLeft, kShadowMaxAlpha, 0.0f);
    insertSubviewAtIndex(_leftShadow, 0);
    insertSubviewAtIndex(_rightShadow, 1);
    setNeedsLayout();
}

// Hands out the container rather than the badge, so the object stays the same while badges come
// and go.
pf::Ref<pf::Object> KRXPhotoPlayerSwapView::photoCarouselUIDelegateCenterBadge() { return _centerBadgeContainer; }

pf::Ref<pf::Object> KRXPhotoPlayerSwapView::photoCarouselUIDelegateLeftShadow() { return _leftShadow; }

pf::Ref<pf::Object> KRXPhotoPlayerSwapView::photoCarouselUIDelegateRightShadow() { return _rightShadow; }

void KRXPhotoPlayerSwapView::layoutSubcontrols() {
    const double width = bounds().size.width;
    const double height = bounds().size.height;
    const pf::Rect all{0, 0, width, height};
    for (GXControl* filled : {_imageControl.get(), _centerBadgeContainer.get(), _playerView.get()})
        if (filled) filled->setFrame(all);
    if (_centerBadge) {
        const pf::Size size = _centerBadge->sizeThatFits({width, height});
        _centerBadge->setFrame({std::floor((width - size.width) * 0.5), std::floor((height - size.height) * 0.5),
                                size.width, size.height});
    }
    const double shadow = KRXNormToWidth(_shadowWidth);
    if (_leftShadow) _leftShadow->setFrame({-shadow, 0, shadow, height});
    if (_rightShadow) _rightShadow->setFrame({width, 0, shadow, height});
    if (_transportView) {
        // The bar keeps the width it would have over a 16:9 picture of this height.
        const double barWidth = std::ceil(std::max(height * 1.77, width) * 0.82);
        // For a cell 884 wide and 663 high, 663 * 1.77 = 1173.51 exceeds 884, and 0.82 of it
        // rounds up to 963. x is then ceil(-39.5) = -39, so the bar reaches past a narrow picture
        // on both sides; y is ceil(43.095) = 44.
        _transportView->setFrame({std::ceil((width - barWidth) * 0.5), std::ceil(height * 0.065), barWidth,
                                  KRXNormToHeight(KRXNormFromHeight(kTransportHeight1080, kKRXReferenceResolution1080))});
    }
}
