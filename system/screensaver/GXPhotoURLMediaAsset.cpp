/*
 * Presents a URL as a photo asset. Construction builds one proxy just to read the default-size
 * image id, which stays empty without a proxy; later requests build their own.
 */
#include "system/screensaver/GXPhotoURLMediaAsset.h"

#include "media/images/GXURLImageProxy.h"
#include "media/model/GXMediaType.h"

GXPhotoURLMediaAsset::GXPhotoURLMediaAsset(pf::URL url) : GXPhotoMediaAsset(nullptr), _url(std::move(url)) {
    if (auto proxy = imageProxy()) _artID = proxy->imageIDForImageSize(GXImageSizeDefault);
}

GXPhotoURLMediaAsset::~GXPhotoURLMediaAsset() = default;

pf::IRef<GXImageProxy> GXPhotoURLMediaAsset::imageProxy() const {
    return pf::IRef<GXImageProxy>(GXURLImageProxy::proxyWithURL(_url));
}

pf::Ref<GXMediaType> GXPhotoURLMediaAsset::mediaType() const { return GXMediaType::photo(); }
