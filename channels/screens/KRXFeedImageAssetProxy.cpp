/*
 * Chooses the stored asset that suits a size code, gives it a cache id and serves the picture from
 * the general purpose image manager. Lookup, loading and cancelling all take their id and asset
 * from _imageIDForImageSizeImageAsset, so they agree on a picture as long as the assets and the
 * fill flag stay the same between calls.
 */
#include "channels/screens/KRXFeedImageAssetProxy.h"

#include "channels/screens/KRXFeedImages.h"
#include "media/images/GXImageManager.h"
#include "media/model/GXPixelSizeForImageSize.h"
#include "merchants/KRXMerchant.h"
#include "platform/foundation/URL.h"
#include "platform/services/KRXImage.h"
#include "ui/widgets/KRXImageUtilities.h"

KRXFeedImageAssetProxy::KRXFeedImageAssetProxy(pf::Value object, pf::Value imageAssets,
                                               pf::Ref<KRXMerchant> merchant)
    : _object(std::move(object)), _imageAssets(std::move(imageAssets)), _merchant(std::move(merchant)) {}

// The default size takes the asset with the largest area; other codes become a pixel size and take
// the best fit. With no suitable asset an id still comes back, with "(null)" as its last part.
std::string KRXFeedImageAssetProxy::_imageIDForImageSizeImageAsset(GXImageSize size, pf::Value* asset) const {
    pf::Value chosen;
    if (size == GXImageSizeDefault) {
        chosen = KRXFeedLargestImageAsset(_imageAssets);
    } else {
        const pf::Size pixels = GXPixelSizeForImageSize(size);
        chosen = KRXFeedBestFitImageAsset(_imageAssets, pixels.width, pixels.height, _imageIsScaledToFill);
    }
    if (asset) *asset = chosen;
    const std::optional<std::string> merchantID = _merchant ? _merchant->identifier() : std::nullopt;
    return KRXFeedImageIDForAsset(merchantID, _object, KRXFeedImageAssetSource(chosen));
}

std::optional<std::string> KRXFeedImageAssetProxy::imageIDForImageSize(GXImageSize size) const {
    return _imageIDForImageSizeImageAsset(size, nullptr);
}

namespace {
pf::URL sourceURL(const pf::Value& asset) {
    auto src = KRXFeedImageAssetSource(asset);
    return src ? pf::URL::URLWithString(*src) : pf::URL();
}
}  // namespace

// Doesn't wait: it returns a cached image, or starts a load and returns null. The load uses the
// same id as the lookup, so a later call can find the picture.
pf::Ref<KRXImage> KRXFeedImageAssetProxy::imageForImageSize(GXImageSize size) const {
    pf::Value asset;
    const std::string id = _imageIDForImageSizeImageAsset(size, &asset);
    auto manager = GXImageManager::generalPurposeManager();
    if (auto image = manager->imageNamed(id)) return image;
    // The manager ignores a load without a URL; the control keeps its default image.
    (void)manager->loadImageFromURLImageIDHeaderFieldsDecryptionAgentWriteToCache(sourceURL(asset), id, pf::Value(),
                                                                                  nullptr, true);
    return nullptr;
}

pf::Ref<KRXImage> KRXFeedImageAssetProxy::defaultImageForImageSize(GXImageSize) const {
    // The size is ignored; one bundled placeholder serves all of them.
    return imageFromPrimaryBundle("EmptyPhotoAlbum", "png");
}

void KRXFeedImageAssetProxy::cancelImageRequestsForImageSizes(GXImageSize sizes) {
    for (GXImageSize code : {GXImageSizeThumbnail, GXImageSizeSmall, GXImageSizeMedium, GXImageSizeLarge}) {
        // `sizes` is a bit mask, so one call can cancel several sizes; Small | Large runs the body
        // for those two codes.
        if (!(sizes & code)) continue;
        pf::Value asset;
        const std::string id = _imageIDForImageSizeImageAsset(code, &asset);
        pf::URL url = sourceURL(asset);
        // Without a usable source URL the cancel goes by the id alone.
        GXImageManager::generalPurposeManager()->cancelWriteForImageWithURLImageID(
            url.isNull() ? std::nullopt : std::optional<pf::URL>(url), id);
    }
}
