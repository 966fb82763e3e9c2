/*
 * Draws edge fades, splits wide layer content into tiles and lays out sublayers by frames kept in
 * design space. The mask control redraws whenever an extent or its colour changes, while the black
 * overlay sets up a gradient filter once, in its constructor. The tiled layer renders into one
 * bitmap and shares that picture among its tiles. The scaling manager holds no state: it reads the
 * frame stored on each sublayer and converts it to screen units.
 */
#include "ui/controls/GXFadeMaskLayer.h"

#include "platform/graphics/GeometryValue.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/LayerFilter.h"
#include "platform/graphics/NullAction.h"
#include "platform/graphics/PFBasicAnimation.h"
#include "platform/graphics/PFColor.h"
#include "platform/graphics/TimingFunction.h"
#include "platform/services/KRXBitmapContext.h"
#include "ui/core/theme/GXColors.h"
#include "ui/core/theme/GXScaling.h"

#include <algorithm>
#include <cmath>

GXFadeMaskLayer::GXFadeMaskLayer() {
    setFillColor(pf::Ref<PFColor>(GXColorWhite()));
    setContentMode(3);
}

GXFadeMaskLayer::GXFadeMaskLayer(const pf::Value& layout) : GXControl(layout) {
    setFillColor(pf::Ref<PFColor>(GXColorWhite()));
    setContentMode(3);
    setEnableMaskAnimation(layout["enableMaskAnimation"].boolValue());
    setBottomFadeHeight(float(layout["bottomFadeHeight"].doubleValue()));
    setTopFadeHeight(float(layout["topFadeHeight"].doubleValue()));
    setLeftFadeWidth(float(layout["leftFadeWidth"].doubleValue()));
    setRightFadeWidth(float(layout["rightFadeWidth"].doubleValue()));
}

GXFadeMaskLayer::~GXFadeMaskLayer() = default;

void GXFadeMaskLayer::setExtent(float& field, float value) {
    // Setting the same value again costs no redraw.
    if (field == value) return;
    field = value;
    setNeedsDisplay();
}

void GXFadeMaskLayer::setTopFadeHeight(float f) { setExtent(_topFadeHeight, f); }
void GXFadeMaskLayer::setBottomFadeHeight(float f) { setExtent(_bottomFadeHeight, f); }
void GXFadeMaskLayer::setLeftFadeWidth(float f) { setExtent(_leftFadeWidth, f); }
void GXFadeMaskLayer::setRightFadeWidth(float f) { setExtent(_rightFadeWidth, f); }

void GXFadeMaskLayer::setFillColor(pf::Ref<PFColor> color) {
    // Colours are compared by identity, so an equal colour in another object still causes a
    // redraw.
    if (color.get() == _fillColor.get()) return;
    _fillColor = std::move(color);
    setNeedsDisplay();
}

void GXFadeMaskLayer::setEnableMaskAnimation(bool enable) {
    // Starts from the actions already set, so entries under other keys survive both turning the
    // fade on and turning it off.
    pf::Value entries = actions().isDictionary() ? actions() : pf::Value::dictionary();
    if (enable) {
        auto fade = PFBasicAnimation::animationWithKeyPath("contents");
        fade->setDuration(0.5);
        fade->setTimingFunction(pf::TimingFunction::linear());
        entries.setObjectForKey(pf::Value(fade), "contents");
    } else {
        entries.removeObjectForKey("contents");
    }
    setActions(entries);
}

