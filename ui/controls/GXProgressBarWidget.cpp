/*
 * Adds an end cap to the three-part percentage bar of the base class. The base lays out its pieces
 * first; this class then shortens the filled centre piece and puts the cap at its new end.
 */
#include "ui/controls/GXProgressBarWidget.h"

#include "platform/foundation/Bundle.h"
#include "platform/graphics/PFLayer.h"
#include "platform/graphics/Transaction.h"
#include "platform/services/KRXImage.h"
#include "ui/controls/GXImageControl.h"
#include "ui/core/foundation/BundleGXAdditions.h"
#include "ui/widgets/KRXImageUtilities.h"

namespace {

std::string grayPiece(const char* name) {
    return pathForImageOfType(*primaryResourceBundle(), name, "png");
}

}  // namespace

GXProgressBarWidget::GXProgressBarWidget()
    : GXPercentageIndicatorLayer(grayPiece("GrayProgress_LeftCap_ON"), grayPiece("GrayProgress_LeftCap_OFF"),
                                 grayPiece("GrayProgress_Center_ON"), grayPiece("GrayProgress_Center_OFF"),
                                 grayPiece("GrayProgress_RightCap_ON"), grayPiece("GrayProgress_RightCap_OFF")) {
    _centerEndCapLayer = GXImageControl::imageControl();
    _centerEndCapLayer->layer()->setEdgeAntialiasingMask(pf::kLayerBottomEdge | pf::kLayerTopEdge);
    _centerEndCapLayer->setImageAsContents(imageFromPrimaryBundle("GrayProgress_CenterCap_ON", "png"));
    // The cap takes the lowest index among the subviews, ahead of the pieces that the base class
    // added.
    insertSubviewAtIndex(_centerEndCapLayer, 0);
}

GXProgressBarWidget::~GXProgressBarWidget() = default;

void GXProgressBarWidget::layoutSubcontrols() {
    // Must come first, because the filled piece's frame, read below, is the base layout's result.
    GXPercentageIndicatorLayer::layoutSubcontrols();
    // The adjustment works on a single centre piece; with any other number the base layout stands
    // as it is.
    if (centerLayers().size() != 1) return;
    pf::Rect filled = centerOnLayer()->frame();
    float p = percentage();
    // The cap is a fixed picture in points; it stays off while it would not fit the filled part
    // and once the bar is all but full.
    double cap = 0, pullBack = 0;
    // At 50 percent, a filled part 100 wide from x = 10 is cut to 95, and the cap runs from 105 to
    // 122. At 3 percent both values stay 0, so the cap has no width.
    if (p >= 5 && p <= 99) {
        cap = 17;
        pullBack = 5;
    }
    // With animation off, the frame changes go into a transaction without implicit actions, so the
    // pieces don't slide into place. The commit below must pair with this begin.
    bool still = !sublayerAnimationEnabled();
    if (still) {
        pf::Transaction::begin();
        pf::Transaction::setDisableActions(true);
    }
    double f = filled.size.width;
    centerOnLayer()->setFrame({filled.origin.x, filled.origin.y, f - pullBack, filled.size.height});
    _centerEndCapLayer->setFrame({filled.origin.x + f - pullBack, filled.origin.y, cap, filled.size.height});
    if (still) pf::Transaction::commit();
}
