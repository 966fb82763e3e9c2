#include "media/model/GXPixelSizeForImageSize.h"

#include "platform/services/KRXDevice.h"
#include "ui/core/theme/GXScaling.h"

pf::Size GXPixelSizeForImageSize(GXImageSize size) {
    pf::Size base;
    switch (size) {
    case GXImageSizeDefault: base = {600, 600}; break;
    case GXImageSizeThumbnail: base = {59, 59}; break;
    case GXImageSizeSmall: base = {300, 300}; break;
    case GXImageSizeMedium: base = {600, 600}; break;
    case GXImageSizeLarge: base = {1408, 792}; break;
    default: return {};
    }
    const double factor = KRXDevice::supports1080pOutput() ? 1.5 : 1.0;
    return GXSizeScaledRounded(factor, base.width, base.height);
}
