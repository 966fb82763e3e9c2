/*
 * Builds a picture from a left cap, a row of centre pieces and a right cap, and lays it out at the
 * control's height. The segment count decides how many centre pieces exist, and a change of count
 * rebuilds those while the caps stay. The images are kept in the widget as well as in the pieces,
 * so that new pieces can be given them. Layout either stretches a single centre piece between the
 * caps or spreads fixed-width pieces with equal gaps. The optional label is created on demand and
 * placed over the result.
 */
#include "ui/controls/GXHorizontalSegmentedWidget.h"

#include "platform/foundation/URL.h"
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/LayerState.h"
#include "platform/graphics/PFBasicAnimation.h"
#include "platform/graphics/PFLayer.h"
#include "platform/graphics/Transaction.h"
#include "platform/services/KRXImage.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/theme/GXTextAttributes.h"

#include <algorithm>
#include <cmath>

namespace {

// The mask names the outer edges to be antialiased. Edges where two pieces meet are left out,
// since smoothing them would let a seam show through.
pf::Ref<GXImageControl> makePiece(uint32_t mask) {
    auto piece = GXImageControl::imageControl();
    piece->layer()->setEdgeAntialiasingMask(mask);
    return piece;
}

}  // namespace

// _numSegments starts at 0, so the request for 1 counts as a change and builds the pieces. Layout
// uses the caps and the first centre piece without null checks and relies on this.
GXHorizontalSegmentedWidget::GXHorizontalSegmentedWidget() { setNumSegments(1); }

GXHorizontalSegmentedWidget::~GXHorizontalSegmentedWidget() = default;

GXImageControl* GXHorizontalSegmentedWidget::centerLayer() const {
    return _centerLayers.empty() ? nullptr : _centerLayers.front().get();
}

void GXHorizontalSegmentedWidget::setLeftFileCenterFileRightFile(const std::string& left,
                                                                 const std::string& center,
                                                                 const std::string& right) {
    // One empty path leaves all three current pictures in place.
    if (left.empty() || center.empty() || right.empty()) return;
    auto load = [](const std::string& path) {
        return KRXImage::imageWithURL(pf::URL::fileURLWithPath(path));
    };
    setLeftImageCenterImageRightImage(load(left), load(center), load(right));
}

void GXHorizontalSegmentedWidget::setLeftImageCenterImageRightImage(pf::Ref<KRXImage> left,
                                                                    pf::Ref<KRXImage> center,
                                                                    pf::Ref<KRXImage> right) {
    _leftImage = std::move(left);
    _centerImage = std::move(center);
    _rightImage = std::move(right);
    if (_leftEndLayer) _leftEndLayer->setImageAsContents(_leftImage);
    for (auto& piece : _centerLayers) piece->setImageAsContents(_centerImage);
    if (_rightEndLayer) _rightEndLayer->setImageAsContents(_rightImage);
    setNeedsLayout();
}

void GXHorizontalSegmentedWidget::setNumSegments(int numSegments) {
    if (numSegments < 1 || numSegments == _numSegments) return;
    _numSegments = numSegments;
    _reloadSegments();
}

// Five segments give two caps and three centre pieces; one, two or three segments give a single
// centre piece because of the lower bound of 1.
void GXHorizontalSegmentedWidget::_reloadSegments() {
    // Only the old centre pieces go: the subclasses' own pieces (a filled part, an end cap) stay.
    for (auto& piece : _centerLayers) piece->removeFromSuperview();
    _centerLayers.clear();
    if (!_leftEndLayer)
        _leftEndLayer = makePiece(pf::kLayerLeftEdge | pf::kLayerBottomEdge | pf::kLayerTopEdge);
    for (int i = 0; i < std::max(1, _numSegments - 2); ++i)
        _centerLayers.push_back(makePiece(pf::kLayerBottomEdge | pf::kLayerTopEdge));
    if (!_rightEndLayer)
        _rightEndLayer = makePiece(pf::kLayerRightEdge | pf::kLayerBottomEdge | pf::kLayerTopEdge);
    // Hands the stored images to the new pieces. The arguments are copies of the references, so
    // moving them back into the same members loses nothing.
    setLeftImageCenterImageRightImage(_leftImage, _centerImage, _rightImage);
    for (auto& piece : _centerLayers) addSubview(piece);
    insertSubviewAtIndex(_leftEndLayer, 0);
    addSubview(_rightEndLayer);
    // The label goes in after the pieces because it belongs over them.
    if (_textControl) addSubview(_textControl);
}

// Size and position share one animation object, so a piece moves and resizes over the same
// duration.
pf::Value GXHorizontalSegmentedWidget::additionalActions() const {
    auto animation = PFBasicAnimation::animationWithKeyPath("");
    animation->setDuration(_animationDuration);
    pf::Value entry{pf::Ref<pf::Object>(animation)};
    pf::Value actions = pf::Value::dictionary();
    actions.setObjectForKey(entry, "bounds");
    actions.setObjectForKey(entry, "position");
    return actions;
}

