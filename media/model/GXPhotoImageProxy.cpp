/*
 * Gives views the artwork of one photo, which may itself stand for a collection. A size code is
 * mapped to one of three images, and the photo supplies that image's URL and cache id. An image
 * that is local or already cached is returned at once; for a missing remote one a load is handed
 * to the shared image manager, and the caller gets null until a later call finds it. Cancelling
 * rebuilds the same URL and id pair to name the request.
 */
#include "media/model/GXPhotoImageProxy.h"

#include "media/images/GXImageManager.h"
#include "media/model/GXMediaAsset.h"
#include "media/model/GXMediaType.h"
#include "media/model/GXPhotoMediaAsset.h"
#include "media/model/GXPhotoMediaCollection.h"
#include "platform/foundation/URL.h"
#include "platform/services/KRXImage.h"

namespace {

// The three images of a photo, by size code: the cover-art one stands for the default, small and
// medium codes.
enum class PhotoArt { none, thumbnail, coverArt, fullSize };

// Matches one exact code; other values give none, which callers turn into a null answer.
PhotoArt artForSize(GXImageSize size) {
    switch (size) {
    case GXImageSizeDefault:
    case GXImageSizeSmall:
    case GXImageSizeMedium: return PhotoArt::coverArt;
    case GXImageSizeThumbnail: return PhotoArt::thumbnail;
    case GXImageSizeLarge: return PhotoArt::fullSize;
    default: return PhotoArt::none;
    }
}

struct ArtSource {
    std::optional<std::string> url;
    std::string imageID;
};

// The id comes from the same asset methods that the art getters use for their cache lookup, so an
// image loaded under it can be found by a later call.
ArtSource sourceOf(const GXPhotoMediaAsset& asset, PhotoArt art) {
    switch (art) {
    case PhotoArt::thumbnail: return {asset.thumbURL(), asset.thumbnailArtID()};
    case PhotoArt::coverArt: return {asset.coverArtURL(), asset.coverArtID()};
    case PhotoArt::fullSize: return {asset.fullURL(), asset.fullSizeArtID()};
    case PhotoArt::none: break;
    }
    return {};
}

}  // namespace

GXPhotoImageProxy::GXPhotoImageProxy(pf::Ref<GXPhotoMediaAsset> asset, pf::Ref<GXPhotoMediaCollection> collection)
    : _asset(std::move(asset)), _collection(std::move(collection)) {}

GXPhotoImageProxy::~GXPhotoImageProxy() = default;

pf::Ref<GXPhotoImageProxy> GXPhotoImageProxy::imageProxyWithAsset(pf::Ref<GXPhotoMediaAsset> asset) {
    return pf::make<GXPhotoImageProxy>(std::move(asset), nullptr);
}

pf::Ref<GXPhotoImageProxy> GXPhotoImageProxy::imageProxyWithCollection(pf::Ref<GXPhotoMediaCollection> collection) {
    if (!collection) return nullptr;
    pf::IRef<GXMediaAsset> key = collection->keyAsset();
    if (!key) {
        // Without a key asset the first asset is taken, whatever its kind. If it is not a photo
        // the cast below gives null, and the proxy offers just the default image. The choice is
        // made once, so later changes to the collection do not reach this proxy.
        std::vector<pf::IRef<GXMediaAsset>> assets = collection->mediaAssets();
        if (!assets.empty()) key = assets.front();
    }
    auto photo = pf::dynamicCast<GXPhotoMediaAsset>(key.object());
    return pf::make<GXPhotoImageProxy>(std::move(photo), std::move(collection));
}

pf::Ref<pf::Object> GXPhotoImageProxy::object() const {
    // A collection proxy may hold a photo too, so the collection is checked first.
    if (_collection) return _collection;
    return _asset;
}

std::optional<std::string> GXPhotoImageProxy::imageIDForImageSize(GXImageSize size) const {
    if (!_asset) return std::nullopt;
    PhotoArt art = artForSize(size);
    if (art == PhotoArt::none) return std::nullopt;
    return sourceOf(*_asset, art).imageID;
}

pf::Ref<KRXImage> GXPhotoImageProxy::imageForImageSize(GXImageSize size) const {
    if (!_asset) return nullptr;
    PhotoArt art = artForSize(size);
    if (art == PhotoArt::none) return nullptr;
    pf::Ref<KRXImage> image = art == PhotoArt::thumbnail ? _asset->thumbnailArt()
                              : art == PhotoArt::coverArt ? _asset->coverArt()
                                                          : _asset->fullSizeArt();
    // A local photo whose file gave no image ends here with null, as there is nothing to download.
    if (image || _asset->isLocal()) return image;
    ArtSource source = sourceOf(*_asset, art);
    if (source.url && !source.url->empty() && !source.imageID.empty()) {
        // The image manager announces the image when it arrives.
        (void)GXImageManager::generalPurposeManager()->loadImageFromURLImageIDHeaderFieldsWriteToCache(
            pf::URL::URLWithString(*source.url), source.imageID, {}, true);
    }
    return nullptr;
}

pf::Ref<KRXImage> GXPhotoImageProxy::defaultImageForImageSize(GXImageSize size) const {
    pf::Ref<GXMediaType> type = _asset ? _asset->mediaType() : GXMediaType::photo();
    return GXMediaType::defaultImageForMediaTypeForImageSize(type.get(), size);
}

void GXPhotoImageProxy::cancelImageRequestsForImageSizes(GXImageSize sizes) {
    if (!_asset || _asset->isLocal()) return;
    auto cancel = [&](PhotoArt art) {
        ArtSource source = sourceOf(*_asset, art);
        if (!source.url || source.url->empty() || source.imageID.empty()) return;
        GXImageManager::generalPurposeManager()->cancelWriteForImageWithURLImageID(pf::URL::URLWithString(*source.url),
                                                                                  source.imageID);
    };
    if (sizes & GXImageSizeThumbnail) cancel(PhotoArt::thumbnail);
    // Small and medium share the cover-art image, so naming both cancels it once, and cancelling
    // one also drops the load the other waits for.
    if (sizes & (GXImageSizeSmall | GXImageSizeMedium)) cancel(PhotoArt::coverArt);
    if (sizes & GXImageSizeLarge) cancel(PhotoArt::fullSize);
}
