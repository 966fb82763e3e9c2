#pragma once

class KRXImage;
class PFColor;

namespace pf {
class GraphicsContext;
struct Rect;
}  // namespace pf

// Draws the image multiplied by the colour, limited to the image's own opaque pixels (icons drawn
// in white take the colour of the focus); without a colour the image is drawn as it is.
void drawTintedImageInContextRectTintColor(const KRXImage& image, pf::GraphicsContext& context,
                                           const pf::Rect& rect, const PFColor* tintColor);
