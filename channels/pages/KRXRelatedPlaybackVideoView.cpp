/*
 * Stacks a tile's parts downward from the top edge, with y growing upward. The image's bottom edge
 * is the anchor: title, divider and summary sit at fixed distances below it, so they move with the
 * status and image heights. Measuring and layout both use imageSizeForWidth(), so for a given
 * width they agree on the image.
 */
#include "channels/pages/KRXRelatedPlaybackVideoView.h"

#include "channels/pages/KRXPageViewLayout.h"
#include "platform/foundation/NotificationCenter.h"
#include "ui/controls/GXDecorativeControls.h"
#include "ui/core/theme/GXScaling.h"

#include <algorithm>
#include <cmath>

namespace {


double boxWidth() { return KRXPageNormWidth(532); }
double boxHeight() { return KRXPageNormHeight(399); }

}  // namespace

KRXRelatedPlaybackVideoView::KRXRelatedPlaybackVideoView() : _dividerView(pf::make<GXHorizontalDividerControl>()) {
    addSubview(_dividerView);
    setAcceptsFocus(true);
}

KRXRelatedPlaybackVideoView::~KRXRelatedPlaybackVideoView() = default;

// The notification goes out even when the same view is set again, since the answer of
// KRXReplaceSubview is not looked at.
void KRXRelatedPlaybackVideoView::setImageView(pf::Ref<GXControl> view) {
    KRXReplaceSubview(*this, _imageView, std::move(view));
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(kGXControlFocusCursorFrameChangedNotification, this);
}

void KRXRelatedPlaybackVideoView::setTitleView(pf::Ref<GXControl> view) { KRXReplaceSubview(*this, _titleView, std::move(view)); }
void KRXRelatedPlaybackVideoView::setSummaryView(pf::Ref<GXControl> view) {
    KRXReplaceSubview(*this, _summaryView, std::move(view));
}
void KRXRelatedPlaybackVideoView::setStatusTextView(pf::Ref<GXControl> view) {
    KRXReplaceSubview(*this, _statusTextView, std::move(view));
}

// Answered in the parent's coordinates, or in this view's own while it has no parent; without an
// image the rectangle is empty.
pf::Rect KRXRelatedPlaybackVideoView::focusCursorFrame() const {
    if (!_imageView) return {};
    pf::Rect image = _imageView->frame();
    const GXControl* parent = superview();
    if (!parent) return image;
    pf::Point origin = convertPointToControl(image.origin, parent);
    return {origin, image.size};
}

pf::Size KRXRelatedPlaybackVideoView::imageSizeForWidth(double width) const {
    if (!_imageView) return {};
    pf::Size fitted = _imageView->sizeThatFits({width, boxHeight()});
    // An image that measures as empty counts as absent, which also keeps the ratio below from
    // dividing by zero.
    if (fitted.width <= 0 || fitted.height <= 0) return {};
    return GXCenteredRectWithAspectRatio(fitted.width / fitted.height, width, boxHeight()).size;
}

pf::Size KRXRelatedPlaybackVideoView::sizeThatFits(pf::Size proposed) const {
    const double width = std::max(proposed.width, boxWidth());
    const double status = _statusTextView ? _statusTextView->sizeThatFits({width, boxHeight()}).height : 0;
    const double image = imageSizeForWidth(width).height;
    const double summary = _summaryView ? _summaryView->sizeThatFits({width, KRXPageNormHeight(334)}).height : 0;
    return {width, status + KRXPageNormHeight(18) + image + KRXPageNormHeight(90) + KRXPageNormHeight(19) + summary};
}

void KRXRelatedPlaybackVideoView::layoutSubcontrols() {
    const pf::Size size = bounds().size;
    if (size.width == 0 || size.height == 0) return;
    const double W = size.width, H = size.height;
    const double band = KRXPageNormHeight(90);
    double statusHeight = 0;
    if (_statusTextView) {
        statusHeight = _statusTextView->sizeThatFits({W, band}).height;
        _statusTextView->setFrame({0, H - statusHeight, W, statusHeight});
    }
    const pf::Size image = imageSizeForWidth(W);
    // At design scale, with H 900, a status 40 high and an image 300 high, imageY is 900 - 40 - 18
    // - 300 = 542; the divider is then centred near 452 and the summary spans 99 to 433.
    const double imageY = H - statusHeight - KRXPageNormHeight(18) - image.height;
    if (_imageView) _imageView->setFrame({std::floor((W - image.width) / 2), imageY, image.width, image.height});
    if (_titleView) {
        pf::Size title = _titleView->sizeThatFits({W, band});
        _titleView->setFrame({0, imageY - KRXPageNormHeight(27) - title.height, title.width, title.height});
    }
    // Bounds come first, because the pixel alignment of the centre reads them.
    _dividerView->setBounds({0, 0, W, KRXPageNormHeight(19)});
    _dividerView->setCenter(
        GXPixelAlignedPosition({W / 2, imageY - band}, _dividerView->bounds(), _dividerView->anchorPoint()));
    if (_summaryView) _summaryView->setFrame({0, imageY - band - KRXPageNormHeight(19) - KRXPageNormHeight(334), W, KRXPageNormHeight(334)});
}
