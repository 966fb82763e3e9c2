/*
 * Supplies artwork for data-server objects by forming a cache id, looking it up in an image
 * manager, and starting a request when the cache has nothing. The client type, and for some
 * clients the server type, decides both the form of the id and the kind of request. A request
 * never returns its picture directly: callers get null and learn of the arrival by notification.
 * Each started request leaves a token under its image id in _savedTokens, which the cancel methods
 * read and the cloud photo completion clears. That list has no lock, so its users must stay on the
 * main thread.
 */
#include "media/model/GXKRXDataImageProxy.h"

#include "media/images/GXImageManager.h"
#include "media/images/GXImageNotifications.h"
#include "media/model/GXImplementationClassSlot.h"
#include "media/model/GXMediaUtilities.h"
#include "media/model/GXPixelSizeForImageSize.h"
#include "media/model/KRXFeedImageIDInterface.h"
#include "platform/base/Format.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/URL.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataCollection.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataQuery.h"
#include "platform/services/KRXDataQueryFilter.h"
#include "platform/services/KRXDataServer.h"
#include "platform/services/KRXDataType.h"
#include "platform/services/KRXDevice.h"
#include "platform/services/KRXImage.h"
#include "platform/services/StringKRXAdditions.h"
#include "ui/core/theme/GXScaling.h"

#include <cmath>

namespace {

// Client types, server types, client status and query type are separate numberings that share
// values: 2 and 16 occur in several of them. Compare each constant only with the accessor it is
// named for.
constexpr uint32_t kClientScript = 1;
constexpr uint32_t kClientLibrary = 2;
constexpr uint32_t kClientPhotos = 4;
constexpr uint32_t kClientCloudPhotos = 16;
constexpr uint32_t kClientCloudMusic = 32;
constexpr uint32_t kClientRadio = 64;
constexpr uint32_t kClientReceiver = 128;
constexpr uint32_t kServerLibrary = 2;
constexpr uint32_t kServerChannel = 16;
constexpr int32_t kClientReady = 2;
constexpr int32_t kCloudPhotoImageQueryType = 16;
constexpr int32_t kMerrowMixPlaylistKind = 16;

using MixSlot = GXImplementationClassSlot<GXKRXDataImageProxy, GXKRXDataImageProxy::CloudMerrowMixMaker>;

// Default and medium share "m", so both sizes lead to the same cache entry. A combined size mask
// matches no case and gives null, which leaves the caller without an id.
const char* suffixForSize(GXImageSize size) {
    switch (size) {
    case GXImageSizeDefault: return "m";
    case GXImageSizeThumbnail: return "t";
    case GXImageSizeSmall: return "s";
    case GXImageSizeMedium: return "m";
    case GXImageSizeLarge: return "l";
    default: return nullptr;
    }
}

// Null stays distinct from text, so a missing property never becomes part of an id. Values that
// aren't strings are formatted, so a numeric identifier 42 becomes "42".
std::optional<std::string> stringOf(const pf::Value& value) {
    if (value.isNull()) return std::nullopt;
    if (value.isString()) return value.stringValue();
    return pf::format("%@", value);
}

// The item an image of the cloud photo service belongs to: the item itself or a collection's key
// photo.
pf::Ref<KRXDataItem> cloudPhotoItem(const pf::Ref<KRXDataObject>& object) {
    // An object that is itself an item wins; otherwise the collection's primary item is read, and
    // the result is null when that property holds no item. Callers have to test for null.
    if (auto item = pf::dynamicCast<KRXDataItem>(object)) return item;
    return object->valueForProperty(kKRXDataPropertyCollectionPrimaryItem).objectValueAs<KRXDataItem>();
}

// Decides two things that must agree: the form of the image id, and whether the query's completion
// writes the picture to the image manager.
bool isLegacyCloudPhoto(const KRXDataItem& item) {
    return item.valueForProperty(kKRXDataPropertyFotorillIsLegacyItem).boolValue();
}

// Sizes travel as {"Width", "Height"} dictionaries.
pf::Size sizeFromValue(const pf::Value& value) {
    return {value["Width"].doubleValue(), value["Height"].doubleValue()};
}

pf::Value valueFromSize(pf::Size size) {
    return pf::Value::dictionary({{"Width", size.width}, {"Height", size.height}});
}

bool isPhotoCollectionType(const pf::Value& type) {
    const std::string& name = type.stringValue();
    return name == kKRXDataPropertyCollectionTypePhotoAll || name == kKRXDataPropertyCollectionTypePhotoFaces ||
           name == kKRXDataPropertyCollectionTypePhotoEvent || name == kKRXDataPropertyCollectionTypePhotoAlbum;
}

std::optional<std::string> artworkURLString(const KRXDataObject& object) {
    pf::Value url = object.valueForProperty(kKRXDataPropertyArtworkURL);
    // An empty address counts as none, so callers have a single condition to test before they
    // build a URL.
    if (!url.isString() || url.stringValue().empty()) return std::nullopt;
    return url.stringValue();
}

}  // namespace

