#include "ui/controls/GXMultiPartWidgetLayer.h"

#include "platform/graphics/Image.h"
#include "platform/graphics/LayerState.h"
#include "platform/graphics/PFBasicAnimation.h"
#include "platform/graphics/PFLayer.h"
#include "platform/graphics/TimingFunction.h"
#include "platform/services/KRXImage.h"
#include "ui/core/window/GXWindow.h"

#include <algorithm>
#include <cmath>

namespace {

pf::Value geometryActions(double duration, const pf::Ref<pf::TimingFunction>& timing,
                          bool withOpacity) {
    auto animation = PFBasicAnimation::animationWithKeyPath("");
    animation->setDuration(duration);
    animation->setTimingFunction(timing);
    pf::Value actions = pf::Value::dictionary();
    pf::Value entry{pf::Ref<pf::Object>(animation)};
    actions.setObjectForKey(entry, "bounds");
    actions.setObjectForKey(entry, "position");
    if (withOpacity) actions.setObjectForKey(entry, "opacity");
    return actions;
}

// Every part shares one set of frame animations; they are made once.
const pf::Value& cachedPartActions() {
    static const pf::Value actions = geometryActions(0.25, pf::TimingFunction::easeOut(), false);
    return actions;
}

pf::Image* contentsOf(const pf::Ref<GXControl>& part) {
    return part ? part->layer()->contents() : nullptr;
}

pf::Size pixelSize(const pf::Ref<GXControl>& part) {
    pf::Image* image = contentsOf(part);
    return image ? image->size() : pf::Size{0, 0};
}

}  // namespace

GXMultiPartWidgetLayer::GXMultiPartWidgetLayer() {
    setSuppressAnimations(false);
    setSuppressAntiAliasingMask(false);
    _sourceArtSceneHeight = 720;
}

GXMultiPartWidgetLayer::~GXMultiPartWidgetLayer() = default;

double GXMultiPartWidgetLayer::screenHeight() { return GXWindow::interfaceFrame().size.height; }

pf::Ref<pf::TimingFunction> GXMultiPartWidgetLayer::animationTimingFunction() const {
    return pf::TimingFunction::easeOut();
}

void GXMultiPartWidgetLayer::updateAnimations() {
    setActions(geometryActions(animationDuration(), animationTimingFunction(), true));
}

void GXMultiPartWidgetLayer::setSuppressAnimations(bool suppress) {
    if (suppress) setActions(pf::Value());
    else updateAnimations();
    _suppressAnimations = suppress;
}

void GXMultiPartWidgetLayer::_setImageInControl(pf::Ref<KRXImage> image, pf::Ref<GXControl>& part,
                                                uint32_t mask) {
    if (!part) {
        part = GXControl::control();
        if (mask != 0 && !_suppressAntiAliasingMask) part->layer()->setEdgeAntialiasingMask(mask);
        if (!_suppressAnimations) part->setActions(cachedPartActions());
        addSubview(part);
    }
    part->layer()->setContents(image ? image->image() : nullptr);
}

