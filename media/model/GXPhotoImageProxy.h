#pragma once

#include "media/images/GXImageProxy.h"
#include "platform/base/Object.h"

class GXPhotoMediaAsset;
class GXPhotoMediaCollection;

// The artwork of a photo asset, or of a collection through its key photo, loaded through the
// general image cache. Main thread.
class GXPhotoImageProxy : public pf::Object, public GXImageProxy {
public:
    GXPhotoImageProxy(pf::Ref<GXPhotoMediaAsset> asset, pf::Ref<GXPhotoMediaCollection> collection);
    static pf::Ref<GXPhotoImageProxy> imageProxyWithAsset(pf::Ref<GXPhotoMediaAsset> asset);
    // The collection's key asset stands for it, else its first photo.
    static pf::Ref<GXPhotoImageProxy> imageProxyWithCollection(pf::Ref<GXPhotoMediaCollection> collection);

    const pf::Ref<GXPhotoMediaAsset>& asset() const { return _asset; }
    std::optional<std::string> imageIDForImageSize(GXImageSize size) const override;
    pf::Ref<KRXImage> imageForImageSize(GXImageSize size) const override;
    pf::Ref<KRXImage> defaultImageForImageSize(GXImageSize size) const override;
    bool supportsImageForImageSize(GXImageSize) const override { return true; }
    void cancelImageRequestsForImageSizes(GXImageSize sizes) override;
    pf::Ref<pf::Object> object() const override;

protected:
    ~GXPhotoImageProxy() override;

private:
    const pf::Ref<GXPhotoMediaAsset> _asset;
    const pf::Ref<GXPhotoMediaCollection> _collection;
};
