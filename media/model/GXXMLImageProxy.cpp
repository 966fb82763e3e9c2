/*
 * Answers artwork questions for one asset by mapping each size to its cover art or its thumbnail.
 * The id, image and support queries branch alike, so they agree on which artwork a size means; a
 * size in neither group gets no id, no image and false. The proxy holds a strong reference to the
 * asset and caches nothing itself.
 */
#include "media/model/GXXMLImageProxy.h"

#include "media/model/GXMediaType.h"
#include "media/model/GXXMLMediaAsset.h"
#include "platform/services/KRXImage.h"

namespace {

bool isCoverArtSize(GXImageSize size) {
    return size == GXImageSizeDefault || size == GXImageSizeSmall || size == GXImageSizeMedium ||
           size == GXImageSizeLarge;
}

}  // namespace

pf::Ref<GXXMLImageProxy> GXXMLImageProxy::imageProxyForAsset(pf::Ref<GXXMLMediaAsset> asset) {
    return pf::make<GXXMLImageProxy>(std::move(asset));
}

GXXMLImageProxy::GXXMLImageProxy(pf::Ref<GXXMLMediaAsset> asset) : _asset(std::move(asset)) {}

GXXMLImageProxy::~GXXMLImageProxy() = default;

std::optional<std::string> GXXMLImageProxy::imageIDForImageSize(GXImageSize size) const {
    if (isCoverArtSize(size)) return _asset->coverArtID();
    if (size == GXImageSizeThumbnail) return _asset->thumbnailArtID();
    return std::nullopt;
}

pf::Ref<KRXImage> GXXMLImageProxy::imageForImageSize(GXImageSize size) const {
    if (isCoverArtSize(size)) return _asset->coverArt();
    // Null here can mean that the asset has only just started the fetch, not that there is no
    // thumbnail.
    if (size == GXImageSizeThumbnail) return _asset->thumbnailArt();
    return nullptr;
}

pf::Ref<KRXImage> GXXMLImageProxy::defaultImageForImageSize(GXImageSize size) const {
    return GXMediaType::defaultImageForMediaTypeForImageSize(_asset->mediaType().get(), size);
}

bool GXXMLImageProxy::supportsImageForImageSize(GXImageSize size) const {
    if (isCoverArtSize(size)) return _asset->hasCoverArt();
    if (size == GXImageSizeThumbnail) {
        // Only the address is checked, so asking starts no fetch.
        std::optional<std::string> url = _asset->thumbnailURL();
        return url && !url->empty();
    }
    return false;
}

pf::Ref<pf::Object> GXXMLImageProxy::object() const { return _asset; }