void GXFadeMaskLayer::drawRect(const pf::Rect&, pf::GraphicsContext& context) {
    // Without a colour nothing is painted, which leaves the mask clear.
    if (!_fillColor) return;
    double w = bounds().size.width, h = bounds().size.height;
    // The extents are fractions, rounded down to whole units. In 400 x 300, a top extent of 0.1
    // and a left extent of 0.05 give t = 30 and l = 20, so the opaque middle is {20, 0, 380, 270}.
    // The y axis points up, which puts the top band at h.
    double t = std::floor(h * _topFadeHeight), b = std::floor(h * _bottomFadeHeight);
    double l = std::floor(w * _leftFadeWidth), r = std::floor(w * _rightFadeWidth);
    const PFColor& fill = *_fillColor;
    // Each band runs from clear at its edge to opaque at its inner line over the whole length of
    // its edge; where bands meet, the later one is painted over the earlier (top, bottom, left,
    // right), then the opaque middle.
    pf::Value shading = pf::Value::array(
        {pf::Value(PFColor::colorWithRGBA(fill.red(), fill.green(), fill.blue(), 0)),
         pf::Value(PFColor::colorWithRGBA(fill.red(), fill.green(), fill.blue(), 1))});
    pf::Value ends = pf::Value::array({0.0, 1.0});
    // A band of no extent is skipped, since its gradient would start and end at the same point.
    if (t > 0) context.drawLinearGradient(shading, ends, {0, h}, {0, h - t}, false);
    if (b > 0) context.drawLinearGradient(shading, ends, {0, 0}, {0, b}, false);
    if (l > 0) context.drawLinearGradient(shading, ends, {0, 0}, {l, 0}, false);
    if (r > 0) context.drawLinearGradient(shading, ends, {w, 0}, {w - r, 0}, false);
    // The fill colour lends only its red, green and blue; its own alpha plays no part here or in
    // the bands.
    context.setFillColor(PFColor::colorWithRGBA(fill.red(), fill.green(), fill.blue(), 1).get());
    context.fillRect({l, b, w - l - r, h - t - b});
}

// The black edge overlay.

KRXFadeLayer::KRXFadeLayer(int32_t orientation, float maxAlpha, float minAlpha)
    : _orientation(orientation), _maxAlpha(maxAlpha), _minAlpha(minAlpha) {
    // Any other orientation gets neither filter nor background, so the overlay shows nothing.
    if (orientation < 0 || orientation > 3) return;
    // The gradient points run from top to bottom or from left to right whatever the edge, so the
    // orientation decides which alpha comes first. For 1 (bottom) with the default alphas, the top
    // gets 0 and the bottom 1.
    bool maxFirst = orientation == 0 || orientation == 2;
    bool vertical = orientation <= 1;
    auto filter = pf::LayerFilter::filterWithType(pf::LayerFilter::kMultiplyGradient, "multiply");
    filter->setValueForKey(pf::Value(PFColor::colorWithRGBA(0, 0, 0, maxFirst ? maxAlpha : minAlpha)),
                           "inputColor0");
    filter->setValueForKey(pf::Value(PFColor::colorWithRGBA(0, 0, 0, maxFirst ? minAlpha : maxAlpha)),
                           "inputColor1");
    filter->setValueForKey(pf::valueWithPoint(vertical ? pf::Point{0, 1} : pf::Point{0, 0}), "inputPoint0");
    filter->setValueForKey(pf::valueWithPoint(vertical ? pf::Point{0, 0} : pf::Point{1, 0}), "inputPoint1");
    // The filter multiplies what the layer shows, so it needs this solid background to work on.
    setBackgroundColor(pf::Ref<PFColor>(GXColorBlack()));
    layer()->setFilters(pf::Value::array({pf::Value(filter)}));
}

KRXFadeLayer::~KRXFadeLayer() = default;

// Tiles.

GXTiledLayer::~GXTiledLayer() = default;
GXTileLayer::~GXTileLayer() = default;

pf::Ref<pf::Object> GXTiledLayer::defaultActionForKey(std::string_view) const {
    return pf::Ref<pf::Object>(pf::NullAction::shared());
}

// display() makes new tiles each time; the null action lets them appear at once instead of
// animating in.
pf::Ref<pf::Object> GXTileLayer::defaultActionForKey(std::string_view) const {
    return pf::Ref<pf::Object>(pf::NullAction::shared());
}

