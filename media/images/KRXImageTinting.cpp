#include "media/images/KRXImageTinting.h"

#include "platform/base/Geometry.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/PFColor.h"
#include "platform/services/KRXImage.h"

void drawTintedImageInContextRectTintColor(const KRXImage& image, pf::GraphicsContext& context,
                                           const pf::Rect& rect, const PFColor* tintColor) {
    if (!tintColor) {
        image.drawImageInContextRect(context, rect);
        return;
    }
    context.saveGState();
    image.drawImageInContextRect(context, rect);
    context.setCompositeOperation(pf::CompositeOperation::Multiply);
    context.setFillColor(tintColor);
    context.fillRect(rect);
    // The fill covered the transparent pixels too; the image's own alpha cuts it back.
    context.setCompositeOperation(pf::CompositeOperation::DestinationIn);
    image.drawImageInContextRect(context, rect);
    context.restoreGState();
}
