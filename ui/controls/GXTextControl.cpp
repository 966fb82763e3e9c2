/*
 * Holds one attributed string, measures it and draws it. The text setters funnel into
 * setAttributedString, which drops equal strings and otherwise asks for a redraw. Drawing and
 * renderedSizeWithMaxSize both go through adjustedString, which applies the shrink options to a
 * temporary string and leaves the stored one alone, while renderedSize and sizeThatFits measure
 * the stored string unshrunk. The step-wise shrink methods do replace the stored string. One
 * subclass rewrites the alignment during layout, and the stroke-and-fill control keeps a separate
 * string and drawing path of its own.
 */
#include "ui/controls/GXTextControl.h"

#include "platform/base/Format.h"
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/GeometryValue.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/PFColor.h"
#include "platform/services/KRXBindingAdaptor.h"
#include "ui/core/text/AttributedStringDrawing.h"
#include "ui/core/text/GXTypesetter.h"
#include "ui/core/theme/GXTextAttributes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// The text again with the one attribute set over its whole length.
pf::Ref<pf::AttributedString> uniformString(const pf::AttributedString& string,
                                            const pf::Value& attributes) {
    return pf::AttributedString::withString(string.string(), attributes);
}

pf::Value firstAttributes(const pf::AttributedString& string) {
    return string.attributesAtIndex(0);
}

// The shrink loops give up here: a title that cannot fit even then is left as it is.
constexpr float kSmallestShrinkPointSize = 1;

std::string numberText(const pf::Value& number) {
    // Integers are printed apart because %.15g turns long ones into exponents: 1234567890123456
    // would come out as 1.23456789012346e+15. Other numbers lose trailing zeros, so 2.50 gives
    // "2.5".
    if (number.isInteger() || number.isBool()) return std::to_string(number.intValue());
    char text[32];
    std::snprintf(text, sizeof text, "%.15g", number.doubleValue());
    return text;
}

}  // namespace

GXTextControl::GXTextControl() { setContentMode(3); }
GXTextControl::~GXTextControl() {
    if (_bindingAdaptor) _bindingAdaptor->releaseBindingAdaptor();
}

pf::Ref<GXTextControl> GXTextControl::textControl() { return pf::make<GXTextControl>(); }

void GXTextControl::setTextWithAttributes(const std::string& text, const pf::Value& attributes) {
    setAttributedString(pf::AttributedString::withString(text, attributes));
}

void GXTextControl::setText(const std::string& text) {
    // With no string yet there is no style to carry over, and the text starts with an empty
    // attribute dictionary.
    pf::Value attributes = _string ? firstAttributes(*_string) : pf::Value::dictionary();
    setTextWithAttributes(text, attributes);
}

std::string GXTextControl::text() const { return _string ? _string->string() : std::string(); }

void GXTextControl::setAttributedString(pf::Ref<pf::AttributedString> string) {
    // The identity test also covers null over null. An object edited in place and handed in again
    // counts as unchanged, so a change of text or style needs a new object.
    if (string.get() == _string.get()) return;
    if (string && _string && string->isEqual(*_string)) return;
    _string = std::move(string);
    setNeedsDisplay();
}

bool GXTextControl::hasText() const { return _string && _string->length() > 0; }

pf::Size GXTextControl::renderedSize() const {
    if (!hasText()) return {};
    return typographicBoundsWithConstraint(*_string, bounds().size);
}

