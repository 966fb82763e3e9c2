/*
 * Serves one photo's pictures by size from what the photo already holds, and on a miss asks the
 * shared monitor to load the picture. The call that misses returns null, and loadingImage supplies
 * a picture for the meantime. The photo is referenced weakly: once it is gone, lookups give null
 * or no ID and a cancel does nothing.
 */
#include "photos/KRXFlickrImageProxy.h"

#include "photos/KRXFlickrAsset.h"
#include "photos/KRXFlickrMonitor.h"
#include "platform/foundation/Bundle.h"
#include "platform/services/KRXImage.h"

KRXFlickrImageProxy::KRXFlickrImageProxy(KRXFlickrAsset* asset) : _asset(asset) {}
KRXFlickrImageProxy::~KRXFlickrImageProxy() = default;

pf::Ref<KRXFlickrImageProxy> KRXFlickrImageProxy::imageProxyForAsset(KRXFlickrAsset* asset) {
    return pf::make<KRXFlickrImageProxy>(asset);
}

pf::Ref<pf::Object> KRXFlickrImageProxy::object() const { return _asset.strongRef(); }

std::optional<std::string> KRXFlickrImageProxy::imageIDForImageSize(GXImageSize size) const {
    // The strong reference keeps the photo alive until the method returns.
    pf::Ref<KRXFlickrAsset> asset = _asset.strongRef();
    if (!asset) return std::nullopt;
    // The grouping of sizes matches imageForImageSize, so an ID names the same picture that method
    // returns. Small and medium, for example, both mean the cover art.
    switch (size) {
    case GXImageSizeDefault:
    case GXImageSizeSmall:
    case GXImageSizeMedium: return asset->coverArtID();
    case GXImageSizeThumbnail: return asset->thumbnailArtID();
    case GXImageSizeLarge: return asset->fullSizeArtID();
    default: return std::nullopt;
    }
}

pf::Ref<KRXImage> KRXFlickrImageProxy::imageForImageSize(GXImageSize size) const {
    pf::Ref<KRXFlickrAsset> asset = _asset.strongRef();
    if (!asset) return nullptr;
    KRXFlickrMonitor* monitor = KRXFlickrMonitor::sharedInstance();
    pf::Ref<KRXImage> image;
    switch (size) {
    case GXImageSizeDefault:
    case GXImageSizeSmall:
    case GXImageSizeMedium:
        image = asset->coverArt();
        // The load is only started here; image stays null for this call, and a later call finds
        // the picture once the photo holds it.
        if (!image && monitor) monitor->loadCoverArtImageForAsset(asset.get());
        return image;
    case GXImageSizeThumbnail:
        image = asset->thumbnailArt();
        if (!image && monitor) monitor->loadThumbnailImageForAsset(asset.get());
        return image;
    case GXImageSizeLarge:
        image = asset->fullSizeArt();
        if (!image && monitor) monitor->loadFullSizeImageForAsset(asset.get());
        return image;
    default: return nullptr;
    }
}

pf::Ref<KRXImage> KRXFlickrImageProxy::loadingImage() {
    std::string path = pf::Bundle::mainBundle()->pathForResourceOfType("FlickrLoading", "png");
    // A missing resource gives null rather than an image with an empty path.
    return path.empty() ? nullptr : KRXImage::imageWithPath(path);
}

pf::Ref<KRXImage> KRXFlickrImageProxy::defaultImageForImageSize(GXImageSize) const { return loadingImage(); }

void KRXFlickrImageProxy::cancelImageRequestsForImageSizes(GXImageSize) {
    pf::Ref<KRXFlickrAsset> asset = _asset.strongRef();
    KRXFlickrMonitor* monitor = KRXFlickrMonitor::sharedInstance();
    if (!asset || !monitor) return;
    monitor->cancelLoadThumbnailImageForAsset(asset.get());
    monitor->cancelLoadCoverArtImageForAsset(asset.get());
    monitor->cancelLoadFullSizeImageForAsset(asset.get());
}