void GXKRXDataImageProxy::setCloudMerrowMixImageProxyMaker(CloudMerrowMixMaker maker) {
    MixSlot::shared().set(std::move(maker));
}

pf::Ref<GXKRXDataImageProxy> GXKRXDataImageProxy::imageProxyWithMediaObject(const pf::Ref<KRXDataObject>& object) {
    if (!object) return nullptr;
    pf::Ref<KRXDataClient> client = object->dataClient();
    // The maker is consulted only when all three conditions hold: cloud music client, a
    // collection, and the mix playlist kind. Every other object goes straight to the plain proxy.
    if (client && client->clientType() == kClientCloudMusic && pf::dynamicCast<KRXDataCollection>(object) &&
        object->valueForProperty(kKRXDataPropertyPlaylistKind).intValue() == kMerrowMixPlaylistKind) {
        // get() returns a copy, so the maker runs outside the slot's lock and may itself register
        // another. An empty maker, or one that answers null, falls through to the plain proxy.
        if (CloudMerrowMixMaker maker = MixSlot::shared().get()) {
            if (auto mix = maker(object)) return mix;
        }
    }
    return initWithMediaObject(object);
}

pf::Ref<GXKRXDataImageProxy> GXKRXDataImageProxy::initWithMediaObject(const pf::Ref<KRXDataObject>& object) {
    if (!object) return nullptr;
    pf::Ref<KRXDataClient> client = object->dataClient();
    // The client is fixed here for the proxy's lifetime. The other methods dereference _dataClient
    // and _mediaObject without a test, so neither may be null.
    if (!client) return nullptr;
    return pf::make<GXKRXDataImageProxy>(object, std::move(client));
}

GXKRXDataImageProxy::GXKRXDataImageProxy(pf::Ref<KRXDataObject> object, pf::Ref<KRXDataClient> client)
    : _mediaObject(std::move(object)), _dataClient(std::move(client)) {}

// A cloud photo query's completion holds a reference to the proxy, so destruction can't happen
// while that completion is still held.
GXKRXDataImageProxy::~GXKRXDataImageProxy() { cancelAllImageRequests(); }

pf::Ref<pf::Object> GXKRXDataImageProxy::object() const { return _mediaObject; }

pf::Ref<GXImageManager> GXKRXDataImageProxy::imageManager() const {
    // The flag is read on every call and also changes the id built below, so switching it
    // redirects later lookups to another cache and possibly another name.
    if (_usesScreenSaverImageManager) return GXImageManager::screenSaverManager();
    if (auto own = _mediaObject->valueForProperty(kKRXDataPropertyImageManager).objectValueAs<GXImageManager>()) {
        return own;
    }
    return GXImageManager::generalPurposeManager();
}

std::optional<std::string> GXKRXDataImageProxy::imageIDForImageSize(GXImageSize size) const {
    return _imageIDForImageSize(size);
}