// Callers check hasText first, since the first character's attributes are read here. The result is
// the stored string itself when no option applies.
pf::Ref<pf::AttributedString> GXTextControl::adjustedString(pf::Size box, double* offset) const {
    *offset = 0;
    pf::Ref<pf::AttributedString> text = _string;
    // The default factor of 0 switches both shrink options off, whatever their flags say.
    if (_minimumScaleFactor <= 0) return text;
    if (_adjustsFontSizeBeforeTruncating) {
        pf::Value attributes = firstAttributes(*text);
        auto mode = uint8_t(attributes[GXLineBreakModeKey].intValue());
        const pf::Value& size = attributes[GXFontPointSizeKey];
        if (mode >= 3 && size.isNumber() &&
            pf::make<GXTypesetter>(*text, box)->isTruncated()) {
            // One jump straight to the smallest size, taken only if the text would be truncated in
            // the box: 30 points with a factor of 0.5 become 15, with nothing tried in between.
            attributes.setObjectForKey(pf::Value(size.doubleValue() * _minimumScaleFactor),
                                       GXFontPointSizeKey);
            text = uniformString(*text, attributes);
            // Half the height left over in the bounds: 60 high with text 40 high gives 10.
            if (_verticallyCenterAdjustedText)
                *offset = (bounds().size.height -
                           typographicBoundsWithConstraint(*text, box).height) * 0.5;
        }
    }
    if (_adjustsFontSizeToFitWidth) {
        const pf::Value& size = firstAttributes(*text)[GXFontPointSizeKey];
        if (size.isNumber()) {
            // The floor is a fraction of the size at this point. If the jump above has already
            // taken 40 points to 20 with a factor of 0.5, the floor here is 10, not 20.
            auto minimum = float(size.doubleValue() * double(_minimumScaleFactor));
            text = attributedStringShrunkToFitSizeMinPointSize(text, box, minimum);
            if (_verticallyCenterAdjustedText)
                *offset = (bounds().size.height -
                           typographicBoundsWithConstraint(*text, box).height) * 0.5;
        }
    }
    return text;
}

pf::Size GXTextControl::renderedSizeWithMaxSize(pf::Size maxSize) const {
    if (!hasText()) return {};
    double offset = 0;
    // Measures the same adjusted text that drawRect would draw in such a box; the centring offset
    // does not affect the size and is dropped.
    return typographicBoundsWithConstraint(*adjustedString(maxSize, &offset), maxSize);
}

pf::Size GXTextControl::renderedSizeWithMaxSizeMaxLinesMinWidth(pf::Size maxSize,
                                                                uint32_t maxLines,
                                                                double minWidth) const {
    if (!hasText()) return {};
    return typographicBoundsWithConstraintMaxLinesMinWidth(*_string, maxSize, maxLines, minWidth);
}

pf::Size GXTextControl::sizeThatFits(pf::Size proposed) const {
    // The proposed width is also passed as the minimum width.
    return renderedSizeWithMaxSizeMaxLinesMinWidth(proposed, 0, proposed.width);
}

// Resizes the bounds at once and keeps their origin; no limit is remembered.
void GXTextControl::setMaxSize(pf::Size size) {
    pf::Rect b = bounds();
    setBounds({b.origin, size});
}

const std::string& GXTextControl::ValueBinding() {
    static const std::string name = "ValueBinding";
    return name;
}

void GXTextControl::bindValueBindingToObjectWithKeyPath(pf::Object& object,
                                                        const std::string& keyPath,
                                                        const pf::Value& options) {
    // One adaptor is created at the first binding and reused for later ones; the destructor
    // releases it.
    if (!_bindingAdaptor) _bindingAdaptor = KRXBindingAdaptor::bindingAdaptorForObject(*this);
    // The callback holds the control weakly, because a strong capture would keep the control alive
    // for as long as the callback exists.
    pf::Weak<GXTextControl> weakSelf(this);
    _bindingAdaptor->establishBinding(ValueBinding(), object, keyPath, options, [weakSelf] {
        if (auto self = weakSelf.strongRef()) self->updateBoundValue();
    });
}

void GXTextControl::updateBoundValue() {
    // New text takes its style from the present first character, so a bound control needs some
    // styled text before a value arrives.
    if (!hasText() || !_bindingAdaptor) return;
    pf::Value style = firstAttributes(*_string);
    pf::Value value = _bindingAdaptor->valueForBinding(ValueBinding());
    // An attributed string brings its own style; plain strings and numbers take the one saved
    // above.
    if (auto string = value.objectValueAs<pf::AttributedString>()) {
        setAttributedString(string);
    } else if (value.isString()) {
        setTextWithAttributes(value.stringValue(), style);
    } else if (value.isNumber()) {
        setTextWithAttributes(numberText(value), style);
    } else {
        setTextWithAttributes("", style);
    }
}

