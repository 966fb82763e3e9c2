/*
 * Makes, reshapes and describes immutable pictures. The factories that read encoded bytes go
 * through decodeSource, while crops and drawn bitmaps are wrapped directly with orientation 1 and
 * no type. Reshaping methods never touch their own bitmap: they return a new KRXImage, or in
 * deletterboxedImage sometimes the same one. The label and the insets are what can change under
 * _labelLock, so the bitmap can be read without locking.
 */
#include "platform/services/KRXImage.h"

#include "platform/base/Format.h"
#include "platform/foundation/URL.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageSource.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

// The image must not be null: the other methods dereference _image without a check, so each
// factory rejects a null bitmap before it gets here.
KRXImage::KRXImage(pf::Ref<pf::Image> image, int orientation, bool hasAlpha,
                   std::optional<std::string> imageType)
    : _image(std::move(image)),
      _orientation(orientation),
      _hasAlpha(hasAlpha),
      _imageType(std::move(imageType)) {}

KRXImage::~KRXImage() = default;

// Compares the decoded bitmap with the size the source announces. A source announcing 640 x 480
// that yields 640 x 200 gives null rather than a partial picture.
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
    // The tag, alpha and type are read from the source, not the bitmap, so the source has to stay
    // alive until this call.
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
    // The scheme is tested before path() is used, so a web address is never mistaken for a local
    // path.
    if (!url || !url.isFileURL()) return nullptr;
    return imageWithPath(url.path());
}

pf::Ref<KRXImage> KRXImage::imageWithCGImageRefPreserveAlpha(const pf::Ref<pf::Image>& image,
                                                             bool preserveAlpha) {
    if (!image) return nullptr;
    // The bitmap is shared, not redrawn, and is reported as having alpha without looking at its
    // pixels.
    if (preserveAlpha) return pf::make<KRXImage>(image, 1, true, std::nullopt);

    // Premultiplied colour with the alpha forced to full is exactly the picture over black.
    const int width = image->width();
    const int height = image->height();
    // Both sides are widened before multiplying: 50000 x 50000 is 2,500,000,000, which would
    // overflow a 32-bit int.
    std::vector<uint32_t> pixels(size_t(width) * size_t(height));
    // Half-transparent white, 0x80808080 when premultiplied, becomes 0xFF808080, the mid grey that
    // white at half strength gives over black.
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

// Reads through accessibilityLabel(), which takes _labelLock itself. Taking the lock here as well
// would deadlock, since std::mutex is not recursive.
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
    // Fractions are cut off, not rounded: 10.9 becomes 10, and 0.5 becomes 0 and so gives null.
    // Callers wanting rounding do it first, as croppedImageForSize does.
    int width = int(size.width), height = int(size.height);
    if (width <= 0 || height <= 0) return nullptr;
    // Cropping comes before scaling, so only the pixels that are kept get resampled, and a cut
    // already of the right size is not resampled at all.
    pf::Ref<pf::Image> cut = _image->croppedToRect(sourceRect);
    if (!cut) return nullptr;
    if (cut->width() != width || cut->height() != height) cut = cut->scaledToSize(width, height);
    if (!cut) return nullptr;
    return pf::make<KRXImage>(std::move(cut), 1, _hasAlpha, std::nullopt);
}

// A 1000 x 500 picture cut for 100 x 100 gets scale max(0.1, 0.2) = 0.2. The source rectangle is
// then 500 x 500 at (250, 0), which is scaled down to 100 x 100.
pf::Ref<KRXImage> KRXImage::croppedImageForSize(const pf::Size& size) const {
    int width = int(std::round(size.width)), height = int(std::round(size.height));
    int pw = _image->width(), ph = _image->height();
    if (width <= 0 || height <= 0 || pw <= 0 || ph <= 0) return nullptr;
    // The largest source rectangle of the target's shape, centred.
    double scale = std::max(double(width) / pw, double(height) / ph);
    // On the side that decides the scale the division should give back the full picture side; min
    // keeps a floating-point error from pushing it past the edge.
    double sw = std::min(double(pw), width / scale), sh = std::min(double(ph), height / scale);
    pf::Rect source{std::floor((pw - sw) / 2), std::floor((ph - sh) / 2), std::round(sw), std::round(sh)};
    return mapImageWithSourceRectToSize(source, {double(width), double(height)});
}

namespace {

// Channels within this distance of the reference pixel count as the same colour (JPEG noise).
constexpr int kLetterboxTolerance = 16;

// Compares all four bytes, alpha included. Against 0xFF101010, 0xFF202020 is similar (each
// difference is 16), but 0xFF212121 is not (17).
bool similarPixels(uint32_t a, uint32_t b) {
    for (int shift = 0; shift < 32; shift += 8) {
        int ca = int((a >> shift) & 0xff), cb = int((b >> shift) & 0xff);
        if (std::abs(ca - cb) > kLetterboxTolerance) return false;
    }
    return true;
}

}  // namespace

// Trims rows first, then columns within the rows that remain. A 100 x 100 picture with 10-pixel
// bars above and below ends with top 10, bottom 90, left 0 and right 100, giving a 100 x 80 cut.
pf::Ref<KRXImage> KRXImage::deletterboxedImage() const {
    const pf::Image& image = *_image;
    const int w = image.width(), h = image.height();
    if (w <= 0 || h <= 0) return pf::Ref<KRXImage>(const_cast<KRXImage*>(this));
    // Every pixel is compared with this one corner, not with its neighbour, so a slow gradient
    // cannot be eaten step by step. Bars of a colour unlike the corner's stay.
    const uint32_t reference = image.pixelAt(0, 0);
    auto rowUniform = [&](int y) {
        for (int x = 0; x < w; ++x)
            if (!similarPixels(image.pixelAt(x, y), reference)) return false;
        return true;
    };
    int top = 0;
    while (top < h && rowUniform(top)) ++top;
    if (top == h) return pf::Ref<KRXImage>(const_cast<KRXImage*>(this));
    // bottom is exclusive. Row top is known not to be uniform, so this loop stops with at least
    // one row left.
    int bottom = h;
    while (bottom > top && rowUniform(bottom - 1)) --bottom;
    // Looks only at the rows kept, so the bars above and below play no part. One of those rows
    // holds a differing pixel, so some column always stops both scans and the cut is never empty.
    auto columnUniform = [&](int x) {
        for (int y = top; y < bottom; ++y)
            if (!similarPixels(image.pixelAt(x, y), reference)) return false;
        return true;
    };
    int left = 0;
    while (left < w && columnUniform(left)) ++left;
    int right = w;
    while (right > left && columnUniform(right - 1)) --right;
    if (top == 0 && left == 0 && bottom == h && right == w)
        return pf::Ref<KRXImage>(const_cast<KRXImage*>(this));
    pf::Ref<pf::Image> cut = image.croppedToRect({double(left), double(top), double(right - left),
                                                  double(bottom - top)});
    if (!cut) return pf::Ref<KRXImage>(const_cast<KRXImage*>(this));
    return pf::make<KRXImage>(std::move(cut), 1, _hasAlpha, std::nullopt);
}

// Builds a second object because this one may be shown elsewhere. The bitmap is shared, but the
// label and the cache flag are not carried over and start at their defaults.
pf::Ref<KRXImage> KRXImage::imageWithAlignmentRectInsets(const pf::EdgeInsets& insets) const {
    auto image = pf::make<KRXImage>(_image, _orientation, _hasAlpha, _imageType);
    image->setAlignmentRectInsets(insets);
    return image;
}

std::string KRXImage::description() const {
    return pf::format("<KRXImage %d x %d>", _image->width(), _image->height());
}
