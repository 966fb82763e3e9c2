/*
 * Moves one thumb image along the bar: the setter stores the position and asks for a layout, and
 * layoutSubcontrols turns it into a frame.
 */
#include "ui/controls/GXVerticalScrollBarControl.h"

#include "platform/services/KRXImage.h"
#include "ui/controls/GXImageControl.h"

#include <algorithm>

GXVerticalScrollBarControl::GXVerticalScrollBarControl() {
    _image = GXImageControl::imageControl();
    addSubview(_image);
}

GXVerticalScrollBarControl::~GXVerticalScrollBarControl() = default;

void GXVerticalScrollBarControl::setScrollPosition(float position) {
    _position = position;
    setNeedsLayout();
}

void GXVerticalScrollBarControl::setImage(pf::Ref<KRXImage> image) { _image->setImage(std::move(image)); }

KRXImage* GXVerticalScrollBarControl::image() const { return _image->image(); }

void GXVerticalScrollBarControl::layoutSubcontrols() {
    KRXImage* thumb = _image->image();
    pf::Size size = thumb ? thumb->pixelBounds().size : pf::Size();
    const double H = bounds().size.height;
    // A 20 high thumb in a 100 high bar at position 0.25 gets y = 20. The inner max keeps the
    // clamp's upper bound at zero or more when the thumb is taller than the bar.
    double y = std::clamp((H - size.height) * _position, 0.0, std::max(0.0, H - size.height));
    _image->setFrame({0, y, size.width, size.height});
}
