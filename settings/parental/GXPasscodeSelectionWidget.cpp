/*
 * Loads the left, center and right highlight pictures as PNG resources and hands them to the
 * segmented base class, which holds all further behavior.
 */
#include "settings/parental/GXPasscodeSelectionWidget.h"

#include "platform/services/KRXImage.h"
#include "ui/widgets/KRXResourceImageProxy.h"

GXPasscodeSelectionWidget::GXPasscodeSelectionWidget() {
    auto image = [](const char* name) {
        return KRXResourceImageProxy::imageProxyWithImageNameImageType(name, "png")->imageForImageSize(0);
    };
    setLeftImageCenterImageRightImage(image("PasscodeHighlight_Left"), image("PasscodeHighlight_Center"),
                                      image("PasscodeHighlight_Right"));
}
