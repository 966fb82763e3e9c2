/*
 * Fills a photo asset from its info dictionary once, at construction, and keeps the dictionary for
 * later identifier lookups.
 */
#include "photos/KRXFlickrAsset.h"

#include "media/model/GXMediaType.h"
#include "photos/KRXFlickrImageProxy.h"
#include "photos/KRXFlickrURLFactory.h"

KRXFlickrAsset::KRXFlickrAsset(pf::Value assetInfo) : _assetInfo(std::move(assetInfo)) {
    // Reads _assetInfo, not the parameter, which has already been moved from.
    setThumbURL(KRXFlickrURLFactory::photoURLForPhotoInfoSuffix(_assetInfo, "_s"));
    setCoverArtURL(KRXFlickrURLFactory::photoURLForPhotoInfoSuffix(_assetInfo, ""));
    setFullURL(KRXFlickrURLFactory::photoURLForPhotoInfoSuffix(_assetInfo, "_b"));
    if (_assetInfo["dateTaken"].isDate()) setDateTaken(_assetInfo["dateTaken"].dateValue());
    if (_assetInfo["title"].isString()) setTitle(_assetInfo["title"].stringValue());
    // Comes last, so the URLs, date and title are already set when the proxy factory receives this
    // object.
    _imageProxy = KRXFlickrImageProxy::imageProxyForAsset(this);
}

KRXFlickrAsset::~KRXFlickrAsset() = default;

pf::Ref<KRXFlickrAsset> KRXFlickrAsset::assetWithAssetInfo(pf::Value assetInfo) {
    return pf::make<KRXFlickrAsset>(std::move(assetInfo));
}

std::optional<std::string> KRXFlickrAsset::flickrIdentifier() const {
    const pf::Value& identifier = _assetInfo["id"];
    // An identifier stored as a number is not converted; it counts as none.
    if (!identifier.isString()) return std::nullopt;
    return identifier.stringValue();
}

pf::Ref<GXMediaType> KRXFlickrAsset::mediaType() const { return GXMediaType::flickrPhoto(); }

pf::IRef<GXImageProxy> KRXFlickrAsset::imageProxy() const {
    // The field is a plain pf::Object, so the concrete type is recovered here.
    return pf::IRef<GXImageProxy>(pf::dynamicCast<KRXFlickrImageProxy>(_imageProxy));
}
