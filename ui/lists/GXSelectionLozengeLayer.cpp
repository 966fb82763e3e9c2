/*
 * Draws the selection highlight around a focused row in three forms: a glow built from corner and
 * edge images, a plain translucent backing, and an unbounded form painted from a top and a bottom
 * image. The first two give their glow sizes through overrides, from which the shared
 * frameAroundRow works out the frame. Focus drives them differently: it limits the glow's
 * visibility, changes the backing's color and picks the unbounded form's images.
 */
#include "ui/lists/GXSelectionLozengeLayer.h"

#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/PFBasicAnimation.h"
#include "platform/graphics/PFColor.h"
#include "platform/graphics/TimingFunction.h"
#include "platform/graphics/Transaction.h"
#include "platform/services/KRXDevice.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXNormalization.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "ui/core/theme/GXColors.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/core/theme/GXThemeInfo.h"

#include <cmath>

// Grows the row by the glow sizes and then rounds outward to whole units, so no glow is cut off.
// With an edge of 26 and glows of 25, a row at x 100.4, y 200, sized 300 by 50, becomes x 74.4 to
// 426.4, then 74 to 427: the result is 74, 175, 353, 100.
pf::Rect GXSelectionLozengeLayer::frameAroundRow(const pf::Rect& row) const {
    double e = edgeGlowWidth(), b = bottomGlowHeight(), t = topGlowHeight();
    pf::Rect r{row.origin.x - e, row.origin.y - b, row.size.width + 2 * e, row.size.height + b + t};
    double left = std::floor(r.origin.x), bottom = std::floor(r.origin.y);
    double right = std::ceil(r.origin.x + r.size.width), top = std::ceil(r.origin.y + r.size.height);
    return {left, bottom, right - left, top - bottom};
}

// MARK: Blue glow

namespace {

// The debugging look of internal builds, switched on in the shell's preferences.
bool wantsUglyMenuCursor() {
    // The preference is read on internal builds only, and only while a layer is being constructed,
    // so switching it does not alter existing layers.
    if (!KRXDevice::runningAnInternalBuild()) return false;
    auto preferences = sharedDorvanePreferences();
    return preferences && preferences->boolForKeyDefaultValue("EnableUglyMenuCursor", false);
}

}  // namespace

GXBlueGlowSelectionLozengeLayer::GXBlueGlowSelectionLozengeLayer() {
    setContentMode(3);
    setSourceArtSceneHeight(1080);
    setCenterOverlapFactorWidth(0);
    setCenterOverlapFactorHeight(0);
    updateAnimations();
    if (wantsUglyMenuCursor()) {
        setBackgroundColor(pf::Ref<PFColor>(GXColorTranslucentOrange()));
        setBorderWidth(2.0);
        setBorderColor(pf::Ref<PFColor>(GXColorRed()));
    } else {
        auto theme = GXThemeInfo::sharedTheme();
        setTopLeftCorner(theme->cursorUpperLeftSquareImage());
        setTopRightCorner(theme->cursorUpperRightSquareImage());
        setBottomLeftCorner(theme->cursorLowerLeftSquareImage());
        setBottomRightCorner(theme->cursorLowerRightSquareImage());
        setLeftEdge(theme->cursorLeftCenterSquareImage());
        setRightEdge(theme->cursorRightCenterSquareImage());
        setTopEdge(theme->cursorTopCenterSquareImage());
        setBottomEdge(theme->cursorBottomCenterSquareImage());
    }
    // Hidden until a client shows it while it is focused.
    GXControl::setHidden(true);
}

GXBlueGlowSelectionLozengeLayer::~GXBlueGlowSelectionLozengeLayer() = default;

// Losing focus hides the layer, but gaining it does not show it: a hidden layer stays hidden until
// setHidden(false) is called.
void GXBlueGlowSelectionLozengeLayer::setFocused(bool focused) {
    _cursorFocused = focused;
    GXControl::setHidden(isHidden() || !focused);
}

// A request to show is refused while unfocused and is not remembered, so the order is
// setFocused(true) first, then setHidden(false).
void GXBlueGlowSelectionLozengeLayer::setHidden(bool hidden) {
    GXControl::setHidden(hidden || !_cursorFocused);
}

void GXBlueGlowSelectionLozengeLayer::setClearCenter(bool clear) {
    if (clear == _clearCenter) return;
    _clearCenter = clear;
    setNeedsLayout();
}

pf::Ref<pf::TimingFunction> GXBlueGlowSelectionLozengeLayer::animationTimingFunction() const {
    return pf::TimingFunction::linear();
}

float GXBlueGlowSelectionLozengeLayer::topGlowHeight() const { return GXScaleHeightToScreen(25); }
float GXBlueGlowSelectionLozengeLayer::bottomGlowHeight() const { return GXScaleHeightToScreen(25); }
float GXBlueGlowSelectionLozengeLayer::edgeGlowWidth() const { return GXScaleWidthToScreen(26); }

// When _shouldDisableAnimations is set, one layout runs in a transaction with actions disabled, so
// the pieces jump to their places. The flag is then cleared, and later layouts animate as usual.
void GXBlueGlowSelectionLozengeLayer::layoutSubcontrols() {
    if (!_shouldDisableAnimations) {
        GXSelectionLozengeLayer::layoutSubcontrols();
        return;
    }
    pf::Transaction::begin();
    pf::Transaction::setDisableActions(true);
    GXSelectionLozengeLayer::layoutSubcontrols();
    pf::Transaction::commit();
    _shouldDisableAnimations = false;
}

