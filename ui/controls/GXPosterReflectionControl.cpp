/*
 * Draws the separator along the top edge, then a mirrored picture whose opacity follows a
 * gradient. The gradient is painted first as a mask, and the picture is composited into it, so the
 * order of the drawing steps matters. The picture is fetched from a weakly held source at each
 * drawing, and without one nothing is drawn, not even the separator.
 */
#include "ui/controls/GXPosterReflectionControl.h"

#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/PFColor.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXNormalization.h"
#include "ui/core/theme/GXPath.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kDomainStart = 0.25;

}  // namespace

GXPosterReflectionControl::GXPosterReflectionControl(pf::IWeak<GXPosterImageDataSource> dataSource,
                                                     double imageHeight, double reflectionHeight,
                                                     double cornerRadius,
                                                     double reflectionGradientFactor,
                                                     bool fullGradient)
    : _imageDataSource(std::move(dataSource)),
      _cornerRadius(cornerRadius),
      _reflectionHeight(reflectionHeight),
      _imageHeight(imageHeight),
      _reflectionGradientFactor(reflectionGradientFactor),
      _fullGradient(fullGradient) {}

GXPosterReflectionControl::~GXPosterReflectionControl() = default;

// With a factor of 0.35, the full gradient gives 0.2625 at t = 0.25 and reaches 0 at t = 1. The
// other form gives 0.225 at 0.25 and reaches 0 at 0.7; the clamp holds it there.
double GXPosterReflectionControl::fadeAlphaAt(double t, double factor, bool fullGradient) {
    double alpha = fullGradient ? factor * (1 - t) : factor - 0.5 * t;
    return std::clamp(alpha, 0.0, 1.0);
}

void GXPosterReflectionControl::drawRect(const pf::Rect&, pf::GraphicsContext& context) {
    auto source = _imageDataSource.strongRef();
    pf::Ref<KRXImage> image = source ? source->posterImage() : nullptr;
    if (!image) return;
    pf::Size size = bounds().size;
    double Wr = size.width, Hr = size.height;
    // These coordinates are for the flipped context below: with a height of 100, y = -99 lands at
    // 99, so the picture's lower edge meets the separator and the rest runs downwards.
    pf::Rect I = pf::Rect{0, -(Hr - 1), Wr, KRXNormToHeight(_imageHeight)}.integral();
    double r = KRXNormToWidth(_cornerRadius);

    context.saveGState();
    double e = r > 0 ? r - 3 : 0;
    static const pf::Ref<PFColor> separator = PFColor::colorWithRGBA(0, 0, 0, 0.45);
    context.setStrokeColor(separator.get());
    context.setLineWidth(1);
    context.beginPath();
    context.moveTo({e, Hr - 0.5});
    context.lineTo({Wr - e, Hr - 0.5});
    context.strokePath();

    // The fade may not reach past the control, less the one unit that the separator takes.
    double fh = std::min(KRXNormToHeight(_reflectionHeight), Hr - 1);
    // A factor of zero or less selects the default strength.
    double f = _reflectionGradientFactor > 0 ? _reflectionGradientFactor : 0.35;
    // The fade is linear in t over the domain, clamped at 0: its two ends, and the point where it
    // reaches 0 when it gets there first, are all the stops it needs.
    pf::Value colors = pf::Value::array(), locations = pf::Value::array();
    auto stop = [&](double t) {
        colors.append(pf::Value(pf::Ref<pf::Object>(PFColor::colorWithRGBA(0, 0, 0, fadeAlphaAt(t, f, _fullGradient)))));
        // Maps the domain from 0.25 to 1 onto gradient locations from 0 to 1; t = 0.7 becomes 0.6.
        locations.append(pf::Value((t - kDomainStart) / (1 - kDomainStart)));
    };
    stop(kDomainStart);
    double zeroAt = _fullGradient ? 1.0 : 2 * f;
    // From a factor of 0.5 up, the partial fade does not reach 0 inside the domain, so the two
    // ends are enough.
    if (zeroAt > kDomainStart && zeroAt < 1) stop(zeroAt);
    stop(1);

    context.scale(1, -1);
    pf::Rect fade{I.origin.x, I.origin.y, I.size.width, fh};
    context.beginPath();
    if (r > 0)
        GXCreateRoundedRectPath(fade, r)->addToContext(context);
    else
        context.addRect(fade);
    // Keeps the gradient and the compositing after it inside the fade, so the separator stays
    // untouched.
    context.clipToPath();
    context.drawLinearGradient(colors, locations, {I.origin.x, I.origin.y}, {I.origin.x, I.origin.y + fh}, false);
    // Source-in keeps the picture only as far as the gradient is opaque, so the black of the stops
    // does not show; only their alpha counts.
    context.setCompositeOperation(pf::CompositeOperation::SourceIn);
    image->drawImageInContextRect(context, I);
    context.restoreGState();
}
