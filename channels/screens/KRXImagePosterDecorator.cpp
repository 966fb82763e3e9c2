/*
 * Renders a poster into a new bitmap: the picture fitted to the requested size, then an optional
 * border, a black top row and a mirrored, fading copy underneath. The bitmap's y axis points up,
 * so the reflection takes the lowest r rows and the picture starts at y = r. The setters only
 * store options; decorateScaledToSizeCrop reads them at each call, and decoratorIdentifier turns
 * them into a cache suffix.
 */
#include "channels/screens/KRXImagePosterDecorator.h"

#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/PFColor.h"
#include "platform/services/KRXImage.h"
#include "ui/core/theme/GXScaling.h"

#include <algorithm>
#include <cmath>

KRXImagePosterDecorator::~KRXImagePosterDecorator() = default;

void KRXImagePosterDecorator::setBorderColor(pf::Ref<PFColor> value) { _borderColor = std::move(value); }

// Letters are appended in a fixed order, so deletterboxing with a reflection gives "PDR". A corner
// radius suppresses the border when drawing, hence no "B" in that case.
std::optional<std::string> KRXImagePosterDecorator::decoratorIdentifier() const {
    std::string flags;
    if (_deletterBoxImage) flags += "D";
    if (_reflectionHeight != 0) flags += "R";
    if (_borderWidth != 0 && _cornerRadius == 0) flags += "B";
    if (_drawsFakeAntiAliasTopLine) flags += "F";
    if (flags.empty()) return std::nullopt;
    return "PD" + flags;
}

pf::Ref<KRXImage> KRXImagePosterDecorator::decorateScaledToSizeCrop(const pf::Ref<KRXImage>& image, pf::Size size,
                                                                    bool) {
    if (!image) return nullptr;
    // The reflection band is a whole number of rows.
    const double r = std::max(0.0, std::floor(double(_reflectionHeight)));
    const pf::Rect source = image->pixelBounds();
    if (source.size.width <= 0 || source.size.height <= 0) return nullptr;
    pf::Ref<KRXImage> drawn = _deletterBoxImage ? image->deletterboxedImage() : image;
    if (!drawn || !drawn->image()) return nullptr;

    const pf::Rect fitted = GXCenteredRectWithAspectRatio(source.size.width / source.size.height, size.width, size.height);
    const double m = std::floor(fitted.size.width), o = std::floor(fitted.size.height);
    // A picture that would shrink below one whole pixel either way yields no image.
    if (m < 1 || o < 1) return nullptr;
    auto context = pf::GraphicsContext::bitmapContext(int(m), int(o + r), true);
    if (!context) return nullptr;
    context->setInterpolationQuality(pf::InterpolationQuality::High);
    const pf::Rect pictureRect(0, r, m, o);
    context->drawImage(*drawn->image(), pictureRect);

    // With the top line on, the border's upper edge drops by one row so that the black row above
    // it stays clear.
    const double t = _drawsFakeAntiAliasTopLine ? 1 : 0;
    if (_borderWidth > 0 && _cornerRadius == 0) {
        const double b = _borderWidth, e = b / 2;
        context->beginPath();
        // The path is left open, so it starts at r rather than r + e to fill the lower left
        // corner. No part of the stroke falls below r, where the reflection goes.
        context->moveTo({e, r});
        context->lineTo({e, r + o - e - t});
        context->lineTo({m - e, r + o - e - t});
        context->lineTo({m - e, r + e});
        context->lineTo({e, r + e});
        context->setLineWidth(b);
        context->setStrokeColor(_borderColor.get());
        context->strokePath();
    }
    if (_drawsFakeAntiAliasTopLine) {
        context->beginPath();
        context->moveTo({0, r + o - 0.5});
        context->lineTo({m, r + o - 0.5});
        context->setLineWidth(1);
        auto black = PFColor::colorWithRGBA(0, 0, 0, 1);
        context->setStrokeColor(black.get());
        context->strokePath();
    }
    if (r > 0) {
        context->saveGState();
        context->scale(1, -1);
        // In flipped coordinates the picture's bottom edge lands on row r - 1 and the copy runs
        // downwards. For r = 10 the band covers rows 0 to 9, leaving one empty row under the
        // picture.
        const pf::Rect reflection(0, -(r - 1), m, o);
        const pf::Rect band(reflection.origin.x, reflection.origin.y, m, r - 1);
        if (_cornerRadius > 0) {
            context->beginPath();
            context->addRoundedRect(band, _cornerRadius);
            context->clipToPath();
        } else {
            context->clipToRect(band);
        }
        // The shading's alpha, sampled finely enough that the clamp at 0 stays where it falls.
        constexpr int kStops = 33;
        pf::Value colors = pf::Value::array({}), locations = pf::Value::array({});
        for (int i = 0; i < kStops; ++i) {
            const double position = double(i) / (kStops - 1);
            const double factor = _reflectionGradientFactor;
            // Position 0 lies next to the picture. With a factor of 0.4, the full gradient is at
            // 0.2 halfway and reaches 0 at the far end; the other form is at 0.15 halfway and
            // already 0 at position 0.8.
            const double alpha = _fullGradient ? factor * (1 - position) : factor - position / 2;
            colors.append(pf::Value(PFColor::colorWithRGBA(0, 0, 0, std::clamp(alpha, 0.0, 1.0))));
            locations.append(position);
        }
        context->drawLinearGradient(colors, locations, {band.origin.x, band.origin.y},
                                    {band.origin.x, band.origin.y + r - 1});
        // SourceIn keeps the picture only as far as the gradient beneath has alpha, so the black
        // shading serves as a mask and its colour does not show.
        context->setCompositeOperation(pf::CompositeOperation::SourceIn);
        context->drawImage(*drawn->image(), reflection);
        context->restoreGState();
    }
    pf::Ref<pf::Image> bitmap = context->makeImage();
    return bitmap ? KRXImage::imageWithCGImageRefPreserveAlpha(bitmap, false) : nullptr;
}
