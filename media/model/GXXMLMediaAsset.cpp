/*
 * Implements an asset as typed reads over one shared dictionary. Most getters take a single entry
 * through value(), which locks briefly, and then check its kind outside the lock. Artwork runs
 * from a URL to an image id to an image: imageID() derives the id and stores it back, and
 * artwork() picks between local file, image cache and fetch. The mutex is not recursive, so
 * methods that hold it work on _info directly and do not call value() or the getters built on it.
 */
#include "media/model/GXXMLMediaAsset.h"

#include "media/images/GXImageManagerInterface.h"
#include "media/images/ImageFileAccess.h"
#include "media/model/FeedDateParsing.h"
#include "media/model/GXAuthenticationManagerInterface.h"
#include "media/model/GXMediaType.h"
#include "media/model/GXMerchantInterface.h"
#include "media/model/GXXMLImageProxy.h"
#include "platform/base/Strings.h"
#include "platform/foundation/URL.h"
#include "platform/services/KRXImage.h"
#include "ui/core/foundation/GXAuthenticatorInterface.h"
#include "ui/core/foundation/GXResolution.h"

#include <algorithm>
#include <cstdint>

GXXMLMediaAsset::GXXMLMediaAsset(pf::IRef<GXMediaProvider> provider)
    : GXBaseMediaAsset(std::move(provider)) {}

GXXMLMediaAsset::~GXXMLMediaAsset() = default;

void GXXMLMediaAsset::setObjectForKey(const pf::Value& object, const std::string& key) {
    if (object.isNull()) return;
    std::lock_guard lock(_lock);
    _info.setObjectForKey(object, key);
}

pf::Value GXXMLMediaAsset::dictionary() const {
    std::lock_guard lock(_lock);
    return _info;
}

void GXXMLMediaAsset::setDictionary(pf::Value dictionary) {
    std::lock_guard lock(_lock);
    // Anything but a dictionary resets the asset to an empty one, so _info stays a dictionary.
    // Image ids derived earlier go with the old contents.
    _info = dictionary.isDictionary() ? std::move(dictionary) : pf::Value::dictionary();
}

std::string GXXMLMediaAsset::description() const { return dictionary().description(); }

pf::Value GXXMLMediaAsset::value(const std::string& key) const {
    std::lock_guard lock(_lock);
    return _info[key];
}

std::optional<std::string> GXXMLMediaAsset::string(const std::string& key) const {
    pf::Value stored = value(key);
    if (!stored.isString()) return std::nullopt;
    return stored.stringValue();
}

int32_t GXXMLMediaAsset::integer(const std::string& key) const {
    pf::Value stored = value(key);
    // A missing or non-numeric entry reads as 0, which callers cannot tell from a stored 0.
    return stored.isNumber() ? int32_t(stored.intValue()) : 0;
}

uint32_t GXXMLMediaAsset::unsignedInteger(const std::string& key) const {
    pf::Value stored = value(key);
    return stored.isNumber() ? uint32_t(stored.intValue()) : 0;
}

std::optional<pf::Date> GXXMLMediaAsset::date(const std::string& key) const {
    pf::Value stored = value(key);
    if (stored.isDate()) return stored.dateValue();
    if (!stored.isString()) return std::nullopt;
    return dateFromFeedText(stored.stringValue());
}

pf::Value GXXMLMediaAsset::directors() const {
    pf::Value names = pf::Value::array();
    std::optional<std::string> text = string("director");
    // Missing text gives an empty array, whereas cast() and genres() answer a null value when they
    // have no list.
    if (!text || text->empty()) return names;
    for (const std::string& part : pf::split(*text, ",")) names.append(pf::trim(part));
    return names;
}

pf::Value GXXMLMediaAsset::cast() const {
    pf::Value stored = value("cast");
    return stored.isArray() ? stored : pf::Value();
}

pf::Value GXXMLMediaAsset::genres() const {
    pf::Value stored = value("genre");
    return stored.isArray() ? stored : pf::Value();
}

pf::Value GXXMLMediaAsset::primaryGenre() const { return genres()[0]; }

pf::Ref<GXMediaType> GXXMLMediaAsset::mediaType() const {
    return value("mediatype").objectValueAs<GXMediaType>();
}

pf::Ref<GXResolution> GXXMLMediaAsset::resolution() const {
    return value("resolution").objectValueAs<GXResolution>();
}

int32_t GXXMLMediaAsset::duration() const {
    pf::Value stored = value("duration");
    if (stored.isNumber()) return int32_t(stored.intValue());
    if (!stored.isString()) return 0;
    // Walking from the last part: seconds, minutes, hours.
    // Summed in floating point, so that outsized parts clamp instead of overflowing.
    std::vector<std::string> parts = pf::split(stored.stringValue(), ":");
    // The unit grows from 1 to 60 to 3600 as the walk moves left: "1:02:03" gives 3 + 2 * 60 + 1 *
    // 3600 = 3723.
    double seconds = 0, unit = 1;
    for (auto it = parts.rbegin(); it != parts.rend(); ++it, unit *= 60)
        seconds += double(pf::intValue(pf::trim(*it))) * unit;
    // The clamp must come before the cast, because converting an out-of-range double to int32_t is
    // undefined.
    return int32_t(std::clamp(seconds, double(INT32_MIN), double(INT32_MAX)));
}

bool GXXMLMediaAsset::isExplicit() const {
    pf::Value stored = value("rating_explicit");
    return stored.isNumber() && stored.boolValue();
}

bool GXXMLMediaAsset::hasVideoContent() const {
    std::lock_guard lock(_lock);
    // Both lookups happen under one lock, so the entry cannot change between the test for its
    // presence and the read.
    if (!_info.containsKey("hasVideoContent")) return true;
    return _info["hasVideoContent"].boolValue();
}

