/*
 * Shows an asset's cover art in one of two arrangements, picked in layoutSubcontrols by
 * showingMetadata(). At first the art stands alone and turned; _updateMetadataLayer fills the text
 * block, switches the state and requests a layout, which puts the art above the block. The static
 * frame helpers centre within a box that leaves out the left inset; layoutSubcontrols adds it
 * afterwards. Y grows upwards.
 */
#include "ui/lists/GXMetadataPreviewControl.h"

#include "platform/graphics/PFLayer.h"
#include "platform/graphics/Transaction.h"
#include "platform/services/KRXImage.h"
#include "ui/controls/GXCoverArtPreviewControl.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXMetadataControl.h"
#include "ui/core/controls/GXProvider.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/lists/GXMetadataPopulatorFactory.h"

#include <cmath>

GXMetadataPreviewControl::GXMetadataPreviewControl()
    : GXBaseMetadataPreviewControl(true), _metadataLayer(pf::make<GXMetadataControl>()) {
    addSubview(_metadataLayer);
    addSubview(pf::Ref<GXControl>(coverArtWrapper()));
    pf::Transform3D perspective;
    // Gives the wrapper's sublayers depth; without it, turning the art about the vertical axis
    // would only make it look narrower. Because it sits on the wrapper, layoutSubcontrols can
    // replace the art's own transform without losing it.
    perspective.m34 = -1.0 / GXScaleWidthToScreen(1000);
    coverArtWrapper()->layer()->setSublayerTransform(perspective);
}

GXMetadataPreviewControl::~GXMetadataPreviewControl() = default;

void GXMetadataPreviewControl::_updateMetadataLayer() {
    pf::IRef<GXMetadataPopulator> populator;
    // A provider takes precedence, and the factory is asked only without one. With neither, the
    // block keeps its content but the pane still switches to showing it.
    if (!metadataProvider()) populator = GXMetadataPopulatorFactory::sharedInstance()->populatorForAsset(pf::Value(asset()));
    if (populator || metadataProvider()) {
        resetArtActions();
        if (populator)
            populator->populateLayerFromAsset(*_metadataLayer, pf::Value(asset()));
        else
            metadataProvider()->populateMetadataForControl(_metadataLayer.get());
    }
    if (showingMetadata()) {
        resetArtActions();
    } else {
        installArtActions();
        setShowingMetadata();
    }
    setNeedsLayout();
}

pf::Rect GXMetadataPreviewControl::_frameForArtInBounds(pf::Size image, pf::Size box) {
    const double iw = image.width, ih = image.height, w = box.width, h = box.height;
    if (iw == 0 || ih == 0 || w == 0 || h == 0) return {};
    const double a = iw / ih;
    double width, height;
    // The longer side of the image sets the scale: 600 x 400 in a 1000 x 700 box becomes 665 x
    // 443.3 at (167, 128). Zero sizes have returned above, before the division.
    if (a >= 1) {
        width = 0.665 * w;
        height = width / a;
    } else {
        height = 0.665 * h;
        width = a * height;
    }
    return {std::floor((w - width) / 2), std::floor((h - height) / 2), width, height};
}

pf::Rect GXMetadataPreviewControl::_metadataFrameForBounds(pf::Size box) {
    const double y = std::ceil(0.1 * box.height);
    const double width = std::ceil(0.76 * box.width);
    // The top edge is rounded before y is taken off: a 1000 x 700 box gives y 70, top 368 and so
    // height 298, with width 760 at x 120.
    return {std::ceil((box.width - width) / 2), y, width, std::ceil(0.525 * box.height) - y};
}

