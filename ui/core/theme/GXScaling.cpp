/*
 * Converts lengths between the design space and the screen, and works out centred, cropped and
 * pixel-aligned geometry. The scaling functions read the screen's bounds afresh on each call and
 * answer the input untouched when those bounds match the design; otherwise values pass through
 * float and are rounded up. The centring and fitting functions use only their arguments, in
 * double.
 */
#include "ui/core/theme/GXScaling.h"

#include "ui/core/window/GXScreen.h"

#include <cmath>

namespace {

constexpr float kDesignWidth = 1280;
constexpr float kDesignHeight = 720;

struct ScreenSize {
    float width, height;
    // Exact comparison works because both design numbers are whole and exact in float. On a match
    // callers skip the rounding too: 10.5 stays 10.5 at 1280 x 720 but becomes 16 at 1920 x 1080.
    bool isDesign() const { return width == kDesignWidth && height == kDesignHeight; }
};

ScreenSize screenSize() {
    pf::Rect bounds = GXScreen::drawingBounds();
    return {float(bounds.size.width), float(bounds.size.height)};
}

// Multiplied before dividing, in double: 46 of 720 lines is exactly 69 of 1080, not 69.000004
// rounded up to 70.
float scaleX(float x, const ScreenSize& s) { return float(std::ceil(double(s.width) * x / kDesignWidth)); }
float scaleY(float y, const ScreenSize& s) { return float(std::ceil(double(s.height) * y / kDesignHeight)); }
// Rounding up in both directions means a round trip can grow a value: at 1920 wide, design 1
// scales to 2, and 2 comes back as 1.33, rounded up to 2.
float unscaleX(float x, const ScreenSize& s) { return std::ceil(x / s.width * kDesignWidth); }
float unscaleY(float y, const ScreenSize& s) { return std::ceil(y / s.height * kDesignHeight); }

}  // namespace

pf::Rect GXScaleRectToScreen(const pf::Rect& rect) {
    ScreenSize s = screenSize();
    if (s.isDesign()) return rect;
    // Position and size are rounded up separately, so the right edge can land past the scaled
    // edge: x 1 and width 1 at 1920 give 2 + 2 = 4, while edge 2 alone scales to 3.
    return {scaleX(float(rect.origin.x), s), scaleY(float(rect.origin.y), s),
            scaleX(float(rect.size.width), s), scaleY(float(rect.size.height), s)};
}

pf::Size GXScaleSizeToScreen(pf::Size size) {
    ScreenSize s = screenSize();
    if (s.isDesign()) return size;
    return {scaleX(float(size.width), s), scaleY(float(size.height), s)};
}

pf::Point GXScalePointToScreen(pf::Point point) {
    ScreenSize s = screenSize();
    if (s.isDesign()) return point;
    return {scaleX(float(point.x), s), scaleY(float(point.y), s)};
}

float GXScaleWidthToScreen(float x) {
    ScreenSize s = screenSize();
    // Only this axis is compared, so at 1280 x 800 a width passes through unrounded here, while
    // GXScaleSizeToScreen would round it up.
    return s.width == kDesignWidth ? x : scaleX(x, s);
}

float GXScaleHeightToScreen(float y) {
    ScreenSize s = screenSize();
    return s.height == kDesignHeight ? y : scaleY(y, s);
}

// With no screen (zero bounds) the input is answered unchanged rather than divided by zero.
pf::Rect GXUnscaleRectFromScreen(const pf::Rect& rect) {
    ScreenSize s = screenSize();
    if (s.isDesign() || s.width == 0 || s.height == 0) return rect;
    return {unscaleX(float(rect.origin.x), s), unscaleY(float(rect.origin.y), s),
            unscaleX(float(rect.size.width), s), unscaleY(float(rect.size.height), s)};
}

pf::Size GXUnscaleSizeFromScreen(pf::Size size) {
    ScreenSize s = screenSize();
    if (s.isDesign() || s.width == 0 || s.height == 0) return size;
    return {unscaleX(float(size.width), s), unscaleY(float(size.height), s)};
}

pf::Rect GXCenteredRectWithAspectRatio(double aspect, double width, double height) {
    if (width <= 0 || height <= 0) return pf::Rect::zero;
    double w = width, h = height;
    double boxAspect = width / height;
    // The side that is too long is cut: aspect 2 in 300 x 100 gives 200 x 100 at x 50, and in 100
    // x 100 gives 100 x 50 at y 25. An equal aspect keeps the box as it is.
    if (boxAspect > aspect) {
        w = std::floor(aspect * height);
    } else if (boxAspect < aspect) {
        h = std::floor(width * (1.0 / aspect));
    }
    return {std::floor((width - w) * 0.5), std::floor((height - h) * 0.5), w, h};
}

pf::Size GXSizeScaledRounded(double factor, double width, double height) {
    return {std::round(factor * width), std::round(factor * height)};
}

pf::Size GXAspectFillSizeForCrop(double imageWidth, double imageHeight, double targetWidth,
                                 double targetHeight, double aspect) {
    pf::Rect crop = GXCenteredRectWithAspectRatio(aspect, imageWidth, imageHeight);
    if (crop.size.width <= 0 || crop.size.height <= 0) return {0, 0};
    // The smaller factor keeps the crop within the target, and is then applied to the whole image:
    // 400 x 200 at aspect 1 for a 100 x 100 target has a 200 x 200 crop, factor 0.5 and answer 200
    // x 100.
    double factor = std::min(targetWidth / crop.size.width, targetHeight / crop.size.height);
    return {std::round(imageWidth * factor), std::round(imageHeight * factor)};
}

pf::Point GXPixelAlignedPosition(pf::Point position, const pf::Rect& bounds, pf::Point anchor) {
    double originX = position.x - bounds.size.width * anchor.x;
    double originY = position.y - bounds.size.height * anchor.y;
    // The fraction of the origin is taken off the position: position 10, width 5 and anchor 0.5
    // put the origin at 7.5, so the answer is 9.5 and the origin 7. fmod keeps the sign, so
    // negative origins move towards zero.
    return {position.x - std::fmod(originX, 1.0), position.y - std::fmod(originY, 1.0)};
}

double GXCenteredOriginXInRect(const pf::Rect& inner, const pf::Rect& outer) {
    // Not rounded, and negative when the inner rectangle is the wider: 120 in 100 starts at -10
    // from the outer origin.
    return outer.origin.x + (outer.size.width - inner.size.width) * 0.5;
}

double GXCenteredOriginYInRect(const pf::Rect& inner, const pf::Rect& outer) {
    return outer.origin.y + (outer.size.height - inner.size.height) * 0.5;
}

pf::Rect GXCenteredRectForSizeInRect(const pf::Rect& inner, const pf::Rect& outer) {
    return {GXCenteredOriginXInRect(inner, outer), GXCenteredOriginYInRect(inner, outer),
            inner.size.width, inner.size.height};
}
