/*
 * Paints a poster's artwork and border, asking a weakly held data source for the picture at each
 * draw instead of keeping one. With no source or no picture it draws nothing, not even the border.
 * Everything is painted in the picture's pixel coordinates under one transform to the control's
 * bounds, the border last so that it lies on top.
 */
#include "ui/controls/GXPosterImageControl.h"

#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/PFColor.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXNormalization.h"
#include "ui/core/theme/GXPath.h"

GXPosterImageControl::GXPosterImageControl(pf::IWeak<GXPosterImageDataSource> dataSource,
                                           double cornerRadius, float borderWidth,
                                           pf::Ref<PFColor> borderColor)
    : _imageDataSource(std::move(dataSource)),
      _cornerRadius(cornerRadius),
      _posterBorderWidth(borderWidth),
      _posterBorderColor(std::move(borderColor)) {}

GXPosterImageControl::~GXPosterImageControl() = default;

void GXPosterImageControl::drawRect(const pf::Rect&, pf::GraphicsContext& context) {
    auto source = _imageDataSource.strongRef();
    pf::Ref<KRXImage> image = source ? source->posterImage() : nullptr;
    if (!image || !image->image()) return;
    double iw = image->image()->width(), ih = image->image()->height();
    pf::AffineTransform toBounds = contentModeTransformForSize({iw, ih});
    context.saveGState();
    context.concat(toBounds);
    context.setInterpolationQuality(pf::InterpolationQuality::High);
    double r = KRXNormToWidth(_cornerRadius);
    pf::Rect pixels{0, 0, iw, ih};
    if (r > 0) {
        context.saveGState();
        context.beginPath();
        GXCreateRoundedRectPath(pixels, r)->addToContext(context);
        context.clipToPath();
        image->drawImageInContextRect(context, pixels);
        // Drops the rounded clip first, since it would otherwise apply to the border stroke as
        // well.
        context.restoreGState();
    } else {
        image->drawImageInContextRect(context, pixels);
    }
    if (_posterBorderWidth > 0) {
        // The stroke is drawn in the picture's pixel space, so the width is carried into it to
        // stay the same number of points on screen.
        pf::AffineTransform inverse = toBounds.invert();
        // For a picture 400 pixels square shown 200 points high without rotation, the inverse has
        // b = 0 and d = 2, so a 3 point border becomes 6 pixels.
        double bw = _posterBorderWidth * (inverse.b + inverse.d);
        // A stroke straddles its path, hence the inset of half the width: 6 gives {3, 3, 394,
        // 394}, which paints just the outer 6 pixels.
        pf::Rect edge{bw / 2, bw / 2, iw - bw, ih - bw};
        context.setLineWidth(bw);
        context.setStrokeColor(_posterBorderColor.get());
        context.beginPath();
        if (r > 0)
            GXCreateRoundedRectPath(edge, r)->addToContext(context);
        else
            context.addRect(edge);
        context.strokePath();
    }
    context.restoreGState();
}
