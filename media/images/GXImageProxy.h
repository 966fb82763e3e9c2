#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <cstdint>
#include <optional>
#include <string>

class KRXImage;

// Image-size codes: one code per request, and masks of them for cancelling.
using GXImageSize = uint32_t;
inline constexpr GXImageSize GXImageSizeDefault = 0;
inline constexpr GXImageSize GXImageSizeThumbnail = 1;
inline constexpr GXImageSize GXImageSizeSmall = 2;
inline constexpr GXImageSize GXImageSizeMedium = 4;
inline constexpr GXImageSize GXImageSizeLarge = 8;

// Lazy artwork of one object, by size code: views ask for the image id, then the image, and
// watch for its arrival under that id.
class GXImageProxy {
public:
    virtual std::optional<std::string> imageIDForImageSize(GXImageSize size) const = 0;
    virtual pf::Ref<KRXImage> imageForImageSize(GXImageSize size) const = 0;
    virtual pf::Ref<KRXImage> defaultImageForImageSize(GXImageSize size) const = 0;
    virtual bool supportsImageForImageSize(GXImageSize size) const = 0;
    virtual void cancelImageRequestsForImageSizes(GXImageSize sizes) = 0;
    // The object the artwork belongs to.
    virtual pf::Ref<pf::Object> object() const = 0;
    // Whether the image can be had without a fetch; none from proxies that cannot tell.
    virtual std::optional<bool> imageForImageSizeIsAvailable(GXImageSize) const { return std::nullopt; }
    // Look in the screen-saver cache instead of the general one; ignored by proxies without one.
    virtual void setUsesScreenSaverImageManager(bool) {}

protected:
    ~GXImageProxy() = default;
};