bool GXXMLMediaAsset::hasCoverArt() const {
    std::optional<std::string> url = previewURL();
    return url && !url->empty();
}

pf::IRef<GXMerchantInterface> GXXMLMediaAsset::merchant() const {
    pf::Ref<pf::Object> object = value("merchant").objectValue();
    // The entry is stored as a plain object, so a cross-cast looks for its merchant side. The
    // result pairs that interface pointer with the object that owns it; a null or unrelated object
    // gives null.
    auto* channel = dynamic_cast<GXMerchantInterface*>(object.get());
    return channel ? pf::IRef<GXMerchantInterface>(object, channel) : nullptr;
}

pf::Value GXXMLMediaAsset::playbackMetadata() const {
    pf::Value stored = value("playbackMetadata");
    return stored.isDictionary() ? stored : pf::Value();
}

void GXXMLMediaAsset::setPlaybackMetadataValueForKey(const pf::Value& metadataValue,
                                                     const std::string& key) {
    if (key.empty()) return;
    std::lock_guard lock(_lock);
    // An asset made without metadata gets a dictionary of its own on the first write.
    pf::Value metadata = _info["playbackMetadata"];
    if (!metadata.isDictionary()) metadata = pf::Value::dictionary();
    if (metadataValue.isNull()) {
        metadata.removeObjectForKey(key);
    } else {
        metadata.setObjectForKey(metadataValue, key);
    }
    // Stored back because the dictionary may have been created just above and not yet belong to
    // _info.
    _info.setObjectForKey(metadata, "playbackMetadata");
}

std::optional<std::string> GXXMLMediaAsset::imageID(const char* idKey,
                                                    const std::optional<std::string>& url) const {
    // Held across the derivation, so that two threads asking at once derive and store it once.
    std::lock_guard lock(_lock);
    const pf::Value& stored = _info[idKey];
    // A stored id wins, whether the maker supplied it or an earlier call derived it. Changing only
    // the URL entry therefore leaves the old id in force.
    if (stored.isString()) return stored.stringValue();
    if (!url) return std::nullopt;
    GXImageManagerInterface* manager = GXImageManagerInterface::generalPurposeManager();
    if (!manager) return std::nullopt;
    // The manager is called with _lock held, so it must not call back into this asset's locking
    // getters.
    std::optional<std::string> name = manager->imageNameFromURL(pf::URL::URLWithString(*url));
    // Only a successful derivation is stored; after a failure the next call tries again.
    if (name) _info.setObjectForKey(*name, idKey);
    return name;
}

std::optional<std::string> GXXMLMediaAsset::coverArtID() const {
    // The URL is read as an argument, before imageID() takes _lock; reading it inside would lock
    // the same mutex twice.
    return imageID("coverArtID", previewURL());
}

// The key keeps the spelling that stored dictionaries already use.
std::optional<std::string> GXXMLMediaAsset::thumbnailArtID() const {
    return imageID("thumbnalArtID", thumbnailURL());
}

pf::Ref<KRXImage> GXXMLMediaAsset::artwork(const std::optional<std::string>& url,
                                           const std::optional<std::string>& imageID,
                                           bool cutQuery) const {
    if (url && isLocal()) {
        std::string address = *url;
        // Without a '?' find() returns npos and substr() keeps the whole address; "a.jpg?w=5"
        // becomes "a.jpg".
        if (cutQuery) address = address.substr(0, address.find('?'));
        // The address comes from the item's maker: only the shell's own folders are read.
        std::string path = allowedImageFilePathForURL(pf::URL::URLWithString(address));
        // An empty path ends in null: a local asset does not fall through to the cache or a fetch.
        return path.empty() ? nullptr : KRXImage::imageWithPath(path);
    }
    GXImageManagerInterface* manager = GXImageManagerInterface::generalPurposeManager();
    if (!manager) return nullptr;
    if (imageID) {
        if (pf::Ref<KRXImage> cached = manager->imageNamed(*imageID)) return cached;
    }
    // Reached on a cache miss or when there is no id. This call still answers null; a later one
    // can find the image in the cache.
    if (url) manager->writeImageFromURL(pf::URL::URLWithString(*url));
    return nullptr;
}

pf::Ref<KRXImage> GXXMLMediaAsset::coverArt() const {
    return artwork(previewURL(), coverArtID(), false);
}

pf::Ref<KRXImage> GXXMLMediaAsset::thumbnailArt() const {
    std::optional<std::string> url = thumbnailURL();
    // Without an address there is no thumbnail, even if an id is stored. coverArt() has no such
    // check, so its id alone can still find a cached image.
    if (!url) return nullptr;
    return artwork(url, thumbnailArtID(), false);
}

pf::IRef<GXImageProxy> GXXMLMediaAsset::imageProxy() const {
    // The proxy wants a non-const reference, hence the cast from this const method. Each call
    // makes a new proxy, which keeps the asset alive as long as it exists.
    return pf::make<GXXMLImageProxy>(pf::Ref<GXXMLMediaAsset>(const_cast<GXXMLMediaAsset*>(this)));
}

pf::IRef<GXAuthenticatorInterface> GXXMLMediaAsset::secureResourceAuthenticator() {
    pf::Value required = value("requirestAuthentication");
    if (!required.isNumber() || !required.boolValue()) return nullptr;
    pf::IRef<GXMerchantInterface> channel = merchant();
    // An item without a merchant still gets a lookup, with a null account type.
    GXAuthenticationManagerInterface* manager = GXAuthenticationManagerInterface::managerForAccountType(
        channel ? channel->accountType() : nullptr);
    return manager ? manager->authenticatorWithAccount(nullptr) : nullptr;
}
