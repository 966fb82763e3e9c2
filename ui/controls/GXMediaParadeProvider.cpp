/*
 * Brings pictures down to the parade's size limit: one method tells whether a picture can be used
 * as it stands, the other cuts the bars and shrinks it, trying the shared image manager first and
 * scaling by itself when that gives nothing.
 */
#include "ui/controls/GXMediaParadeProvider.h"

#include "media/images/GXImageManagerInterface.h"
#include "platform/services/KRXImage.h"
#include "ui/core/theme/GXScaling.h"

GXMediaParadeProvider::~GXMediaParadeProvider() = default;

bool GXMediaParadeProvider::isImageFinalForm(const KRXImage& image) const {
    // With cutting on, no picture counts as final, since its size alone says nothing about bars.
    if (_artworkNeedsDeletterboxing) return false;
    pf::Size pixels = image.pixelBounds().size;
    return pixels.width <= kMaximumSide && pixels.height <= kMaximumSide;
}

pf::Ref<KRXImage> GXMediaParadeProvider::finalFormForImage(const pf::Ref<KRXImage>& image) const {
    pf::Ref<KRXImage> source = _artworkNeedsDeletterboxing ? image->deletterboxedImage() : image;
    if (!source) return image;
    pf::Size limit{kMaximumSide, kMaximumSide};
    if (auto* manager = GXImageManagerInterface::generalPurposeManager())
        if (auto reduced = manager->downSampleImageNameScaledToSizeWriteToDisk(source, std::string(), limit, false))
            return reduced;
    // Without a cache to do it, the picture is reduced here.
    pf::Rect pixels = source->pixelBounds();
    // Both sides must fit: a picture of 1200 x 500 is still reduced for its width.
    if (pixels.size.width <= kMaximumSide && pixels.size.height <= kMaximumSide) return source;
    pf::Rect fitted = GXCenteredRectWithAspectRatio(source->aspectRatio(), kMaximumSide, kMaximumSide);
    auto reduced = source->mapImageWithSourceRectToSize(pixels, fitted.size);
    return reduced ? reduced : source;
}
