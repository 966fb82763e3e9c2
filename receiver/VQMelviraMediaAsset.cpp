/*
 * Keeps the sender's metadata in one dictionary and answers the media model's questions from it,
 * with localized defaults for missing texts. Values come in one key at a time through
 * setObjectForKey(), whose result tells the player whether anything needs announcing. The image
 * proxy reads the asset live, and the provider serves the same single asset for every query until
 * dropAsset().
 */
#include "receiver/VQMelviraMediaAsset.h"

#include "media/model/GXMediaType.h"
#include "platform/base/Format.h"
#include "platform/services/KRXImage.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"

#include <cmath>

VQMelviraMediaAsset::VQMelviraMediaAsset(pf::IRef<GXMediaProvider> provider) : GXBaseMediaAsset(std::move(provider)) {}

bool VQMelviraMediaAsset::setObjectForKey(const pf::Value& value, const std::string& key) {
    if (key == "artworkData") {
        // Anything but data clears the picture. The image never enters the dictionary, so info()
        // has no artwork.
        _coverArt = value.isData() ? KRXImage::initWithData(value.dataValue()) : nullptr;
        return true;
    }
    // The rate is not stored, so an update that carries nothing else ends as no change.
    if (key == "rate") return false;
    // A number 42 becomes the text "42", because assetID() accepts only strings and would
    // otherwise fall back to "1".
    pf::Value stored = value;
    // The receiver service numbers its items; the asset's identity is that number's text.
    if (key == "uniqueID" && value.isNumber()) stored = pf::Value(pf::format("%lld", (long long)value.intValue()));
    if (stored.isNull()) {
        if (!_info.containsKey(key)) return false;
        _info.removeObjectForKey(key);
        return true;
    }
    // Sending the same value again is no change, which spares the observers a needless refresh.
    if (_info.containsKey(key) && _info[key] == stored) return false;
    _info.setObjectForKey(std::move(stored), key);
    return true;
}

void VQMelviraMediaAsset::clearMetaData() {
    _info = pf::Value::dictionary();
    _coverArt = nullptr;
}

std::optional<std::string> VQMelviraMediaAsset::assetID() const {
    const pf::Value& uid = _info["uniqueID"];
    return uid.isString() ? uid.stringValue() : std::string("1");
}

std::optional<std::string> VQMelviraMediaAsset::text(const char* key, const char* fallbackKey) const {
    const pf::Value& value = _info[key];
    return value.isString() ? value.stringValue() : GXLocalizedString(fallbackKey);
}

std::optional<std::string> VQMelviraMediaAsset::title() const { return text("title", "MediaTitleDefault"); }
std::optional<std::string> VQMelviraMediaAsset::artist() const { return text("artist", "MetadataArtistUnknown"); }
std::optional<std::string> VQMelviraMediaAsset::composer() const { return text("composer", "MetadataComposerUnknown"); }
std::optional<std::string> VQMelviraMediaAsset::primaryCollectionTitle() const {
    return text("album", "MetadataAlbumUnknown");
}

std::optional<std::string> VQMelviraMediaAsset::mediaSummary() const {
    int64_t track = _info["trackNumber"].intValue(), tracks = _info["totalTracks"].intValue();
    // Both numbers must be at least 1: track 3 of 12 gets the counted text, track 3 with a total
    // of 0 the base class's summary.
    if (track >= 1 && tracks >= 1) return pf::format(GXLocalizedString("MusicTrackIndexOfCount"), track, tracks);
    return GXBaseMediaAsset::mediaSummary();
}

int32_t VQMelviraMediaAsset::duration() const {
    const pf::Value& stream = _info["isStream"];
    const pf::Value& duration = _info["duration"];
    // A boolean is turned down as a length even if it passes as a number.
    if ((stream.isNumber() && stream.boolValue()) || !duration.isNumber() || duration.isBool()) return -1;
    // Rounded to the nearest second, so 215.6 gives 216.
    return int32_t(std::lround(duration.doubleValue()));
}

bool VQMelviraMediaAsset::coverArtIsPNG() const { return _info["artworkMIMEType"].stringValue() == "image/png"; }

pf::Ref<GXMediaType> VQMelviraMediaAsset::mediaType() const { return GXMediaType::melvira(); }

pf::IRef<GXImageProxy> VQMelviraMediaAsset::imageProxy() const {
    // The proxy holds a strong, non-const reference to the asset, hence the cast in this const
    // method. Since it looks up the artwork at each request, a proxy handed out earlier also shows
    // artwork that arrives later.
    return pf::IRef<GXImageProxy>(
        VQMelviraImageProxy::imageProxyWithAsset(pf::Ref<VQMelviraMediaAsset>(const_cast<VQMelviraMediaAsset*>(this))));
}

pf::Ref<VQMelviraImageProxy> VQMelviraImageProxy::imageProxyWithAsset(pf::Ref<VQMelviraMediaAsset> asset) {
    return pf::make<VQMelviraImageProxy>(std::move(asset));
}

pf::Ref<KRXImage> VQMelviraImageProxy::defaultImageForImageSize(GXImageSize size) const {
    return GXMediaType::defaultImageForMediaTypeForImageSize(_asset->mediaType().get(), size);
}

VQMelviraMediaProvider::VQMelviraMediaProvider() {
    _asset = pf::make<VQMelviraMediaAsset>(pf::IRef<GXMediaProvider>(this));
}

pf::Value VQMelviraMediaProvider::mediaTypes() const { return pf::Value::array({pf::Value(GXMediaType::melvira())}); }

int32_t VQMelviraMediaProvider::status() const {
    // After dropAsset() the provider reports a failed load and its queries return an empty array.
    return _asset ? kGXMediaProviderStatusLoaded : kGXMediaProviderStatusLoadFailed;
}

pf::Value VQMelviraMediaProvider::objectsWithEntityNameQualifiedByPredicateSortDescriptorsExcludeHiddenObjectsError(
    const std::string&, const pf::Value&, const pf::Value&, bool, pf::Ref<pf::Error>*) {
    return _asset ? pf::Value::array({pf::Value(pf::Ref<pf::Object>(_asset))}) : pf::Value::array();
}