void GXHorizontalSegmentedWidget::setAnimationDuration(float duration) {
    if (duration == _animationDuration) return;
    _animationDuration = duration;
    // The new duration must be stored before this call, because additionalActions() reads it from
    // the field. A duration of zero or less passes an empty value, which takes the earlier actions
    // away.
    pf::Value actions = duration > 0 ? additionalActions() : pf::Value();
    if (_leftEndLayer) _leftEndLayer->setActions(actions);
    if (_rightEndLayer) _rightEndLayer->setActions(actions);
    for (auto& piece : _centerLayers) piece->setActions(actions);
}

void GXHorizontalSegmentedWidget::setTextWithAttributes(const std::string* text,
                                                        const pf::Value* attributes) {
    // Null removes the label, whereas an empty string keeps a label control with no text in it.
    if (!text) {
        setAttributedString(nullptr);
        return;
    }
    pf::Value chosen = attributes ? *attributes
                                  : GXTextAttributesForFontStyle(20, 2, nullptr, 2, 3);
    setAttributedString(pf::make<pf::AttributedString>(*text, chosen));
}

pf::AttributedString* GXHorizontalSegmentedWidget::attributedString() const {
    return _textControl ? _textControl->attributedString() : nullptr;
}

void GXHorizontalSegmentedWidget::setAttributedString(pf::Ref<pf::AttributedString> string) {
    if (!string) {
        if (_textControl) _textControl->removeFromSuperview();
        _textControl = nullptr;
    } else {
        if (!_textControl) {
            _textControl = GXTextControl::textControl();
            addSubview(_textControl);
        }
        _textControl->setAttributedString(std::move(string));
    }
    setNeedsLayout();
}

void GXHorizontalSegmentedWidget::layoutSubcontrols() {
    pf::Rect bounds = this->bounds();
    double W = bounds.size.width, H = bounds.size.height;
    pf::Size leftPixels = _leftEndLayer ? _leftEndLayer->pixelBounds() : pf::Size{0, 0};
    // The left cap's height sets the scale for all the pieces. A cap of 10 by 60 pixels in a
    // control 30 high gives 0.5, so the cap is drawn 5 wide. Without a left picture the scale is
    // 0, which also avoids dividing by zero.
    double s = leftPixels.height != 0 ? H / leftPixels.height : 0;
    double lw = std::floor(s * leftPixels.width);
    double cw = std::floor(s * (centerLayer() ? centerLayer()->pixelBounds().width : 0));
    double rw = std::floor(s * (_rightEndLayer ? _rightEndLayer->pixelBounds().width : 0));

    bool still = !_animationEnabled;
    if (still) {
        pf::Transaction::begin();
        // Without this the layer would animate the frame changes below. The begin here is paired
        // with the commit at the end, so an early return between them would leave the transaction
        // open.
        pf::Transaction::setDisableActions(true);
    }
    // The test is on the segment count, not on the number of centre pieces: with 2 or 3 segments
    // there is also one centre piece, but it keeps its own width.
    if (_numSegments == 1) {
        double middle = std::floor(W - (lw + rw));
        _leftEndLayer->setFrame({0, 0, lw, H});
        _centerLayers.front()->setFrame({lw, 0, middle, H});
        _rightEndLayer->setFrame({lw + middle, 0, rw, H});
    } else {
        double n = double(_centerLayers.size());
        // There are n + 1 gaps between n centre pieces and the caps. Gaps are cut to whole units
        // and the lost fractions are split between both ends. With W 102, caps of 10 and three
        // centres of 20, o is 5.5, t is 5 and x starts at 1; the centres land at 16, 41 and 66 and
        // the right cap at 91, leaving 1 at the far end.
        double o = (W - lw - rw - cw * n) / (n + 1);
        double t = std::floor(o);
        double x = (n + 1) * (o - t) / 2;
        _leftEndLayer->setFrame({x, 0, lw, H});
        x += lw;
        for (auto& piece : _centerLayers) {
            x += t;
            piece->setFrame({x, 0, cw, H});
            x += cw;
        }
        _rightEndLayer->setFrame({x + t, 0, rw, H});
    }
    if (_textControl) {
        pf::Size text = _textControl->renderedSize();
        _textControl->setFrame({std::floor((W - text.width) / 2),
                                std::floor((H * verticalTextDisplacementFactor() - text.height) / 2),
                                std::min(text.width, W), std::min(text.height, H)});
    }
    if (still) pf::Transaction::commit();
}

pf::Size GXHorizontalSegmentedWidget::sizeThatFits(pf::Size proposed) const {
    if (!_textControl) return proposed;
    double tw = _textControl->renderedSize().width;
    pf::Size left = _leftEndLayer ? _leftEndLayer->pixelBounds() : pf::Size{0, 0};
    double lw = left.width, rw = _rightEndLayer ? _rightEndLayer->pixelBounds().width : 0;
    // The label may reach over 40 % of the caps.
    double extra = tw > 0.4 * (lw + rw) ? std::ceil(tw - 0.4 * (lw + rw)) : 0;
    return {lw + rw + extra, left.height};
}

std::string GXHorizontalSegmentedWidget::accessibilityLabel() const {
    return _textControl ? _textControl->accessibilityLabel() : std::string();
}
