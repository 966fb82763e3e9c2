/*
 * Small controls that divide, pad or decorate a layout. The dividers take their sizes from the
 * theme and draw themselves, so the setters for what they draw ask for a redisplay. The horizontal
 * divider keeps its positions as fractions and turns them into coordinates only while drawing, so
 * they follow the control's size. The shimmer draws nothing itself: it stacks two subviews and
 * moves the upper one with an endless animation that each layout with a size builds anew.
 */
#include "ui/controls/GXDecorativeControls.h"

#include "platform/graphics/AttributedString.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/KeyframeAnimation.h"
#include "platform/graphics/GeometryValue.h"
#include "platform/graphics/PFColor.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXNormalization.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXMarqueeStack.h"
#include "ui/core/text/AttributedStringDrawing.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/core/window/GXScreen.h"
#include "ui/widgets/KRXImageUtilities.h"

#include <algorithm>
#include <cmath>

namespace {

float clampedFraction(float value) { return std::clamp(value, 0.0f, 1.0f); }

void drawLine(pf::GraphicsContext& context, double x0, double x1, double y, const PFColor& color) {
    context.setStrokeColor(&color);
    context.beginPath();
    context.moveTo({x0, y});
    context.lineTo({x1, y});
    context.strokePath();
}

}  // namespace

// Horizontal divider.

GXHorizontalDividerControl::GXHorizontalDividerControl() { setContentMode(3); }
GXHorizontalDividerControl::~GXHorizontalDividerControl() = default;

void GXHorizontalDividerControl::setDrawsLine(bool draws) {
    // Either value ends the automatic choice of style 0, and no setter brings that back.
    _lineStyle = draws ? 1 : 2;
    setNeedsDisplay();
}

bool GXHorizontalDividerControl::drawsLine() const {
    if (_lineStyle == 2) return false;
    if (_lineStyle == 1) return true;
    // The automatic limit is converted to the present screen and compared with the current frame,
    // so the answer can change when the divider is resized.
    return frame().size.width <= KRXNormToWidth(KRXNormFromWidth(960, kKRXReferenceResolution1080));
}

void GXHorizontalDividerControl::setLabel(const std::string& label) {
    setLabelWithAttributes(label, GXThemeInfo::sharedTheme()->dividerLabelAttributes());
}

void GXHorizontalDividerControl::setLabelWithAttributes(const std::string& label,
                                                        const pf::Value& attributes) {
    // Null, not an empty string object, stands for no label: the height and the drawing test only
    // the pointer, and an empty object would get the full height and a broken line.
    setAttributedLabel(label.empty() ? nullptr : pf::AttributedString::withString(label, attributes));
}

void GXHorizontalDividerControl::setAttributedLabel(pf::Ref<pf::AttributedString> label) {
    _label = std::move(label);
    setNeedsDisplay();
}

std::string GXHorizontalDividerControl::label() const { return _label ? _label->string() : ""; }

void GXHorizontalDividerControl::setFraction(float& field, float value) {
    // Out-of-range values are pulled in rather than refused: 1.5 is stored as 1.
    field = clampedFraction(value);
    setNeedsDisplay();
}

void GXHorizontalDividerControl::setAlignmentFactor(float f) { setFraction(_alignmentFactor, f); }
void GXHorizontalDividerControl::setStartOffset(float f) { setFraction(_startOffset, f); }
void GXHorizontalDividerControl::setEndOffset(float f) { setFraction(_endOffset, f); }
void GXHorizontalDividerControl::setStartOffsetText(float f) { setFraction(_startOffsetText, f); }

void GXHorizontalDividerControl::setHeightStyle(int32_t style) {
    _heightStyle = style;
    setNeedsDisplay();
}

float GXHorizontalDividerControl::recommendedHeight() const {
    auto theme = GXThemeInfo::sharedTheme();
    float height = _heightStyle == 0   ? theme->dividerRowHeight()
                   : _heightStyle == 1 ? theme->smallHeightDividerRowHeight()
                                       : 0.0f;
    // An unlabelled divider takes 13/16 of the row height, so 32 becomes 26.
    return _label ? height : height * 0.8125f;
}

pf::Size GXHorizontalDividerControl::sizeThatFits(pf::Size) const { return {0, recommendedHeight()}; }

std::string GXHorizontalDividerControl::accessibilityLabel() const {
    std::string own = GXControl::accessibilityLabel();
    // A label set on the control itself wins over the visible text.
    return own.empty() ? label() : own;
}

void GXHorizontalDividerControl::drawRect(const pf::Rect&, pf::GraphicsContext& context) {
    double W = bounds().size.width, H = bounds().size.height;
    double lineWidth = GXThemeInfo::sharedTheme()->thinBorderWidth();
    double y = std::floor(H * _alignmentFactor);
    // A stroke lies half on each side of its coordinate, so an odd width needs a half-pixel shift
    // to fill whole pixels. With H 21, factor 0.5 and width 1, y goes from 10 to 10.5 and the
    // stroke covers 10 to 11.
    if (std::fmod(lineWidth, 2) == 1) y += 0.5;
    double x0 = W * _startOffset, x1 = W - W * _endOffset;
    // When the offsets leave less than a tenth of the width, nothing is drawn, not even the label.
    // A start of 0.5 and an end of 0.45 leave 0.05 and end here.
    if (x1 - x0 < 0.1 * W) return;
    auto light = PFColor::colorWithRGBA(1, 1, 1, 0.2);
    auto dark = PFColor::colorWithRGBA(0, 0, 0, 0.2);
    context.setLineWidth(lineWidth);
    auto lines = [&](double from, double to) {
        drawLine(context, from, to, y, *light);
        drawLine(context, from, to, y - 1, *dark);
    };
    if (!_label) {
        if (drawsLine()) lines(x0, x1);
        return;
    }
    pf::Size size = typographicBoundsWithConstraint(*_label, {W, H});
    double lw = std::min(size.width, 0.9 * W), lh = size.height;
    // The text slides within the room it leaves free in the whole width, regardless of the line
    // offsets: 0 is the left edge, 0.5 the middle, 1 the right edge. With W 400 and a label of
    // 100, 0.5 gives x 150.
    double x = _startOffsetText * (W - lw);
    drawInRectContext(*_label, {x, (H - lh) / 2, lw, lh}, context);
    if (!drawsLine()) return;
    // The space between text and line grows with the screen: 11 at a width of 1280, 16.5 at 1920.
    double gap = 11 * GXScreen::drawingBounds().size.width / 1280;
    lines(x0, x - gap);
    lines(x + lw + gap, x1);
}