void GXTiledLayer::setTileSize(pf::Size size) {
    // A request of 3000.2 x 100.5 is kept as 2046 x 101. The comparison uses the kept size, so
    // going from 3000 to 2500 wide changes nothing and draws nothing.
    pf::Size kept{std::min(std::ceil(size.width), kMaximumTileSide),
                  std::min(std::ceil(size.height), kMaximumTileSide)};
    if (kept == _tileSize) return;
    _tileSize = kept;
    setNeedsDisplay();
}

void GXTiledLayer::display() {
    double w = bounds().size.width, h = bounds().size.height;
    // With empty bounds the layer keeps whatever it showed before.
    if (w <= 0 || h <= 0) return;
    auto context = KRXCreateBitmapContextWithAlpha(int(std::ceil(w)), int(std::ceil(h)));
    pf::Ref<pf::Image> image;
    if (context) {
        drawInContext(*context);
        image = context->makeImage();
    }
    // If no bitmap or picture could be made, both the contents and the tiles are cleared, so no
    // outdated picture stays up.
    if (!image) {
        setContents(nullptr);
        setSublayers({});
        return;
    }
    double tw = _tileSize.width, th = _tileSize.height;
    double count = tw > 0 ? std::ceil(w / tw) : 0;
    // A tile width of zero, or one that covers the whole layer, needs no tiles: the layer shows
    // the picture itself.
    if (count < 2) {
        setContents(image);
        setSublayers({});
        return;
    }
    std::vector<pf::Ref<PFLayer>> tiles;
    for (int i = 0; i < int(count); ++i) {
        double x = i * tw;
        auto tile = pf::make<GXTileLayer>();
        tile->setContentsGravity("bottomLeft");
        // Antialiased edges would blend where two tiles meet and show as a seam.
        tile->setEdgeAntialiasingMask(0);
        tile->setFrame({x, 0, tw, th});
        tile->setContents(image);
        // The part of the picture is given in fractions of the whole. For a width of 4092 and
        // tiles of 2046, the second tile sits at x = 2046 and shows the half that starts at 0.5.
        tile->setContentsRect({x / w, 0, tw / w, th / h});
        tiles.push_back(tile);
    }
    setSublayers(std::move(tiles));
    // The layer's own contents are dropped, or the whole picture would show beneath the tiles as
    // well.
    setContents(nullptr);
}

// Scaled frames.

GXScalingLayoutManager* GXScalingLayoutManager::layoutManager() {
    static const pf::Ref<GXScalingLayoutManager>& shared = pf::neverDestroyed(pf::make<GXScalingLayoutManager>());
    return shared.get();
}

pf::Size GXScalingLayoutManager::preferredSizeOfLayer(const PFLayer& layer) const {
    pf::Rect all{0, 0, 0, 0};
    for (const auto& sublayer : layer.sublayers())
        all = all.unionWith(GXScaleRectToScreen(GXLayerScaledFrame(*sublayer)));
    return all.size;
}

void GXScalingLayoutManager::layoutSublayersOfLayer(PFLayer& layer) const {
    // A sublayer with no stored frame is laid out from the zero rectangle, so each one needs its
    // scaled frame set beforehand.
    for (const auto& sublayer : layer.sublayers())
        sublayer->setFrame(GXScaleRectToScreen(GXLayerScaledFrame(*sublayer)));
}

pf::Rect GXLayerScaledFrame(const PFLayer& layer) {
    return pf::rectFromValue(layer.valueForKey("_ScaledFrame")).value_or(pf::Rect{});
}

void GXLayerSetScaledFrame(PFLayer& layer, const pf::Rect& frame) {
    // Giving the zero rectangle to a layer that has none stores nothing, and it reads back the
    // same.
    if (GXLayerScaledFrame(layer) == frame) return;
    layer.setValueForKey(pf::valueWithRect(frame), "_ScaledFrame");
    layer.setNeedsLayout();
}