void GXTextControl::_shrinkTextToFitInBounds(pf::Size size) {
    if (size.width == 0 || !_string) return;
    double natural = renderedSizeWithMaxSize({}).width;
    // Tested before shrinking because the loop below takes off a point before its first check.
    // Text exactly as wide as the box still counts as too wide.
    if (natural < size.width) return;
    shrinkByPointsWhile([&] { return renderedSizeWithMaxSize({}).width >= size.width; });
}

void GXTextControl::_shrinkTextToTwoLines(pf::Size size) {
    if (size.width == 0 || !_string) return;
    pf::Size natural = renderedSizeWithMaxSize({});
    if (natural.width < size.width) return;
    // The extra 0.1 absorbs small differences in measured height: with a natural height of 30 the
    // limit is 63, so two lines of 30 pass and three do not.
    constexpr float kTwoLines = 2.1f;
    double boxed = renderedSizeWithMaxSize(size).height;
    if (!(boxed > kTwoLines * natural.height)) return;
    // Both heights are measured again on each pass, since the natural line gets lower along with
    // the wrapped text.
    shrinkByPointsWhile([&] {
        return renderedSizeWithMaxSize(size).height > kTwoLines * renderedSizeWithMaxSize({}).height;
    });
}

void GXTextControl::shrinkByPointsWhile(const std::function<bool()>& tooBig) {
    // Style and plain text are saved first because each pass replaces _string.
    pf::Value attributes = firstAttributes(*_string);
    std::string plain = _string->string();
    auto pointSize = float(attributes[GXFontPointSizeKey].doubleValue());
    do {
        // Checked before subtracting, so the size never goes below the limit: 12.5 points can go
        // down to 1.5 and stop there. The text then keeps the last size reached, even if still too
        // big.
        if (pointSize - 1 < kSmallestShrinkPointSize) break;
        pointSize -= 1;
        attributes.setObjectForKey(pf::Value(double(pointSize)), GXFontPointSizeKey);
        setAttributedString(pf::AttributedString::withString(plain, attributes));
    } while (tooBig());
}

void GXTextControl::drawRect(const pf::Rect& rect, pf::GraphicsContext& context) {
    if (!hasText()) return;
    double offset = 0;
    auto text = adjustedString(rect.size, &offset);
    // A negative y lowers the rectangle, as y grows upward; text starting at its top thus ends up
    // in the middle.
    drawInRectContext(*text, {0, 0 - offset, bounds().size.width, bounds().size.height}, context);
}

bool GXTextControl::isAccessibilityElement() const { return !accessibilityElementIsHidden(); }

std::string GXTextControl::accessibilityLabel() const {
    // A label set explicitly wins over the displayed text.
    std::string label = GXControl::accessibilityLabel();
    return label.empty() ? text() : label;
}

std::string GXTextControl::description() const {
    return pf::format("%s %s", GXControl::description().c_str(), text().c_str());
}

// Alignment-adjusting text.

GXAlignmentAdjustingTextControl::~GXAlignmentAdjustingTextControl() = default;

void GXAlignmentAdjustingTextControl::setAttributedString(pf::Ref<pf::AttributedString> string) {
    // A new text may wrap into a different number of lines, so its alignment has to be worked out
    // again in the next layout.
    setNeedsLayout();
    GXTextControl::setAttributedString(std::move(string));
}

void GXAlignmentAdjustingTextControl::layoutSubcontrols() {
    GXTextControl::layoutSubcontrols();
    pf::Size size = bounds().size;
    // The line count depends on the box, so an empty one is left for a later layout.
    if (size.width > 0 && size.height > 0) _updateAttributes();
}