// MARK: Backing

namespace {

// Takes a length given at the 1080 reference, normalizes it and scales it to the present screen.
// Width and height use separate conversions, so the flag must match the direction of the length.
float pixelsOf1080(double pixels, bool horizontal) {
    return horizontal
               ? float(KRXNormToWidth(KRXNormFromWidth(pixels, kKRXReferenceResolution1080)))
               : float(KRXNormToHeight(KRXNormFromHeight(pixels, kKRXReferenceResolution1080)));
}

}  // namespace

GXBlueGlowSelectionLozengeLayerBacking::GXBlueGlowSelectionLozengeLayerBacking() {
    updateAnimations();
    updateBackground();
}

GXBlueGlowSelectionLozengeLayerBacking::~GXBlueGlowSelectionLozengeLayerBacking() = default;

void GXBlueGlowSelectionLozengeLayerBacking::updateBackground() {
    // Focus wins over the dimmed setting: focused gives 0.12 in either case, unfocused gives 0.08
    // when dimming is on, and otherwise the background is clear.
    double alpha = _isFocused ? 0.12 : _usesDimmedUnfocusedBackground ? 0.08 : 0;
    setBackgroundColor(alpha > 0 ? PFColor::colorWithRGBA(1, 1, 1, alpha)
                                 : pf::Ref<PFColor>(GXColorClear()));
}

void GXBlueGlowSelectionLozengeLayerBacking::setFocused(bool focused) {
    _isFocused = focused;
    updateBackground();
}

void GXBlueGlowSelectionLozengeLayerBacking::setUsesDimmedUnfocusedBackground(bool dimmed) {
    _usesDimmedUnfocusedBackground = dimmed;
    updateBackground();
}

pf::Ref<pf::Object> GXBlueGlowSelectionLozengeLayerBacking::preferredActionForKey(
    std::string_view key) {
    // Only the background color gets the 0.2-second fade, so changes made by updateBackground
    // blend; other keys keep the base class's action.
    if (key != "backgroundColor") return GXSelectionLozengeLayer::preferredActionForKey(key);
    auto fade = PFBasicAnimation::animationWithKeyPath("backgroundColor");
    fade->setDuration(0.2);
    return fade;
}

pf::Ref<pf::TimingFunction> GXBlueGlowSelectionLozengeLayerBacking::animationTimingFunction() const {
    return pf::TimingFunction::linear();
}

float GXBlueGlowSelectionLozengeLayerBacking::topGlowHeight() const { return pixelsOf1080(2.0, false); }
float GXBlueGlowSelectionLozengeLayerBacking::bottomGlowHeight() const {
    return pixelsOf1080(2.0, false);
}
float GXBlueGlowSelectionLozengeLayerBacking::edgeGlowWidth() const { return pixelsOf1080(3.0, true); }
float GXBlueGlowSelectionLozengeLayerBacking::edgeInset() const { return pixelsOf1080(34.0, true); }

// MARK: Unbounded

GXUnboundedSelectionLozengeLayer::GXUnboundedSelectionLozengeLayer() {
    _updateImages();
    setContentMode(3);
}

GXUnboundedSelectionLozengeLayer::~GXUnboundedSelectionLozengeLayer() = default;

void GXUnboundedSelectionLozengeLayer::setFocused(bool focused) {
    // An unchanged value returns early, which spares the theme lookup and a redraw.
    if (focused == _focusedImage) return;
    _focusedImage = focused;
    _updateImages();
}

void GXUnboundedSelectionLozengeLayer::setUseBrighterUnselectedImage(bool brighter) {
    if (brighter == _brighterImage) return;
    _brighterImage = brighter;
    _updateImages();
}

// Picks both images from the two flags and asks for a redraw. With neither flag set the images are
// dropped, so an unfocused layer without the brighter option draws nothing.
void GXUnboundedSelectionLozengeLayer::_updateImages() {
    if (_focusedImage || _brighterImage) {
        auto theme = GXThemeInfo::sharedTheme();
        _topImage = theme->unboxedLozengeTopUseBrighterImage(_focusedImage, _brighterImage);
        _bottomImage = theme->unboxedLozengeBottomUseBrighterImage(_focusedImage, _brighterImage);
    } else {
        _topImage = nullptr;
        _bottomImage = nullptr;
    }
    setNeedsDisplay();
}

void GXUnboundedSelectionLozengeLayer::drawRect(const pf::Rect&, pf::GraphicsContext& context) {
    pf::Rect bounds = this->bounds();
    if (bounds.size.width <= 0 || bounds.size.height <= 0) return;
    // The upper half takes the odd unit, so the halves meet without gap or overlap: at height 51
    // the bottom image covers 0 to 25 and the top image 25 to 51.
    double h = bounds.size.height, half = std::ceil(h / 2);
    if (_bottomImage && _bottomImage->image())
        context.drawImage(*_bottomImage->image(), {0, 0, bounds.size.width, h - half});
    if (_topImage && _topImage->image())
        context.drawImage(*_topImage->image(), {0, h - half, bounds.size.width, half});
}
