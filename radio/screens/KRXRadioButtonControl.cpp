/*
 * Supplies the theme's two buy-button pictures and wraps each in an image control whose cap insets
 * are derived from the picture's own pixel size.
 */
#include "radio/screens/KRXRadioButtonControl.h"

#include "ui/controls/GXImageControl.h"
#include "ui/core/theme/GXThemeInfo.h"

#include <cmath>

pf::Ref<KRXImage> KRXRadioButtonControl::_actionButtonBackgroundImage() {
    return GXThemeInfo::sharedTheme()->radioBuyButtonFocusedImage();
}

pf::Ref<KRXImage> KRXRadioButtonControl::_actionButtonSheenImage() {
    return GXThemeInfo::sharedTheme()->radioBuyButtonImage();
}

pf::Ref<GXControl> KRXRadioButtonControl::_imageControlWithImage(pf::Ref<KRXImage> image) {
    auto control = pf::make<KRXImageControl>();
    if (image) {
        // Caps of half the picture each way (floored): only the middle pixel row and column stretch.
        pf::Size pixels = image->pixelBounds().size;
        // A picture of 41 by 21 pixels gets caps of 20 and 10, which leaves one column and one row
        // to stretch.
        float capX = float(std::floor(pixels.width / 2)), capY = float(std::floor(pixels.height / 2));
        control->setCapInsets({capY, capX, capY, capX});
    }
    // The picture is moved away here, so its size has to be read before. A null picture gives a
    // control without insets.
    control->setImage(std::move(image));
    return pf::Ref<GXControl>(std::move(control));
}
