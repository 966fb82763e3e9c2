/*
 * Holds a photo's strings behind one lock and derives its cache ids, images and identity from
 * them. With an art id, the three sizes share it under different prefixes; without one, each size
 * is named after its own URL. The image getters read a file for a local photo and otherwise just
 * look in the general cache, leaving downloads to the image proxy. Equality and hash both rest on
 * assetID().
 */
#include "media/model/GXPhotoMediaAsset.h"

#include "media/images/GXImageManager.h"
#include "media/model/GXMediaType.h"
#include "media/model/GXPhotoImageProxy.h"
#include "platform/foundation/URL.h"
#include "platform/services/KRXImage.h"

#include <functional>

GXPhotoMediaAsset::GXPhotoMediaAsset(pf::IRef<GXMediaProvider> provider) : GXBaseMediaAsset(std::move(provider)) {}

GXPhotoMediaAsset::~GXPhotoMediaAsset() = default;

// Takes the field by reference so that the copy is made once the lock is held; a by-value
// parameter would be copied before that.
std::optional<std::string> GXPhotoMediaAsset::locked(const std::optional<std::string>& field) const {
    std::lock_guard guard(_lock);
    return field;
}

std::optional<std::string> GXPhotoMediaAsset::thumbURL() const { return locked(_thumbURL); }
void GXPhotoMediaAsset::setThumbURL(std::optional<std::string> url) {
    std::lock_guard guard(_lock);
    _thumbURL = std::move(url);
}
std::optional<std::string> GXPhotoMediaAsset::coverArtURL() const { return locked(_coverArtURL); }
void GXPhotoMediaAsset::setCoverArtURL(std::optional<std::string> url) {
    std::lock_guard guard(_lock);
    _coverArtURL = std::move(url);
}
std::optional<std::string> GXPhotoMediaAsset::fullURL() const { return locked(_fullURL); }
void GXPhotoMediaAsset::setFullURL(std::optional<std::string> url) {
    std::lock_guard guard(_lock);
    _fullURL = std::move(url);
}
std::optional<std::string> GXPhotoMediaAsset::title() const { return locked(_title); }
void GXPhotoMediaAsset::setTitle(std::optional<std::string> title) {
    std::lock_guard guard(_lock);
    _title = std::move(title);
}

std::optional<std::string> GXPhotoMediaAsset::artID() const {
    std::lock_guard guard(_lock);
    // The hook runs under the lock, which is re-entrant, so an override can call this asset's own
    // getters. A null answer is not remembered: the hook is asked again on the next call.
    if (!_artID) _artID = artIDWhenNoneIsStored();
    return _artID;
}

void GXPhotoMediaAsset::setArtID(std::optional<std::string> artID) {
    std::lock_guard guard(_lock);
    _artID = std::move(artID);
}

std::optional<pf::Date> GXPhotoMediaAsset::dateTaken() const {
    // Zero stands for no date, so a date of exactly 1970-01-01 00:00 UTC also reads as none.
    if (_dateTakenTimerInterval == 0) return std::nullopt;
    return pf::Date::dateWithTimeIntervalSince1970(_dateTakenTimerInterval);
}

void GXPhotoMediaAsset::setDateTaken(std::optional<pf::Date> date) {
    _dateTakenTimerInterval = date ? date->timeIntervalSince1970() : 0;
}

std::optional<std::string> GXPhotoMediaAsset::assetID() const {
    // With art id "42" the result is "42"; without one it is "coverArt_" plus the name made from
    // the cover-art URL. Setting the art id, or the URL while there is no art id, therefore
    // changes equality and hash.
    if (auto art = artID()) return art;
    return coverArtID();
}

// Without an art identifier an image is named after its URL, the way the image cache names the
// URLs it loads.
std::string GXPhotoMediaAsset::artIDFor(const char* prefix, const std::optional<std::string>& url) const {
    const pf::URL escaped = pf::URL::URLWithString(pf::URL::percentEncode(url.value_or(""), ":/?#[]@!$&'()*+,;=%"));
    std::optional<std::string> base = GXImageManager::generalPurposeManager()->imageNameFromURL(escaped);
    return std::string(prefix) + base.value_or("(null)");
}

std::string GXPhotoMediaAsset::thumbnailArtID() const {
    if (auto art = artID()) return "thumb_" + *art;
    return artIDFor("thumb_", thumbURL());
}

std::string GXPhotoMediaAsset::coverArtID() const {
    if (auto art = artID()) return "coverArt_" + *art;
    return artIDFor("coverArt_", coverArtURL());
}

std::string GXPhotoMediaAsset::fullSizeArtID() const {
    if (auto art = artID()) return "full" + *art;
    return artIDFor("full_", fullURL());
}

pf::Ref<KRXImage> GXPhotoMediaAsset::artAt(const std::optional<std::string>& path, const std::string& imageID) const {
    // For a local photo the URL fields hold file paths and the id plays no part; for a remote one
    // the path plays none.
    if (isLocal()) return path ? KRXImage::imageWithPath(*path) : nullptr;
    return GXImageManager::generalPurposeManager()->imageNamed(imageID);
}

pf::Ref<KRXImage> GXPhotoMediaAsset::thumbnailArt() const { return artAt(thumbURL(), thumbnailArtID()); }
pf::Ref<KRXImage> GXPhotoMediaAsset::coverArt() const { return artAt(coverArtURL(), coverArtID()); }
pf::Ref<KRXImage> GXPhotoMediaAsset::fullSizeArt() const { return artAt(fullURL(), fullSizeArtID()); }

pf::IRef<GXImageProxy> GXPhotoMediaAsset::imageProxy() const {
    // The cast is needed because the proxy keeps a non-const reference to this asset, which it
    // holds for its whole life.
    return GXPhotoImageProxy::imageProxyWithAsset(pf::Ref<GXPhotoMediaAsset>(const_cast<GXPhotoMediaAsset*>(this)));
}

pf::IRef<GXImageProxy> GXPhotoMediaAsset::subImageProxyWithRect(const pf::Rect&) const { return imageProxy(); }

pf::Ref<pf::Object> GXPhotoMediaAsset::preferredImageManager() const { return GXImageManager::generalPurposeManager(); }

pf::Ref<GXMediaType> GXPhotoMediaAsset::mediaType() const { return GXMediaType::photo(); }

bool GXPhotoMediaAsset::isEqual(const pf::Object& other) const {
    if (&other == this) return true;
    auto* photo = dynamic_cast<const GXPhotoMediaAsset*>(&other);
    if (!photo) return false;
    // Each assetID() call takes and releases its own asset's lock, so the two locks are not held
    // together here.
    std::optional<std::string> mine = assetID();
    std::optional<std::string> theirs = photo->assetID();
    return mine && theirs && *mine == *theirs;
}

size_t GXPhotoMediaAsset::hash() const { return std::hash<std::string>()(assetID().value_or("")); }
