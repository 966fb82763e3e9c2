/*
 * Arranges cover art, its reflection and the long-description text in one pane.
 * _updateMetadataLayer refills the text and requests a layout; layoutSubcontrols then sizes the
 * art and tells the text control how much of its top left corner is taken. Y grows upwards here,
 * so margins are added from the bottom.
 */
#include "ui/lists/GXMetadataLongDescriptionPreviewControl.h"

#include "platform/graphics/Transaction.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXNormalization.h"
#include "ui/controls/GXCoverArtPreviewControl.h"
#include "ui/controls/GXReflectionControl.h"
#include "ui/core/controls/GXProvider.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/lists/GXMetadataLongDescriptionControl.h"
#include "ui/lists/GXMetadataPopulatorFactory.h"

#include <cmath>

GXMetadataLongDescriptionPreviewControl::GXMetadataLongDescriptionPreviewControl()
    : GXBaseMetadataPreviewControl(false),
      _metadataLayer(pf::make<GXMetadataLongDescriptionControl>()),
      _maxArtworkSize(KRXNormFromSize({326, 326}, kKRXReferenceResolution720)) {
    coverArtLayer()->setShowsBorder(true);
    installArtActions();
    addSubview(_metadataLayer);
    addSubview(pf::Ref<GXControl>(coverArtWrapper()));
}

GXMetadataLongDescriptionPreviewControl::~GXMetadataLongDescriptionPreviewControl() = default;

void GXMetadataLongDescriptionPreviewControl::_updateMetadataLayer() {
    // Without a provider the text stays as it was, yet the pane still counts as showing metadata.
    if (metadataProvider()) metadataProvider()->populateMetadataForControl(_metadataLayer.get());
    setShowingMetadata();
    resetArtActions();
    setNeedsLayout();
}

void GXMetadataLongDescriptionPreviewControl::layoutSubcontrols() {
    const double W = bounds().size.width, H = bounds().size.height;
    const bool margins = _shouldAddMarginsToBounds;
    const double left = margins ? GXScaleWidthToScreen(64) : 0, right = margins ? GXScaleWidthToScreen(34) : 0;
    const double top = margins ? GXScaleHeightToScreen(52) : 0, bottom = margins ? GXScaleHeightToScreen(36) : 0;
    const double innerWidth = W - left - right, innerHeight = H - top - bottom;
    coverArtWrapper()->setFrame(bounds());

    const pf::Size box = KRXNormToSize(_maxArtworkSize);
    KRXImage* image = coverArtLayer()->image();
    const double ratio = image ? image->aspectRatio() : 0;
    // Without an image the ratio is 0 and the art takes the whole box, so the text still leaves
    // room for it.
    const pf::Size size = ratio > 0 ? GXCenteredRectWithAspectRatio(ratio, box.width, box.height).size : box;
    double x = margins ? GXScaleWidthToScreen(5) : 0;
    // Hangs the box from the inner top edge and centres shorter art in it: with innerHeight 600, a
    // box 326 high and art 200 high, y is 274 + 63 = 337, or 274 when bottom-aligned.
    double y = (innerHeight - box.height) + (_shouldBottomAlignArtwork ? 0 : std::floor((box.height - size.height) / 2));
    // Distance from the text control's top down to the art's lower edge, 263 in that example. It
    // is taken before the margins go into y, because the text control's own frame already starts
    // at them.
    const double artworkTop = innerHeight - y;
    x += left;
    y += bottom;
    const pf::Rect art(x, y, size.width, size.height);

    _metadataLayer->setFrame({left, bottom, innerWidth, innerHeight});
    _metadataLayer->setArtworkSize({art.size.width, artworkTop});

    const double reflection = 0.15 * art.size.height;
    const bool still = showsMetadataImmediately();
    if (still) {
        pf::Transaction::begin();
        pf::Transaction::setDisableActions(true);
    }
    place(*coverArtLayer(), art);
    // Leaves a gap of 1 under the art: art at y 100 and 200 high has its reflection from 69 to 99.
    place(*reflectionLayer(), {art.origin.x, art.origin.y - reflection - 1, art.size.width, reflection});
    if (still) pf::Transaction::commit();
}

std::string GXMetadataLongDescriptionPreviewControl::accessibilityLabel() const {
    if (!asset()) return accessibilityScreenContent();
    const pf::Value datum(asset());
    pf::IRef<GXMetadataPopulator> populator = GXMetadataPopulatorFactory::sharedInstance()->populatorForAsset(datum);
    // An asset without a populator or without spoken rows gives an empty string, not the text on
    // screen.
    return populator ? populator->axMetadataFromAsset(datum).value_or(std::string()) : std::string();
}

std::string GXMetadataLongDescriptionPreviewControl::accessibilityScreenContent() const {
    return _metadataLayer->accessibilityScreenContent();
}