// The order of the tests matters: cloud music and radio return before the server is looked at, and
// a channel server is handled before the remaining client types. Null means that the object has no
// usable identity, and then neither a lookup nor a request takes place.
std::optional<std::string> GXKRXDataImageProxy::_imageIDForImageSize(GXImageSize size) const {
    const uint32_t type = _dataClient->clientType();
    const pf::Value artworkID = _mediaObject->valueForProperty(kKRXDataPropertyArtworkIdentifier);
    // No size suffix is added here, so all sizes of a cloud music object share one cache entry.
    if (type == kClientCloudMusic) return stringOf(artworkID);
    if (type == kClientRadio) {
        if (pf::dynamicCast<KRXDataItem>(_mediaObject)) {
            // A radio item with an identifier is named by it, whatever its artwork address.
            // Collections, and items without an identifier, are named by the address instead.
            if (auto identifier = stringOf(_mediaObject->valueForProperty(kKRXDataPropertyID))) {
                return "LumoraRadio_" + *identifier;
            }
        }
        std::optional<std::string> url = artworkURLString(*_mediaObject);
        if (!url) return std::nullopt;
        const std::string absolute = pf::URL::URLWithString(*url).absoluteString();
        // The download key and all that follows it are dropped, so addresses that differ only
        // there share an entry: "a.jpg?downloadKey=1" and "a.jpg?downloadKey=2" are both named
        // from "a.jpg".
        const size_t key = absolute.find("?downloadKey=");
        return krx_filenameSafeString(key == std::string::npos ? absolute : absolute.substr(0, key));
    }
    pf::Ref<KRXDataServer> server = _dataClient->dataServer();
    if (server && server->serverType() == kServerChannel) {
        KRXFeedImageIDInterface* feedImages = KRXFeedImageIDInterface::shared();
        if (!feedImages) return std::nullopt;
        // The size enters the id only through this URL, and an empty URL is passed on as no value.
        // The thumbnail is the one size requested with cropping.
        const std::string url = _dataClient->imageURLWithAssetSizeCrop(_mediaObject, GXPixelSizeForImageSize(size),
                                                                       size == GXImageSizeThumbnail);
        return feedImages->feedImageIDForAsset(stringOf(server->serverID()), _mediaObject->dictionary(),
                                               url.empty() ? std::nullopt : std::optional<std::string>(url));
    }
    if (type == kClientCloudPhotos) {
        pf::Ref<KRXDataItem> item = cloudPhotoItem(_mediaObject);
        if (!item) return std::nullopt;
        std::optional<std::string> base = stringOf(item->valueForProperty(kKRXDataPropertyID));
        if (!base) return std::nullopt;
        if (isLegacyCloudPhoto(*item)) return base;
        // Item 7 in container 3 becomes "ZF_3_7", while a legacy item keeps the bare "7". Neither
        // form holds the size, so one request stands for all sizes of a photo.
        return pf::format("ZF_%@_%@", item->valueForProperty(kKRXDataPropertyParentContainerID), *base);
    }
    if (type == kClientReceiver) return stringOf(artworkID);
    std::optional<std::string> base = stringOf(artworkID);
    // The screen saver uses the bare artwork identifier, without a size suffix. It also skips the
    // address fallback below, so an object without that identifier has no screen-saver id.
    if (_usesScreenSaverImageManager) return base;
    if (!base) {
        if (std::optional<std::string> url = artworkURLString(*_mediaObject)) {
            base = krx_filenameSafeString(pf::URL::URLWithString(*url).absoluteString());
        }
    }
    const char* suffix = suffixForSize(size);
    if (!base || !suffix) return std::nullopt;
    // Artwork "A7" gives "A7_t" for the thumbnail and "A7_m" for both medium and default.
    return *base + "_" + suffix;
}

// Always returns null, so callers can end with it while the picture is on its way. When the client
// gives no token, nothing is recorded and there is nothing to cancel later.
pf::Ref<KRXImage> GXKRXDataImageProxy::requestFromClient(const pf::Ref<KRXDataClient>& client,
                                                         const std::string& imageID, pf::Size size, bool crop) const {
    pf::Ref<pf::Object> token =
        client->imageRequestWithAssetImageIDSizeCropContext(_mediaObject, imageID, size, crop, imageManager());
    if (token) _saveTokenForImageID(token, imageID);
    return nullptr;
}