void GXMultiPartWidgetLayer::setTopRightCorner(pf::Ref<KRXImage> image) {
    _setImageInControl(std::move(image), _topRightCornerControl, pf::kLayerRightEdge | pf::kLayerTopEdge);
}
void GXMultiPartWidgetLayer::setTopLeftCorner(pf::Ref<KRXImage> image) {
    _setImageInControl(std::move(image), _topLeftCornerControl, pf::kLayerLeftEdge | pf::kLayerTopEdge);
}
void GXMultiPartWidgetLayer::setBottomRightCorner(pf::Ref<KRXImage> image) {
    _setImageInControl(std::move(image), _bottomRightCornerControl,
                       pf::kLayerRightEdge | pf::kLayerBottomEdge);
}
void GXMultiPartWidgetLayer::setBottomLeftCorner(pf::Ref<KRXImage> image) {
    _setImageInControl(std::move(image), _bottomLeftCornerControl,
                       pf::kLayerLeftEdge | pf::kLayerBottomEdge);
}
void GXMultiPartWidgetLayer::setRightEdge(pf::Ref<KRXImage> image) {
    _setImageInControl(std::move(image), _rightEdgeControl, pf::kLayerRightEdge);
}
void GXMultiPartWidgetLayer::setLeftEdge(pf::Ref<KRXImage> image) {
    _setImageInControl(std::move(image), _leftEdgeControl, pf::kLayerLeftEdge);
}
void GXMultiPartWidgetLayer::setTopEdge(pf::Ref<KRXImage> image) {
    _setImageInControl(std::move(image), _topEdgeControl, pf::kLayerTopEdge);
}
void GXMultiPartWidgetLayer::setBottomEdge(pf::Ref<KRXImage> image) {
    _setImageInControl(std::move(image), _bottomEdgeControl, pf::kLayerBottomEdge);
}
void GXMultiPartWidgetLayer::setBottomDeco(pf::Ref<KRXImage> image) {
    _setImageInControl(std::move(image), _bottomDecoControl, 0);
}
void GXMultiPartWidgetLayer::setTopDeco(pf::Ref<KRXImage> image) {
    _setImageInControl(std::move(image), _topDecoControl, 0);
}
void GXMultiPartWidgetLayer::setCenterImage(pf::Ref<KRXImage> image) {
    _setImageInControl(std::move(image), _centerControl, 0);
}

pf::Image* GXMultiPartWidgetLayer::topRightCorner() const { return contentsOf(_topRightCornerControl); }
pf::Image* GXMultiPartWidgetLayer::topEdge() const { return contentsOf(_topEdgeControl); }
pf::Image* GXMultiPartWidgetLayer::topLeftCorner() const { return contentsOf(_topLeftCornerControl); }
pf::Image* GXMultiPartWidgetLayer::rightEdge() const { return contentsOf(_rightEdgeControl); }
pf::Image* GXMultiPartWidgetLayer::bottomRightCorner() const {
    return contentsOf(_bottomRightCornerControl);
}
pf::Image* GXMultiPartWidgetLayer::bottomEdge() const { return contentsOf(_bottomEdgeControl); }
pf::Image* GXMultiPartWidgetLayer::bottomLeftCorner() const {
    return contentsOf(_bottomLeftCornerControl);
}
pf::Image* GXMultiPartWidgetLayer::leftEdge() const { return contentsOf(_leftEdgeControl); }
pf::Image* GXMultiPartWidgetLayer::centerImage() const { return contentsOf(_centerControl); }
pf::Image* GXMultiPartWidgetLayer::bottomDeco() const { return contentsOf(_bottomDecoControl); }
pf::Image* GXMultiPartWidgetLayer::topDeco() const { return contentsOf(_topDecoControl); }

void GXMultiPartWidgetLayer::clearImageMap() {
    // Parts that were never made need not be made to be cleared.
    for (pf::Ref<GXControl>* part :
         {&_topRightCornerControl, &_topEdgeControl, &_topLeftCornerControl, &_rightEdgeControl,
          &_bottomRightCornerControl, &_bottomEdgeControl, &_bottomLeftCornerControl,
          &_leftEdgeControl, &_centerControl, &_bottomDecoControl, &_topDecoControl})
        if (*part) (*part)->layer()->setContents(nullptr);
    setCenterOverlapFactor(0);
}

pf::Size GXMultiPartWidgetLayer::edgeSize() const {
    double height = std::trunc(screenHeight());
    double k = height == _sourceArtSceneHeight ? 1.0 : height / _sourceArtSceneHeight;
    pf::Size br = pixelSize(_bottomRightCornerControl), tl = pixelSize(_topLeftCornerControl);
    return {k * (br.width + tl.width), k * (br.height + tl.height)};
}

