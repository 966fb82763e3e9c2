#pragma once

#include "media/images/GXImageProxy.h"

class GXXMLMediaAsset;

// The artwork of a dictionary-backed asset: its cover art at every size but the thumbnail, which
// has its own address.
class GXXMLImageProxy final : public pf::Object, public GXImageProxy {
public:
    static pf::Ref<GXXMLImageProxy> imageProxyForAsset(pf::Ref<GXXMLMediaAsset> asset);
    explicit GXXMLImageProxy(pf::Ref<GXXMLMediaAsset> asset);

    std::optional<std::string> imageIDForImageSize(GXImageSize size) const override;
    pf::Ref<KRXImage> imageForImageSize(GXImageSize size) const override;
    pf::Ref<KRXImage> defaultImageForImageSize(GXImageSize size) const override;
    bool supportsImageForImageSize(GXImageSize size) const override;
    void cancelImageRequestsForImageSizes(GXImageSize) override {}
    pf::Ref<pf::Object> object() const override;

private:
    ~GXXMLImageProxy() override;

    const pf::Ref<GXXMLMediaAsset> _asset;
};