// Vertical divider.

GXVerticalDividerControl::GXVerticalDividerControl() { setContentMode(3); }
GXVerticalDividerControl::~GXVerticalDividerControl() = default;

void GXVerticalDividerControl::setHeightStyle(int32_t style) {
    _heightStyle = style;
    setNeedsDisplay();
}

pf::Size GXVerticalDividerControl::sizeThatFits(pf::Size) const {
    auto theme = GXThemeInfo::sharedTheme();
    return _heightStyle == 1 ? theme->mainMenuVerticalDividerSize() : theme->verticalDividerSize();
}

void GXVerticalDividerControl::drawRect(const pf::Rect&, pf::GraphicsContext& context) {
    auto theme = GXThemeInfo::sharedTheme();
    auto image = _heightStyle == 1 ? theme->mainMenuVerticalDividerImage() : theme->verticalDividerImage();
    if (!image || !image->image()) return;
    pf::Rect b = bounds();
    double height = sizeThatFits({}).height;
    // The picture keeps the theme's height and ends at the far edge of the bounds, while its width
    // follows the control. Bounds of 100 and a picture of 80 put it at 20.
    context.drawImage(*image->image(), {b.origin.x, b.size.height - height, b.size.width, height});
}

// Spacer.

GXSpacerControl::GXSpacerControl() {
    setAcceptsFocus(false);
    setAvoidsCursor(true);
}
GXSpacerControl::~GXSpacerControl() = default;

pf::Size GXSpacerControl::sizeThatFits(pf::Size) const {
    // Rounded up, so scaling never takes away room: 5 pixels on a 1080-line screen are 7.5 and
    // become 8.
    double side = std::ceil(GXScreen::drawingBounds().size.height / 720 * _pixels);
    return {side, side};
}

// Shimmer.

GXShimmerControl::GXShimmerControl(float offset)
    : _base(GXControl::control()), _shimmer(GXImageControl::imageControl()), _offset(offset) {
    _base->setBackgroundColor(PFColor::colorWithRGBA(1, 1, 1, 0.25));
    addSubview(_base);
    _shimmer->setImage(imageFromPrimaryBundle("Shimmer", "png"));
    _shimmer->setAlpha(0.3);
    addSubview(_shimmer);
}

GXShimmerControl::~GXShimmerControl() = default;

pf::Ref<GXShimmerControl> GXShimmerControl::shimmerWithOffset(float offset) {
    auto shimmer = pf::make<GXShimmerControl>(offset);
    shimmer->setOffset(offset);
    return shimmer;
}

void GXShimmerControl::setOffset(float offset) {
    if (offset == _offset || offset < 0 || offset > 1) return;
    _offset = offset;
    // The offset takes effect only in the key times, which are computed during layout.
    setNeedsLayout();
}

void GXShimmerControl::layoutSubcontrols() {
    GXControl::layoutSubcontrols();
    double W = bounds().size.width, H = bounds().size.height;
    // Without a size there is no path to sweep; a later layout with a size starts the animation.
    if (W == 0 || H == 0) return;
    _base->setAnchorPoint({0, 0});
    _base->setBounds({0, 0, W, H});
    _base->setCenter({0, 0});
    pf::Size picture = _shimmer->pixelBounds();
    _shimmer->setBounds({0, 0, picture.width, picture.height});
    // The old sweep was made for the former width and offset, so it goes before the new one is
    // added.
    _shimmer->removeAllAnimations();
    auto sweep = pf::KeyframeAnimation::animationWithKeyPath("position");
    // The path runs half a picture beyond each edge, so the highlight starts and ends out of
    // sight. With W 300 and a picture of 100 it goes from -50 to 350.
    sweep->setValues(pf::Value::array({pf::valueWithPoint({-picture.width / 2, 0}),
                                       pf::valueWithPoint({W + picture.width / 2, 0})}));
    // The offset moves the sweep forward by up to 6 s of the cycle without changing its length of
    // about 2.25 s. At 0 it runs from 6 s to 8.25 s, at 1 from about 0 to 2.25 s.
    double d = _offset * 6 / kCycle;
    sweep->setKeyTimes({0.7272727 - d, 1 - d});
    sweep->setCalculationMode(pf::KeyframeAnimation::kCalculationLinear);
    sweep->setRepeatCount(pf::Animation::kRepeatForever);
    sweep->setDuration(kCycle);
    _shimmer->addAnimationForKey(sweep, "position");
}

// Front control.

GXFrontControl::~GXFrontControl() = default;

void GXFrontControl::setMarqueeStack(pf::Ref<GXMarqueeStack> stack) { _marqueeStack = std::move(stack); }
