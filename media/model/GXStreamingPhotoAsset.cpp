#include "media/model/GXStreamingPhotoAsset.h"

#include "media/images/GXImageManager.h"
#include "media/model/GXKRXDataImageProxy.h"
#include "media/model/GXMediaType.h"
#include "media/model/GXMediaUtilities.h"
#include "media/model/GXPhotoSubImageProxy.h"
#include "platform/base/Format.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataCollection.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataType.h"

namespace {

constexpr uint32_t kCloudPhotoClient = 16;
// A face is shown with this share of its size added on each side.
constexpr double kFaceMargin = 0.6;

// Rectangles travel as {"X", "Y", "Width", "Height"} dictionaries.
pf::Rect rectFromValue(const pf::Value& value) {
    return {{value["X"].doubleValue(), value["Y"].doubleValue()},
            {value["Width"].doubleValue(), value["Height"].doubleValue()}};
}

bool isZero(const pf::Rect& rect) {
    return rect.origin.x == 0 && rect.origin.y == 0 && rect.size.width == 0 && rect.size.height == 0;
}

// One side of the padded face: its new start and length inside 0 ... 1.
std::pair<double, double> padded(double start, double length) {
    double margin = kFaceMargin * length;
    if (length + 2 * margin > 1) margin = (1 - length) / 2;
    const double newLength = length + 2 * margin;
    double newStart = std::max(0.0, start - margin);
    if (newStart + newLength > 1) newStart = 1 - newLength;
    return {newStart, newLength};
}

}  // namespace

GXStreamingPhotoAsset::GXStreamingPhotoAsset(pf::Ref<KRXDataItem> item, pf::Ref<KRXDataCollection> collection,
                                             pf::Ref<KRXDataClient> client)
    : _mediaItem(std::move(item)), _mediaCollection(std::move(collection)), _dataClient(std::move(client)) {}

GXStreamingPhotoAsset::~GXStreamingPhotoAsset() = default;

pf::Ref<GXStreamingPhotoAsset> GXStreamingPhotoAsset::assetWithKRXMediaItemDataClient(pf::Ref<KRXDataItem> item,
                                                                                      pf::Ref<KRXDataClient> client) {
    if (!item) return nullptr;
    return pf::make<GXStreamingPhotoAsset>(std::move(item), nullptr, std::move(client));
}

pf::Ref<GXStreamingPhotoAsset> GXStreamingPhotoAsset::initWithKRXMediaCollectionDataClient(
    pf::Ref<KRXDataCollection> collection, pf::Ref<KRXDataClient> client) {
    if (!collection) return nullptr;
    return pf::make<GXStreamingPhotoAsset>(nullptr, std::move(collection), std::move(client));
}

pf::IRef<GXImageProxy> GXStreamingPhotoAsset::newImageProxyForStreamingPhotoAssetWithGroupType(
    const GXStreamingPhotoAsset& asset, int32_t) {
    return GXKRXDataImageProxy::initWithMediaObject(asset.wrapped());
}

pf::Ref<KRXDataObject> GXStreamingPhotoAsset::wrapped() const {
    if (_mediaItem) return _mediaItem;
    return _mediaCollection;
}

bool GXStreamingPhotoAsset::isLocal() const {
    if (_mediaItem && _mediaItem->clientType() == kCloudPhotoClient) return false;
    return _useForScreenSaver;
}

pf::Ref<pf::Object> GXStreamingPhotoAsset::preferredImageManager() const {
    if (_useForScreenSaver) return GXImageManager::screenSaverManager();
    if (_mediaItem) {
        if (auto own = _mediaItem->valueForProperty(kKRXDataPropertyImageManager).objectValue()) return own;
    }
    return GXImageManager::generalPurposeManager();
}

std::optional<std::string> GXStreamingPhotoAsset::artIDWhenNoneIsStored() const {
    pf::Value identifier;
    if (_mediaItem) identifier = _mediaItem->valueForProperty(kKRXDataPropertyID);
    else if (_mediaCollection) identifier = _mediaCollection->valueForProperty(kKRXDataPropertyID);
    if (identifier.isNull()) return std::nullopt;
    if (identifier.isString()) return identifier.stringValue();
    return pf::format("%@", identifier);
}

std::optional<pf::Date> GXStreamingPhotoAsset::dateTaken() const {
    if (!_mediaItem) return std::nullopt;
    pf::Value created = _mediaItem->valueForProperty(kKRXDataPropertyDateCreated);
    if (!created.isDate()) return std::nullopt;
    return created.dateValue();
}

pf::IRef<GXImageProxy> GXStreamingPhotoAsset::imageProxy() const {
    pf::Ref<GXKRXDataImageProxy> proxy = GXKRXDataImageProxy::imageProxyWithMediaObject(wrapped());
    if (proxy) proxy->setUsesScreenSaverImageManager(_useForScreenSaver);
    return proxy;
}

pf::IRef<GXImageProxy> GXStreamingPhotoAsset::subImageProxyWithRect(const pf::Rect& rect) const {
    if (!_mediaItem) return nullptr;
    return GXPhotoSubImageProxy::subImageProxyWithMediaObjectDataClientRect(_mediaItem, _dataClient, rect);
}

pf::Value GXStreamingPhotoAsset::faces() const {
    if (!_mediaItem) return {};
    return _mediaItem->valueForProperty(kKRXDataPropertyFaces);
}

pf::Rect GXStreamingPhotoAsset::faceRectForFaceCollectionID(const std::string& faceCollectionID) const {
    pf::Rect result;
    for (const pf::Value& face : faces().arrayValue()) {
        const pf::Value& album = face[kKRXDataPropertyFaceAlbumID];
        if (album.isNull() || pf::format("%@", album) != faceCollectionID) continue;
        result = rectFromValue(face[kKRXDataPropertyFaceRect]);
        if (!isZero(result)) result = _paddedFaceRectFromFaceRect(result);
    }
    return result;
}

pf::Rect GXStreamingPhotoAsset::_paddedFaceRectFromFaceRect(const pf::Rect& rect) {
    if (rect.size.width <= 0 || rect.size.height <= 0) return {};
    auto [x, width] = padded(rect.origin.x, rect.size.width);
    auto [y, height] = padded(rect.origin.y, rect.size.height);
    return {{x, y}, {width, height}};
}

pf::Ref<GXMediaType> GXStreamingPhotoAsset::mediaType() const {
    if (_mediaItem) {
        auto type = _mediaItem->valueForProperty(kKRXDataPropertyMediaType).objectValueAs<KRXDataType>();
        return GXMediaUtilities::mediaTypeForKRXDataType(type.get());
    }
    return _mediaCollection ? GXMediaType::photo() : nullptr;
}

std::optional<std::string> GXStreamingPhotoAsset::mediaURL() const {
    if (!_mediaItem) return std::nullopt;
    pf::Value url = _mediaItem->valueForProperty(kKRXDataPropertyMediaItemPlaybackURL);
    if (!url.isString()) return std::nullopt;
    return url.stringValue();
}

bool GXStreamingPhotoAsset::hasVideoContent() const {
    pf::Ref<GXMediaType> type = mediaType();
    return type && type->isKindOfMediaType(GXMediaType::movie().get());
}
