#pragma once

#include "media/model/GXPhotoMediaAsset.h"
#include "platform/base/Value.h"

#include <optional>
#include <string>

// One photo of the photo-sharing service, made from its photo-info dictionary: its three image
// URLs (none when the info lacks a part of their form), title and date taken.
class KRXFlickrAsset : public GXPhotoMediaAsset {
public:
    explicit KRXFlickrAsset(pf::Value assetInfo);
    static pf::Ref<KRXFlickrAsset> assetWithAssetInfo(pf::Value assetInfo);

    const pf::Value& assetInfo() const { return _assetInfo; }
    // The service's photo id.
    std::optional<std::string> flickrIdentifier() const;
    bool isLocal() const override { return false; }
    pf::Ref<GXMediaType> mediaType() const override;
    pf::IRef<GXImageProxy> imageProxy() const override;

protected:
    ~KRXFlickrAsset() override;

private:
    const pf::Value _assetInfo;
    pf::Ref<pf::Object> _imageProxy;
};
