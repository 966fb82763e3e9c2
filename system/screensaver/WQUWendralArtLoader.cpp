#include "system/screensaver/WQUWendralArtLoader.h"

#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/PFColor.h"
#include "platform/services/KRXBitmapContext.h"
#include "platform/services/KRXImage.h"
#include "ui/core/theme/GXScaling.h"

#include <cmath>

WQUWendralArtLoader::WQUWendralArtLoader() = default;

WQUWendralArtLoader::~WQUWendralArtLoader() = default;

pf::Size WQUWendralArtLoader::maxSize() const {
    std::lock_guard guard(_maxSizeLock);
    return _maxSize;
}

void WQUWendralArtLoader::setMaxSize(pf::Size size) {
    std::lock_guard guard(_maxSizeLock);
    _maxSize = size;
}

pf::Ref<KRXImage> WQUWendralArtLoader::finalFormForImage(const pf::Ref<KRXImage>& image) const {
    if (!image || !image->image()) return nullptr;
    const pf::Size limit = maxSize();
    double w = image->pixelBounds().size.width;
    double h = image->pixelBounds().size.height;
    if (w <= 0 || h <= 0) return nullptr;
    if (w > limit.width || h > limit.height) {
        pf::Rect fitted = GXCenteredRectWithAspectRatio(w / h, limit.width, limit.height);
        w = std::ceil(fitted.size.width);
        h = std::ceil(fitted.size.height);
    }
    if (w < 1 || h < 1) return nullptr;
    auto context = KRXCreateBitmapContextWithAlpha(int(w), int(h));
    if (!context) return nullptr;
    // The picture is drawn inset by the blur and nudged towards the lower right, so that its
    // shadow falls inside the bitmap below and to the right of it.
    const double blur = std::ceil(w / 40);
    const double offset = std::ceil(blur * 0.25);
    auto shadow = PFColor::colorWithRGBA(0, 0, 0, 0.9);
    context->setShadow({offset, -offset}, blur, shadow.get());
    context->drawImage(*image->image(), pf::Rect(blur + offset, blur - offset, w - blur, h - blur));
    pf::Ref<pf::Image> drawn = context->makeImage();
    return drawn ? KRXImage::imageWithCGImageRefPreserveAlpha(drawn, true) : nullptr;
}