// Null covers several cases: no id, a client that isn't ready, or a request just started. Only a
// cached picture is returned directly.
pf::Ref<KRXImage> GXKRXDataImageProxy::imageForImageSize(GXImageSize size) const {
    std::optional<std::string> imageID = _imageIDForImageSize(size);
    if (!imageID) return nullptr;
    pf::Ref<GXImageManager> manager = imageManager();
    if (pf::Ref<KRXImage> cached = manager->imageNamed(*imageID)) return cached;

    pf::Size pixels = GXPixelSizeForImageSize(size);
    bool crop = size == GXImageSizeThumbnail;
    const uint32_t type = _dataClient->clientType();
    const bool dpap = KRXDataClientIsDPAPClient(_dataClient.get());
    if (type == kClientLibrary || dpap) {
        // A client that isn't ready gets no request and no token is saved, so the caller has to
        // ask again later.
        if (_dataClient->status() != kClientReady) return nullptr;
        if (dpap) {
            if (auto item = pf::dynamicCast<KRXDataItem>(_mediaObject)) {
                auto dataType = item->valueForProperty(kKRXDataPropertyMediaType).objectValueAs<KRXDataType>();
                if (dataType == kKRXDataTypePhoto || dataType == kKRXDataTypeVideo) {
                    if (size == GXImageSizeMedium || size == GXImageSizeLarge) {
                        const pf::Size asset = sizeFromValue(item->valueForProperty(kKRXDataPropertyAssetImageSize));
                        // Without a usable asset size the standard pixel size stays as it is. The
                        // test also keeps a zero area out of the division below.
                        if (asset.width > 0 && asset.height > 0) {
                            const double requested = pixels.width * pixels.height;
                            const double area = asset.width * asset.height;
                            // The asset keeps its shape but is reduced to the requested area. With
                            // 600x600 requested and a 1600x900 asset, the areas are 360,000 and
                            // 1,440,000, the factor is sqrt(0.25) = 0.5, and 800x450 is requested.
                            // An asset no larger in area is requested at its own size, never
                            // enlarged.
                            pixels = area > requested ? GXSizeScaledRounded(std::sqrt(requested / area), asset.width,
                                                                            asset.height)
                                                      : asset;
                        }
                    } else {
                        // For photos and videos every size other than medium and large is cropped,
                        // not just the thumbnail.
                        crop = true;
                    }
                } else {
                    crop = false;
                }
            } else if (!isPhotoCollectionType(_mediaObject->valueForProperty(kKRXDataPropertyCollectionType))) {
                // A photo collection skips this and keeps the initial rule, so only its thumbnail
                // is cropped.
                crop = false;
            }
        } else {
            crop = false;
        }
        return requestFromClient(_dataClient, *imageID, pixels, crop);
    }
    if (type == kClientCloudPhotos) {
        // The answer comes through the query's completion on the main queue, so there is no
        // picture to return yet.
        submitCloudPhotoQuery(*imageID, pixels);
        return nullptr;
    }
    pf::Ref<KRXDataServer> server = _dataClient->dataServer();
    if (type == kClientPhotos && server && server->serverType() == kServerLibrary) {
        // The pictures of this client are fetched through the library client of the same server,
        // so it is that client's readiness that counts.
        pf::Ref<KRXDataClient> library = server->dataClientOfType(kClientLibrary);
        if (!library || library->status() != kClientReady) return nullptr;
        return requestFromClient(library, *imageID, pixels, size == GXImageSizeThumbnail);
    }
    // A client that isn't ready normally ends the attempt, but an object with a value for this
    // property goes on to the URL steps regardless.
    if (_dataClient->status() != kClientReady &&
        _mediaObject->valueForProperty(kKRXDataPropertyGlenvar2Media).isNull()) {
        return nullptr;
    }
    std::optional<std::string> url;
    if (type == kClientRadio) {
        url = artworkURLString(*_mediaObject);
    } else {
        // The client's own URL takes precedence because it carries the size and crop; the object's
        // artwork address is used only when the client makes none.
        std::string made = _dataClient->imageURLWithAssetSizeCrop(_mediaObject, pixels, size == GXImageSizeThumbnail);
        url = made.empty() ? artworkURLString(*_mediaObject) : std::optional<std::string>(made);
    }
    if (!url) {
        // Cloud music can still ask its client for the picture when no address is known. For other
        // clients the attempt ends here.
        if (type == kClientCloudMusic) return requestFromClient(_dataClient, *imageID, pixels, size == GXImageSizeThumbnail);
        return nullptr;
    }
    // The load is filed under the same id that the lookup above uses, so a later call can find the
    // picture in the manager's cache.
    std::optional<std::string> load = manager->loadImageFromURLImageIDHeaderFieldsWriteToCache(
        pf::URL::URLWithString(*url), imageID, {}, true);
    if (load) _saveTokenForImageID(*load, *imageID);
    return nullptr;
}

