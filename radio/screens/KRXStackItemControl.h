#pragma once

#include "ui/core/controls/GXControl.h"

class KRXImage;

// One picture of a station tile's stack: the picture as the layer's contents.
class KRXStackItemControl final : public GXControl {
public:
    KRXStackItemControl() = default;

    KRXImage* image() const { return _image.get(); }
    void setImage(pf::Ref<KRXImage> image);
    bool imageEdgeAntialiasingEnabled() const { return _imageEdgeAntialiasingEnabled; }
    // Smooths the top and bottom edges only, which lean on a shelf.
    void setImageEdgeAntialiasingEnabled(bool enabled);

private:
    ~KRXStackItemControl() override = default;

    pf::Ref<KRXImage> _image;
    bool _imageEdgeAntialiasingEnabled = false;
};
