/*
 * Decodes downloaded bytes into a bitmap and, for sources that need no rotation, keeps the bytes
 * beside it until purgeRawData() drops them.
 */
#include "media/images/GXInitialImage.h"

#include "platform/graphics/Image.h"
#include "platform/graphics/ImageSource.h"

GXInitialImage::GXInitialImage(pf::Ref<pf::Image> image, int orientation, bool hasAlpha,
                               std::string type)
    : KRXImage(std::move(image), orientation, hasAlpha, std::move(type)) {}

GXInitialImage::~GXInitialImage() = default;

pf::Ref<GXInitialImage> GXInitialImage::initialImageWithData(const pf::Bytes& data) {
    if (data.empty()) return nullptr;
    pf::Ref<pf::ImageSource> source = pf::ImageSource::imageSourceWithData(data);
    if (!source) return nullptr;
    pf::Ref<pf::Image> bitmap = decodeSource(*source);
    if (!bitmap) return nullptr;
    auto image = pf::make<GXInitialImage>(std::move(bitmap), source->orientation(),
                                          source->hasAlpha(), source->type());
    // Set without taking _dataLock, because no other thread can hold the new image yet.
    if (!image->sourceRequiresRotation()) image->_data = data;
    return image;
}

std::optional<pf::Bytes> GXInitialImage::rawData() const {
    std::lock_guard lock(_dataLock);
    // The bytes are returned by value, so a later purge does not take them from the caller.
    return _data;
}

void GXInitialImage::purgeRawData() {
    std::lock_guard lock(_dataLock);
    _data.reset();
}
