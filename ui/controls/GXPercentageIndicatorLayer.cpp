/*
 * Draws a percentage by swapping pictures in a row of segments and, when there is a single centre
 * piece, by dividing its width between an "on" control and the "off" piece. setPercentage clamps
 * and stores the value, swaps pictures at once through _updateProgressToPercentage, and leaves the
 * frames to the next layoutSubcontrols. With two or more centre pieces the pictures alone carry
 * the value.
 */
#include "ui/controls/GXPercentageIndicatorLayer.h"

#include "platform/base/Format.h"
#include "platform/foundation/URL.h"
#include "platform/graphics/PFLayer.h"
#include "platform/graphics/Transaction.h"
#include "platform/services/KRXImage.h"
#include "ui/controls/GXImageControl.h"

#include <algorithm>
#include <cmath>

namespace {

pf::Ref<KRXImage> imageAtPath(const std::string& path) {
    if (path.empty()) return nullptr;
    return KRXImage::imageWithURL(pf::URL::fileURLWithPath(path));
}

}  // namespace

GXPercentageIndicatorLayer::GXPercentageIndicatorLayer(const std::string& leftOnPath,
                                                       const std::string& leftOffPath,
                                                       const std::string& centerOnPath,
                                                       const std::string& centerOffPath,
                                                       const std::string& rightOnPath,
                                                       const std::string& rightOffPath)
    : _leftOnImage(imageAtPath(leftOnPath)),
      _leftOffImage(imageAtPath(leftOffPath)),
      _rightOnImage(imageAtPath(rightOnPath)),
      _rightOffImage(imageAtPath(rightOffPath)),
      _centerOnImage(imageAtPath(centerOnPath)),
      _centerOffImage(imageAtPath(centerOffPath)) {
    setLeftImageCenterImageRightImage(_leftOffImage, _centerOffImage, _rightOffImage);
    _centerOnLayer = GXImageControl::imageControl();
    _centerOnLayer->layer()->setEdgeAntialiasingMask(pf::kLayerBottomEdge | pf::kLayerTopEdge);
    _centerOnLayer->setImageAsContents(_centerOnImage);
    insertSubviewAtIndex(_centerOnLayer, 0);
    // Called directly because _percentage already starts at 0, so setPercentage(0) would return
    // early.
    _updateProgressToPercentage(0);
}

GXPercentageIndicatorLayer::~GXPercentageIndicatorLayer() = default;

void GXPercentageIndicatorLayer::setPercentage(float percentage) {
    percentage = std::clamp(percentage, 0.0f, 100.0f);
    if (percentage == _percentage) return;
    _updateProgressToPercentage(percentage);
    setNeedsLayout();
}

void GXPercentageIndicatorLayer::_updateProgressToPercentage(float x) {
    float p = _percentage;
    _percentage = x;
    // Going from 40 to 60 leaves the caps alone; leaving 0 or 100, or landing above 99 or below 1,
    // sets them again. This also turns the centre pieces off, and the loop below relights them.
    bool capsMayChange = (p == 0 && x > 0) || (p == 100 && x < 100) || x > 99 || x < 1;
    if (capsMayChange) {
        if (leftEndLayer()) leftEndLayer()->setImageAsContents(x > 0 ? _leftOnImage : _leftOffImage);
        if (rightEndLayer()) rightEndLayer()->setImageAsContents(x >= 100 ? _rightOnImage : _rightOffImage);
        for (auto& piece : centerLayers()) piece->setImageAsContents(_centerOffImage);
    }
    const auto& pieces = centerLayers();
    if (pieces.size() >= 2) {
        // The caps count as segments, so n pieces split the range into n + 2 steps.
        double step = 100.0 / double(pieces.size() + 2);
        // Three pieces give a step of 20: a value of 50 passes 20 and 40 but not 60, so two light
        // up. The comparison is strict, so exactly 40 lights one.
        for (size_t i = 0; i < pieces.size(); ++i)
            pieces[i]->setImageAsContents(x > step * double(i + 1) ? _centerOnImage : _centerOffImage);
    }
}

void GXPercentageIndicatorLayer::layoutSubcontrols() {
    GXHorizontalSegmentedWidget::layoutSubcontrols();
    if (centerLayers().size() != 1) return;
    GXImageControl* center = centerLayer();
    pf::Rect piece = center->frame();
    double w = piece.size.width;
    // A width of 150 at 33 gives ceil(49.5) = 50 lit and 100 unlit. Up to 1 nothing is filled.
    double filled = _percentage > 1 ? std::ceil(w * _percentage / 100) : 0;
    bool still = !sublayerAnimationEnabled();
    // Without this transaction the two frames could animate implicitly even though sublayer
    // animation is off.
    if (still) {
        pf::Transaction::begin();
        pf::Transaction::setDisableActions(true);
    }
    _centerOnLayer->setFrame({piece.origin.x, piece.origin.y, filled, piece.size.height});
    center->setFrame({piece.origin.x + filled, piece.origin.y, std::floor(w - filled), piece.size.height});
    if (still) pf::Transaction::commit();
}

std::string GXPercentageIndicatorLayer::accessibilityLabel() const {
    return pf::format("%.0f%%", double(_percentage));
}
