#include "radio/screens/KRXRadioButtonControl.h"

#include "platform/graphics/PFLayer.h"
#include "ui/controls/GXImageControl.h"
#include "ui/core/theme/GXThemeInfo.h"

#include <cmath>

pf::Ref<KRXImage> KRXRadioButtonControl::_actionButtonBackgroundImage() {
    return GXThemeInfo::sharedTheme()->radioBuyButtonFocusedImage();
}

pf::Ref<KRXImage> KRXRadioButtonControl::_actionButtonSheenImage() {
    return GXThemeInfo::sharedTheme()->radioBuyButtonImage();
}

pf::Ref<GXImageControl> KRXRadioButtonControl::_imageControlWithImage(pf::Ref<KRXImage> image) {
    auto control = GXImageControl::imageControl();
    if (!image) return control;
    // Caps of half the picture each way (floored): only the middle pixel row and column stretch.
    pf::Size pixels = image->pixelBounds().size;
    double capX = std::floor(pixels.width / 2), capY = std::floor(pixels.height / 2);
    if (pixels.width > 0 && pixels.height > 0)
        control->layer()->setContentsCenter({capX / pixels.width, capY / pixels.height,
                                             (pixels.width - 2 * capX) / pixels.width,
                                             (pixels.height - 2 * capY) / pixels.height});
    control->setImageAsContents(std::move(image));
    return control;
}