pf::Rect GXMetadataPreviewControl::_frameForArtWithMetadataFrameInBounds(double a, pf::Rect m, pf::Size box,
                                                                         std::optional<pf::Rect> r) {
    if (a == 0) return {};
    const double w = box.width, h = box.height;
    const double u = 0.02 * h;
    const double top = m.origin.y + m.size.height;
    // Height left for the art. In a 1000 x 700 box with the block's top at 368 and a margin of 52,
    // it is 700 - 368 - 52 - 14 = 266. At ratio 1.5 a width of 760 would need 506.7, so the art
    // becomes 399 x 266 at (301, 382).
    const double room = h - top - GXScaleHeightToScreen(52) - u;
    if (m.size.width == 0 || room == 0) return {};
    double width = m.size.width, height = m.size.width / a;
    if (height > room) {
        width = a * room;
        height = room;
    }
    width = std::floor(width);
    height = std::floor(height);
    pf::Rect art(std::ceil((w - width) / 2), std::ceil(top + u), width, height);
    if (!r) return art;
    // Keep clear of the badge in the block's top right corner, shrinking about the art's centre.
    if (r->maxY() > art.minY()) {
        // With that art and a badge reaching up to 390, d is 8: the height drops by 54 to 212 and
        // y rises by 27 to 409, which is 19 above the badge. The width follows as 318.
        const double d = r->maxY() - art.minY();
        const double oldWidth = art.size.width;
        art.size.height -= 2 * d + 38;
        art.size.width = std::ceil(a * art.size.height);
        art.origin.x += std::ceil((oldWidth - art.size.width) / 2);
        art.origin.y += d + 19;
    }
    // Tests the art as the step above left it, and ends 19 to the left of the badge in the same
    // way.
    if (r->minX() < art.maxX()) {
        const double e = art.maxX() - r->minX();
        const double oldHeight = art.size.height;
        art.size.width -= 2 * e + 38;
        art.size.height = std::ceil(art.size.width / a);
        art.origin.y += std::ceil((oldHeight - art.size.height) / 2);
        art.origin.x += e + 19;
    }
    return art;
}

void GXMetadataPreviewControl::layoutSubcontrols() {
    const double W = bounds().size.width, H = bounds().size.height;
    const double inset = std::ceil(W * 0.03);
    const pf::Size box(W - inset, H);
    coverArtWrapper()->setFrame(bounds());
    GXCoverArtImageLayer* art = coverArtLayer();
    KRXImage* image = art->image();

    if (!showingMetadata()) {
        pf::Rect frame = _frameForArtInBounds(image ? image->pixelBounds().size : pf::Size{}, box);
        frame.origin.x += inset;
        pf::Transaction::begin();
        pf::Transaction::setDisableActions(true);
        place(*art, frame);
        art->layer()->setTransform(pf::Transform3D::makeRotation(kArtTurn, 0, 1, 0));
        pf::Transaction::commit();
        return;
    }

    pf::Rect metadata = _metadataFrameForBounds(box);
    metadata.origin.x += inset;
    _metadataLayer->setFrame(metadata);
    // The rendered size replaces the frame's, so the art's room is measured from the height the
    // content takes. The block needs its frame first, since the badge's position in this pane
    // depends on it.
    metadata.size = _metadataLayer->renderedSize();
    std::optional<pf::Rect> badge;
    GXImageControl* topRight = _metadataLayer->topRightImageControl();
    if (topRight && topRight->image()) {
        pf::Rect own = topRight->bounds();
        pf::Point origin = convertPointFromControl(own.origin, topRight);
        badge = pf::Rect(origin.x, origin.y, own.size.width, own.size.height);
    }
    pf::Rect frame =
        _frameForArtWithMetadataFrameInBounds(image ? image->aspectRatio() : 0, metadata, box, badge);
    frame.origin.x += inset;

    // Art that has no size yet is placed without animation, so it does not grow out of nothing.
    const bool still = showsMetadataImmediately() || art->bounds().size == pf::Size{};
    if (still) {
        pf::Transaction::begin();
        pf::Transaction::setDisableActions(true);
    }
    place(*art, frame);
    art->layer()->setTransform(pf::Transform3D::identity());
    if (still) pf::Transaction::commit();
}

std::string GXMetadataPreviewControl::accessibilityLabel() const { return _metadataLayer->accessibilityLabel(); }

std::string GXMetadataPreviewControl::accessibilityScreenContent() const {
    return _metadataLayer->accessibilityLabel();
}
