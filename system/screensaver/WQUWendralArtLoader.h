#pragma once

#include "media/images/GXImageLoader.h"
#include "platform/base/Geometry.h"

#include <mutex>

// The image loader of one floating-artwork plane: every decoded picture is brought, on the
// loader's worker, down to the plane's largest size and given a soft drop shadow.
class WQUWendralArtLoader final : public GXImageLoader {
public:
    WQUWendralArtLoader();

    // In pixels.
    pf::Size maxSize() const;
    void setMaxSize(pf::Size size);

    // Runs on the loader's worker: reads nothing but the image and maxSize.
    pf::Ref<KRXImage> finalFormForImage(const pf::Ref<KRXImage>& image) const override;

private:
    ~WQUWendralArtLoader() override;

    mutable std::mutex _maxSizeLock;
    pf::Size _maxSize;
};
