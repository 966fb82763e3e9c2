#include "radio/screens/KRXRadioBadgeBackgroundImageControl.h"

#include "platform/services/KRXImage.h"

KRXRadioBadgeBackgroundImageControl::KRXRadioBadgeBackgroundImageControl(pf::Ref<KRXImage> image)
    : _image(std::move(image)) {}

KRXRadioBadgeBackgroundImageControl::~KRXRadioBadgeBackgroundImageControl() = default;

void KRXRadioBadgeBackgroundImageControl::drawRect(const pf::Rect& rect, pf::GraphicsContext& context) {
    if (_image) _image->drawImageInContextRect(context, rect);
}
