#include "platform/services/KRXImage.h"

#include "platform/base/Format.h"
#include "platform/foundation/URL.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageSource.h"

#include <vector>

KRXImage::KRXImage(pf::Ref<pf::Image> image, int orientation, bool hasAlpha,
                   std::optional<std::string> imageType)
    : _image(std::move(image)),
      _orientation(orientation),
      _hasAlpha(hasAlpha),
      _imageType(std::move(imageType)) {}

KRXImage::~KRXImage() = default;

pf::Ref<pf::Image> KRXImage::decodeSource(const pf::ImageSource& source) {
    pf::Ref<pf::Image> image = source.createImage();
    if (!image || image->width() != source.width() || image->height() != source.height())
        return nullptr;
    return image;
}

pf::Ref<KRXImage> KRXImage::initWithData(const pf::Bytes& data) {
    pf::Ref<pf::ImageSource> source = pf::ImageSource::imageSourceWithData(data);
    if (!source) return nullptr;
    pf::Ref<pf::Image> image = decodeSource(*source);
    if (!image) return nullptr;
    return pf::make<KRXImage>(std::move(image), source->orientation(), source->hasAlpha(),
                              source->type());
}

pf::Ref<KRXImage> KRXImage::imageWithPath(const std::string& path) {
    if (path.empty()) return nullptr;
    pf::Ref<pf::ImageSource> source = pf::ImageSource::imageSourceWithContentsOfFile(path);
    if (!source) return nullptr;
    pf::Ref<pf::Image> image = decodeSource(*source);
    if (!image) return nullptr;
    return pf::make<KRXImage>(std::move(image), source->orientation(), source->hasAlpha(),
                              source->type());
}

pf::Ref<KRXImage> KRXImage::imageWithURL(const pf::URL& url) {
    if (!url || !url.isFileURL()) return nullptr;
    return imageWithPath(url.path());
}

pf::Ref<KRXImage> KRXImage::imageWithCGImageRefPreserveAlpha(const pf::Ref<pf::Image>& image,
                                                             bool preserveAlpha) {
    if (!image) return nullptr;
    if (preserveAlpha) return pf::make<KRXImage>(image, 1, true, std::nullopt);

    // Premultiplied colour with the alpha forced to full is exactly the picture over black.
    const int width = image->width();
    const int height = image->height();
    std::vector<uint32_t> pixels(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) pixels[size_t(y) * width + x] = image->pixelAt(x, y) | 0xFF000000u;
    pf::Ref<pf::Image> opaque = pf::Image::imageWithPixels(width, height, pixels.data());
    if (!opaque) return nullptr;
    return pf::make<KRXImage>(std::move(opaque), 1, false, std::nullopt);
}

pf::Rect KRXImage::pixelBounds() const { return _image->pixelBounds(); }

double KRXImage::aspectRatio() const { return _image->aspectRatio(); }

std::string KRXImage::accessibilityLabel() const {
    std::lock_guard<std::mutex> lock(_labelLock);
    return _accessibilityLabel;
}

void KRXImage::setAccessibilityLabel(const std::string& label) {
    std::lock_guard<std::mutex> lock(_labelLock);
    _accessibilityLabel = label;
}

bool KRXImage::isAccessibilityElement() const { return !accessibilityLabel().empty(); }

pf::EdgeInsets KRXImage::alignmentRectInsets() const {
    std::lock_guard<std::mutex> lock(_labelLock);
    return _alignmentRectInsets;
}

void KRXImage::setAlignmentRectInsets(const pf::EdgeInsets& insets) {
    std::lock_guard<std::mutex> lock(_labelLock);
    _alignmentRectInsets = insets;
}

void KRXImage::drawImageInContextRect(pf::GraphicsContext& context, const pf::Rect& rect) const {
    context.drawImage(*_image, rect);
}

pf::Ref<KRXImage> KRXImage::mapImageWithSourceRectToSize(const pf::Rect& sourceRect,
                                                         const pf::Size& size) const {
    int width = int(size.width), height = int(size.height);
    if (width <= 0 || height <= 0) return nullptr;
    pf::Ref<pf::Image> cut = _image->croppedToRect(sourceRect);
    if (!cut) return nullptr;
    if (cut->width() != width || cut->height() != height) cut = cut->scaledToSize(width, height);
    if (!cut) return nullptr;
    return pf::make<KRXImage>(std::move(cut), 1, _hasAlpha, std::nullopt);
}

pf::Ref<KRXImage> KRXImage::imageWithAlignmentRectInsets(const pf::EdgeInsets& insets) const {
    auto image = pf::make<KRXImage>(_image, _orientation, _hasAlpha, _imageType);
    image->setAlignmentRectInsets(insets);
    return image;
}

std::string KRXImage::description() const {
    return pf::format("<KRXImage %d x %d>", _image->width(), _image->height());
}
