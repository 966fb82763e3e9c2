/*
 * Draws a translucent dark plate with rounded corners and an outline, taking its inset and corner
 * radius from normalised lengths so that they follow the screen size.
 */
#include "ui/controls/GXBackdropGradientControl.h"

#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/PFColor.h"
#include "platform/services/KRXNormalization.h"

GXBackdropGradientControl::GXBackdropGradientControl() { setContentMode(3); }

pf::Ref<GXBackdropGradientControl> GXBackdropGradientControl::control() {
    return pf::make<GXBackdropGradientControl>();
}

void GXBackdropGradientControl::setInsetSize(pf::Size size) {
    _insetSize = size;
    setNeedsDisplay();
}

void GXBackdropGradientControl::drawRect(const pf::Rect& rect, pf::GraphicsContext& context) {
    pf::Size inset = KRXNormToSize(_insetSize);
    // The inset comes off both sides: a 400 x 300 area with an inset of 10 x 10 points gives a 380
    // x 280 plate at (10, 10).
    pf::Rect plate{rect.origin.x + inset.width, rect.origin.y + inset.height,
                   rect.size.width - 2 * inset.width, rect.size.height - 2 * inset.height};
    // An inset of half the area or more leaves nothing to draw; returning before saveGState keeps
    // save and restore paired.
    if (plate.size.width <= 0 || plate.size.height <= 0) return;
    // 18 is a length at the 1080 reference, turned into a normalised one and then into points.
    double radius = KRXNormToHeight(KRXNormFromHeight(18, kKRXReferenceResolution1080));
    context.saveGState();
    context.beginPath();
    context.addRoundedRect(plate, radius);
    context.clipToPath();
    context.setFillColor(PFColor::colorWithRGBA(0.0941176, 0.0941176, 0.0941176, 0.9).get());
    context.fillRect(plate);
    // Only the inner half of the outline shows inside the clip.
    context.beginPath();
    context.addRoundedRect(plate, radius);
    context.setLineWidth(4);
    context.setStrokeColor(PFColor::colorWithRGBA(0.1529412, 0.1529412, 0.1529412, 0.9).get());
    context.strokePath();
    context.restoreGState();
}