void GXKRXDataImageProxy::submitCloudPhotoQuery(const std::string& imageID, pf::Size pixels) const {
    pf::Ref<KRXDataItem> item = cloudPhotoItem(_mediaObject);
    // The saved token doubles as the mark of a query in progress. A second call for the same
    // photo, even at another size, starts no new query until the completion has removed the token.
    if (_tokenInfoForImageID(imageID) || !item) return;
    auto query = pf::make<KRXDataQuery>(kCloudPhotoImageQueryType);
    query->addDataQueryFilter(
        KRXDataQueryFilter::filterWithPropertyOpValue(kKRXDataPropertyAssetImageSize, 0, valueFromSize(pixels)));
    query->addDataQueryFilter(
        KRXDataQueryFilter::filterWithPropertyOpValue(kKRXDataPropertyAssets, 0, pf::Value::array({pf::Value(item)})));
    query->setObjectForKey(imageID, "ImageID");
    // Saved as a KRXDataQuery reference, which selects that alternative of Token, so _cancelToken
    // later stops it with cancelProcessing rather than through the client.
    _saveTokenForImageID(query, imageID);

    // The completion keeps the proxy, the query and the manager until it has run.
    pf::Ref<const GXKRXDataImageProxy> self(this);
    // Manager and legacy state are read now, so the completion writes to the cache that was
    // current when the query was made.
    pf::Ref<GXImageManager> manager = imageManager();
    const bool legacy = isLegacyCloudPhoto(*item);
    _dataClient->submitDataQueryPriorityWithCompletionQueueCompletionHandler(
        query, 1, pf::DispatchQueue::main(), [self, query, imageID, manager, legacy, pixels] {
            pf::Ref<KRXImage> image = query->results()[0].objectValueAs<KRXImage>();
            // Removed before the result is examined, so a failed query doesn't block a new attempt
            // for this id.
            self->_removeTokenForImageID(imageID);
            auto* center = pf::NotificationCenter::defaultCenter().get();
            if (!image) {
                center->postNotification(pf::Notification::notificationWithNameObjectUserInfo(
                    GXImageNotAvailable, pf::make<GXImageIDObject>(imageID),
                    pf::Value::dictionary({{GXImageIDKey, imageID}})));
                return;
            }
            // A legacy picture is not written to the manager here; it is only handed on in the
            // notification below.
            if (!legacy) {
                // The limit is turned to match a portrait picture: 1280x720 becomes 720x1280.
                // Otherwise an upright picture would be measured against the wrong sides.
                const pf::Size limit = image->aspectRatio() >= 1.0 ? pixels : pf::Size{pixels.height, pixels.width};
                const pf::Rect bounds = image->pixelBounds();
                if (self->_usesScreenSaverImageManager && !KRXDevice::supports1080pOutput() &&
                    (bounds.size.width > limit.width || bounds.size.height > limit.height)) {
                    // Screen-saver pictures for a 720-line box are stored no larger than shown.
                    pf::DispatchQueue::global()->async([manager, image, imageID, limit] {
                        pf::Ref<KRXImage> small = manager->downSampleImageNameScaledToSizeWriteToDiskOriginalRotate(
                            image, imageID, limit, false, true, false);
                        // Downsampling may yield nothing, and then nothing is stored under this
                        // id.
                        if (small) manager->writeImage(small, imageID, false);
                    });
                } else {
                    manager->writeImage(image, imageID, true);
                }
            }
            // The reduced copy may still be in the making on the global queue at this point, so
            // the picture travels in the notification itself and observers needn't find it in the
            // cache.
            center->postNotificationNameObjectUserInfo(GXImageUpdated, manager.get(),
                                                       pf::Value::dictionary({{GXImageIDKey, imageID}, {GXImageKey, image}}));
        });
}