void GXMultiPartWidgetLayer::setCenterOverlapFactor(float factor) {
    setCenterOverlapFactorHeight(factor);
    setCenterOverlapFactorWidth(factor);
}

void GXMultiPartWidgetLayer::setCenterOverlapFactorWidth(float factor) {
    _centerOverlapFactorWidth = factor;
    setNeedsLayout();
}

void GXMultiPartWidgetLayer::setCenterOverlapFactorHeight(float factor) {
    _centerOverlapFactorHeight = factor;
    setNeedsLayout();
}

void GXMultiPartWidgetLayer::layoutSubcontrols() {
    // Whole pixels throughout, so that neighbouring parts meet without seams.
    pf::Rect bounds = this->bounds();
    int64_t W = int64_t(std::max(0.0, std::floor(bounds.size.width)));
    int64_t H = int64_t(std::max(0.0, std::floor(bounds.size.height)));
    pf::Size br = pixelSize(_bottomRightCornerControl), le = pixelSize(_leftEdgeControl);
    int64_t brw = int64_t(br.width), brh = int64_t(br.height);
    int64_t lew = int64_t(le.width), leh = int64_t(le.height);

    double a = 1;
    if (brh != 0) a = double(brw) / double(brh);
    else if (leh != 0) a = double(brw != 0 ? brw : lew) / double(leh);

    double screen = std::trunc(screenHeight());
    int64_t ch, cw, ew, eh;
    double k = 1;
    if (screen == _sourceArtSceneHeight) {
        ch = brh;
        cw = brw;
        ew = brw != 0 ? brw : lew;
        eh = leh;
    } else {
        k = screen / _sourceArtSceneHeight;
        ch = int64_t(std::floor(double(brh) * k));
        cw = int64_t(std::floor(a * double(ch)));
        eh = int64_t(std::floor(double(leh) * k));
        ew = cw != 0 ? cw : int64_t(std::floor(a * double(eh)));
    }
    if (2 * ch > H) {
        ch = H / 2;
        ew = cw = int64_t(std::floor(double(ch) * a));
    }
    if (eh > H) ew = int64_t(std::floor(double(H) * a));
    if (2 * cw > W) {
        ch = a > 0 ? int64_t(std::floor(double(W / 2) / a)) : ch;
        cw = W / 2;
    }
    if (2 * ew > W) ew = cw != 0 ? cw : W / 2;

    auto place = [](const pf::Ref<GXControl>& part, double x, double y, double w, double h) {
        if (part) part->setFrame({x, y, w, h});
    };
    int64_t sideHeight = std::max<int64_t>(0, H - 2 * ch);
    int64_t middleWidth = std::max<int64_t>(0, W - 2 * ew);
    place(_bottomLeftCornerControl, 0, 0, cw, ch);
    place(_topLeftCornerControl, 0, H - ch, cw, ch);
    place(_topRightCornerControl, W - cw, H - ch, cw, ch);
    place(_bottomRightCornerControl, W - cw, 0, cw, ch);
    place(_leftEdgeControl, 0, ch, ew, sideHeight);
    place(_rightEdgeControl, W - ew, ch, ew, sideHeight);
    place(_bottomEdgeControl, cw, 0, middleWidth, ch);
    place(_topEdgeControl, cw, H - ch, middleWidth, ch);
    place(_topDecoControl, cw, H - ch + 14 * k, middleWidth, 1);
    place(_bottomDecoControl, cw, 18 * k, middleWidth, 1);
    if (_centerControl) {
        int64_t ox = int64_t(std::floor(double(ew) * _centerOverlapFactorWidth));
        int64_t oy = int64_t(std::floor(double(ch) * _centerOverlapFactorHeight));
        place(_centerControl, ew - ox, ch - oy, std::max<int64_t>(0, W - 2 * (ew - ox)),
              std::max<int64_t>(0, H - 2 * (ch - oy)));
    }
}
