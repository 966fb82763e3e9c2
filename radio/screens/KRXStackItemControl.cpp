/*
 * Hands a station picture to the control's own layer, without a child control to draw it.
 */
#include "radio/screens/KRXStackItemControl.h"

#include "platform/graphics/Image.h"
#include "platform/graphics/PFLayer.h"
#include "platform/services/KRXImage.h"

void KRXStackItemControl::setImage(pf::Ref<KRXImage> image) {
    _image = std::move(image);
    // A null picture empties the layer, so no earlier picture stays behind.
    layer()->setContents(_image ? _image->image() : nullptr);
}

void KRXStackItemControl::setImageEdgeAntialiasingEnabled(bool enabled) {
    _imageEdgeAntialiasingEnabled = enabled;
    layer()->setEdgeAntialiasingMask(enabled ? 12 : 0);
}
