/*
 * Serves a picture from a metadata item through the general image cache. A request looks in the
 * cache first, then decodes data that is already loaded, and otherwise starts a load and returns
 * null; the finished load fills the cache for a later request.
 */
#include "media/trickplay/HNVideoImageProxy.h"

#include "media/images/GXImageManager.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/media/PFAsset.h"
#include "platform/media/PFMetadataItem.h"
#include "platform/services/KRXImage.h"
#include "ui/core/theme/GXThemeInfo.h"

namespace {

constexpr const char* kDataValueKey = "dataValue";

// Decodes the item's picture and hands it to the general cache under `identifier`.
pf::Ref<KRXImage> cacheDecodedPicture(const PFMetadataItem& item, const std::string& identifier) {
    pf::Ref<KRXImage> image = KRXImage::initWithData(item.dataValue());
    // Data that does not decode is not cached, so the next request tries it again.
    if (image) GXImageManager::generalPurposeManager()->receivedRemoteImageForID(image, identifier);
    return image;
}

}  // namespace

pf::IRef<GXImageProxy> HNVideoImageProxy::imageProxyWithIdentifierMetadataItem(
    const std::string& identifier, const pf::Ref<PFMetadataItem>& metadataItem) {
    return pf::IRef<GXImageProxy>(pf::make<HNVideoImageProxy>(identifier, metadataItem));
}

HNVideoImageProxy::HNVideoImageProxy(std::string identifier, pf::Ref<PFMetadataItem> metadataItem)
    : _identifier(std::move(identifier)), _metadataItem(std::move(metadataItem)) {}

pf::Ref<KRXImage> HNVideoImageProxy::imageForImageSize(GXImageSize) const {
    pf::Ref<GXImageManager> cache = GXImageManager::generalPurposeManager();
    // The requested size is ignored: one picture under one identifier serves them all.
    if (cache->isImageAvailable(_identifier))
        if (pf::Ref<KRXImage> cached = cache->imageNamed(_identifier)) return cached;
    if (!_metadataItem) return nullptr;
    switch (_metadataItem->statusOfValueForKeyError(kDataValueKey)) {
    case PFKeyValueStatusLoading:
        return nullptr;
    case PFKeyValueStatusLoaded:
        return cacheDecodedPicture(*_metadataItem, _identifier);
    // Covers every status but loading and loaded, so a failed load is started again by the next
    // request. The block copies the item and the identifier, so the proxy may go before the load
    // ends.
    default: {
        pf::Ref<PFMetadataItem> item = _metadataItem;
        std::string identifier = _identifier;
        item->loadValuesAsynchronouslyForKeysCompletionHandler({kDataValueKey}, [item, identifier] {
            // The cache is filled on the main thread, whichever thread the completion runs on.
            pf::DispatchQueue::main()->async([item, identifier] {
                if (item->statusOfValueForKeyError(kDataValueKey) == PFKeyValueStatusLoaded)
                    cacheDecodedPicture(*item, identifier);
            });
        });
        return nullptr;
    }
    }
}

pf::Ref<KRXImage> HNVideoImageProxy::defaultImageForImageSize(GXImageSize) const {
    return GXThemeInfo::sharedTheme()->defaultChapterImage();
}
