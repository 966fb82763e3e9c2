#pragma once

#include "media/images/GXImageProxy.h"
#include "platform/base/Object.h"

class KRXFlickrAsset;

// The images of one photo-sharing photo, loaded on demand through the monitor: an image not
// cached yet is asked for and arrives later through the image manager.
class KRXFlickrImageProxy final : public pf::Object, public GXImageProxy {
public:
    explicit KRXFlickrImageProxy(KRXFlickrAsset* asset);
    static pf::Ref<KRXFlickrImageProxy> imageProxyForAsset(KRXFlickrAsset* asset);

    std::optional<std::string> imageIDForImageSize(GXImageSize size) const override;
    pf::Ref<KRXImage> imageForImageSize(GXImageSize size) const override;
    pf::Ref<KRXImage> defaultImageForImageSize(GXImageSize size) const override;
    bool supportsImageForImageSize(GXImageSize) const override { return true; }
    // Every size's load, whatever sizes are named.
    void cancelImageRequestsForImageSizes(GXImageSize sizes) override;
    pf::Ref<pf::Object> object() const override;

    // The "FlickrLoading" picture of the program's resources.
    static pf::Ref<KRXImage> loadingImage();

private:
    ~KRXFlickrImageProxy() override;
    // The photo owns its proxy.
    pf::Weak<KRXFlickrAsset> _asset;
};
