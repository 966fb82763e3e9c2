#include "ui/core/text/AttributedStringDrawing.h"

#include "platform/base/Strings.h"
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/PFColor.h"
#include "platform/services/KRXImage.h"
#include "platform/services/ResolutionNormalization.h"
#include "ui/core/foundation/GXValueTransformer.h"
#include "ui/core/text/GXTypesetter.h"
#include "ui/core/theme/GXTextAttributes.h"
#include "ui/core/theme/GXThemeInfoInterface.h"

#include <cmath>

namespace {

// A tolerance of design points as the screen measures it.
// A design width as a normalised length in points of the current screen.
double screenPoints(float designPoints) {
    return pf::ResolutionNormalization::screenWidthForDesignWidth(
        designPoints, pf::ResolutionNormalization::Rounding::Nearest);
}

pf::Size boundsAt(const pf::AttributedString& string, pf::Size box) {
    return pf::make<GXTypesetter>(string, box)->typographicBounds();
}

}  // namespace

void drawAtPointContext(const pf::AttributedString& string, pf::Point point,
                        pf::GraphicsContext& context) {
    drawInRectContext(string, {point, {0, 0}}, context);
}

void drawInRectContext(const pf::AttributedString& string, const pf::Rect& rect,
                       pf::GraphicsContext& context) {
    pf::make<GXTypesetter>(string, rect.size)->drawTextAtPointInContext(rect.origin, context);
}

void drawInRectWithDimContext(const pf::AttributedString& string, const pf::Rect& rect, float dim,
                              pf::GraphicsContext& context) {
    int width = int(std::ceil(rect.size.width)), height = int(std::ceil(rect.size.height));
    if (width <= 0 || height <= 0) return;
    auto bitmap = pf::GraphicsContext::bitmapContext(width, height, true);
    drawInRectContext(string, {0, 0, rect.size.width, rect.size.height}, *bitmap);
    bitmap->setCompositeOperation(pf::CompositeOperation::DestinationIn);
    auto color = PFColor::colorWithRGBA(dim, dim, dim, dim);
    bitmap->setFillColor(color.get());
    bitmap->fillRect({0, 0, double(width), double(height)});
    bitmap->setCompositeOperation(pf::CompositeOperation::SourceOver);
    if (auto image = bitmap->makeImage()) context.drawImage(*image, rect);
}

pf::Size typographicBounds(const pf::AttributedString& string) {
    return typographicBoundsWithConstraint(string, {0, 0});
}

pf::Size typographicBoundsWithConstraint(const pf::AttributedString& string, pf::Size constraint) {
    return boundsAt(string, constraint);
}

pf::Size typographicBoundsWithConstraintMaxLinesMinWidth(const pf::AttributedString& string,
                                                         pf::Size constraint, uint32_t maxLines,
                                                         double minWidth) {
    if (maxLines == 0) return typographicBoundsWithConstraint(string, constraint);
    double W = constraint.width, H = constraint.height;
    auto narrow = pf::make<GXTypesetter>(string, pf::Size{minWidth, 0});
    pf::Size narrowBounds = narrow->typographicBounds();
    if (narrow->numLines() <= maxLines && !narrow->isTruncated() && narrowBounds.height <= H)
        return narrowBounds;
    auto full = pf::make<GXTypesetter>(string, constraint);
    if (full->isTruncated() || W - minWidth < screenPoints(10)) return full->typographicBounds();
    double middle = minWidth + std::floor((W - minWidth) * 0.5);
    auto atMiddle = pf::make<GXTypesetter>(string, pf::Size{middle, 0});
    if (atMiddle->numLines() > maxLines)
        return typographicBoundsWithConstraintMaxLinesMinWidth(string, constraint, maxLines, middle);
    return typographicBoundsWithConstraintMaxLinesMinWidth(string, {middle, H}, maxLines, minWidth);
}

pf::Ref<pf::AttributedString> attributedStringShrunkToFitWidthMinPointSize(
    const pf::Ref<pf::AttributedString>& string, double width, double minPointSize) {
    return attributedStringShrunkToFitSizeMinPointSize(string, {width, 0}, minPointSize);
}

pf::Ref<pf::AttributedString> attributedStringShrunkToFitSizeMinPointSize(
    const pf::Ref<pf::AttributedString>& string, pf::Size size, double minPointSize) {
    if (!string || size.width == 0 || minPointSize == 0 || string->length() == 0) return string;
    const pf::Value& attributes = string->attributesAtIndex(0);
    double high = std::floor(attributes[GXFontPointSizeKey].doubleValue());
    double low = std::floor(minPointSize);
    if (high <= low) return string;
    pf::Size constraint = size.height > 0 ? pf::Size{size.width, 0} : pf::Size{0, 0};
    auto slack = [&](const pf::AttributedString& s) {
        pf::Size bounds = boundsAt(s, constraint);
        return size.height > 0 ? size.height - bounds.height : size.width - bounds.width;
    };
    if (slack(*string) >= 0) return string;
    double tolerance = screenPoints(5);
    for (;;) {
        double f = std::floor((low + high) * 0.5);
        pf::Value smaller = attributes;
        smaller.setObjectForKey(f, GXFontPointSizeKey);
        auto candidate = pf::AttributedString::withString(string->string(), smaller);
        double left = slack(*candidate);
        if (f == low || (left >= 0 && left <= tolerance)) return candidate;
        if (left < 0)
            high = f;
        else
            low = f;
    }
}

pf::Ref<GXValueTransformer> movieRatingStringTransformer() {
    return pf::make<GXValueTransformer>([](const pf::Value& value) -> pf::Value {
        if (!value.isString()) return {};
        auto* theme = GXThemeInfoInterface::shared();
        if (!theme) return {};
        if (auto image = theme->ratingImageForString(value.stringValue())) return pf::Value(image);
        if (auto image = theme->ratingImageForString(pf::uppercase(value.stringValue())))
            return pf::Value(image);
        return {};
    });
}