void GXAlignmentAdjustingTextControl::_updateAttributes() {
    pf::AttributedString* string = attributedString();
    if (!string) return;
    size_t lines = pf::make<GXTypesetter>(*string, bounds().size)->numLines();
    if (lines == 0) return;
    int64_t alignment = GXTextAlignmentToPFText(lines == 1 ? _singleLineAlignment
                                                           : _multiLineAlignment);
    // Works on a copy so that the base setter can compare old and new: if the alignment was
    // already right, the strings are equal and no redraw follows.
    auto aligned = string->copy();
    aligned->addAttributeInRange(GXTextAlignmentKey, pf::Value(alignment), 0, aligned->length());
    // The base setter is called by name because the override would request another layout from
    // within layout.
    GXTextControl::setAttributedString(aligned);
}

// Stroke-and-fill text.

GXStrokeAndFillTextControl::~GXStrokeAndFillTextControl() = default;

void GXStrokeAndFillTextControl::setStrokeColor(pf::Ref<PFColor> color) {
    _strokeColor = std::move(color);
}

void GXStrokeAndFillTextControl::setAttributedString(const pf::Ref<pf::AttributedString>& string) {
    if (string.get() == _attributedString.get()) return;
    // The copy keeps later edits of the caller's string out of the drawing.
    _attributedString = string ? string->copy() : nullptr;
    setNeedsDisplay();
}

// Needs a non-empty string, which both callers ensure. At 48 points and a width of 5 the stroke
// takes 2.4, rounded up to 3; this is the total for both sides of a dimension.
float GXStrokeAndFillTextControl::strokeAllowance() const {
    auto pointSize = float(_attributedString->attributesAtIndex(0)[GXFontPointSizeKey].doubleValue());
    return std::ceil(pointSize * _strokeWidth / 100.0f);
}

pf::Size GXStrokeAndFillTextControl::sizeThatFits(pf::Size proposed) const {
    if (!_attributedString || _attributedString->length() == 0) return {};
    float allowance = strokeAllowance();
    pf::Size natural = typographicBounds(*_attributedString);
    // The proposal is an upper limit: a natural size of 100 x 40 with an allowance of 3, proposed
    // 90 x 200, gives 90 x 43.
    return {std::min(proposed.width, allowance + natural.width),
            std::min(proposed.height, allowance + natural.height)};
}

void GXStrokeAndFillTextControl::drawRect(const pf::Rect&, pf::GraphicsContext& context) {
    if (!_attributedString || _attributedString->length() == 0) return;
    float allowance = strokeAllowance();
    pf::Size size = bounds().size;
    pf::Size box{size.width - allowance, size.height - allowance};
    auto drawCentred = [&](const pf::AttributedString& text) {
        // Measured in the box less the allowance, so the stroke has room around the glyphs, but
        // centred in the full bounds.
        pf::Size measured = typographicBoundsWithConstraint(text, box);
        pf::Rect r{(size.width - measured.width) * 0.5, (size.height - measured.height) * 0.5,
                   measured.width, measured.height};
        drawInRectContext(text, r.integral(), context);
    };
    // The stroke attributes go on a copy, because the stored string is drawn unchanged as the
    // fill.
    auto outline = _attributedString->copy();
    size_t length = outline->length();
    if (_strokeColor)
        outline->addAttributeInRange(pf::kTextStrokeColorAttribute, pf::Value(_strokeColor), 0, length);
    outline->addAttributeInRange(pf::kTextStrokeWidthAttribute, pf::Value(double(_strokeWidth)), 0,
                                 length);
    // Zeroes the shadow offset for the outline pass only; the fill keeps its own.
    outline->addAttributeInRange(GXShadowOffsetKey, pf::valueWithSize({}), 0, length);
    // The outline must come first so that the fill covers the part of the stroke lying inside the
    // glyphs.
    drawCentred(*outline);
    drawCentred(*_attributedString);
}