pf::Ref<KRXImage> GXKRXDataImageProxy::defaultImageForImageSize(GXImageSize size) const {
    // A collection (an album, a playlist) falls back by its own kind, as an item does.
    return GXMediaUtilities::defaultImageForKRXDataAssetImageSize(_mediaObject.get(), size);
}

// Only asks the cache and starts no request. The result always holds a value, and it is false when
// no id can be formed.
std::optional<bool> GXKRXDataImageProxy::imageForImageSizeIsAvailable(GXImageSize size) const {
    std::optional<std::string> imageID = _imageIDForImageSize(size);
    return imageID && imageManager()->isImageAvailable(*imageID);
}

void GXKRXDataImageProxy::_saveTokenForImageID(Token token, const std::string& imageID) const {
    _savedTokens.emplace_back(imageID, std::move(token));
}

// The pointer refers into _savedTokens, so it is valid only until an entry is added or removed.
const GXKRXDataImageProxy::Token* GXKRXDataImageProxy::_tokenInfoForImageID(const std::string& imageID) const {
    for (const auto& [identifier, token] : _savedTokens) {
        if (identifier == imageID) return &token;
    }
    return nullptr;
}

void GXKRXDataImageProxy::_removeTokenForImageID(const std::string& imageID) const {
    for (auto it = _savedTokens.begin(); it != _savedTokens.end(); ++it) {
        if (it->first == imageID) {
            _savedTokens.erase(it);
            return;
        }
    }
}

void GXKRXDataImageProxy::_cancelToken(const Token& token) {
    if (auto* query = std::get_if<pf::Ref<KRXDataQuery>>(&token)) {
        (*query)->cancelProcessing();
    } else if (auto* request = std::get_if<pf::Ref<pf::Object>>(&token)) {
        _dataClient->cancelImageRequest(*request);
    }
    // A URL load belongs to the image manager, which shares it among every view that asked for
    // the id: forgetting the token is all this proxy may do.
}

void GXKRXDataImageProxy::_cancelImageForImageID(const std::string& imageID) {
    const Token* token = _tokenInfoForImageID(imageID);
    if (!token) return;
    // Copied because the removal below destroys the entry that the pointer refers to. The copy
    // also keeps the request object alive until it has been cancelled.
    Token held = *token;
    _removeTokenForImageID(imageID);
    _cancelToken(held);
}

void GXKRXDataImageProxy::cancelImageRequestsForImageSizes(GXImageSize sizes) {
    // The argument is a mask, so one call can cancel several sizes. Where sizes share an id, the
    // first matching bit cancels the request and the later ones may find no token left.
    for (GXImageSize bit : {GXImageSizeThumbnail, GXImageSizeSmall, GXImageSizeMedium, GXImageSizeLarge}) {
        if (!(sizes & bit)) continue;
        if (std::optional<std::string> imageID = imageIDForImageSize(bit)) _cancelImageForImageID(*imageID);
    }
}

void GXKRXDataImageProxy::cancelAllImageRequests() {
    // Works on a copy, so the loop stays valid even if cancelling a request changes _savedTokens.
    const auto tokens = _savedTokens;
    for (const auto& entry : tokens) _cancelToken(entry.second);
}
