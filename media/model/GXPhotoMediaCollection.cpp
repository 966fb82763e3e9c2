/*
 * Keeps an ordered list of assets with the name, identifiers and date that describe it. Getters
 * hand out copies made under the lock, so callers can walk the assets while another thread
 * replaces them. The date is worked out from the photos when first asked for and then kept until
 * the assets or the date are set again. The key asset is stored as an id and looked up in the
 * current list on each call.
 */
#include "media/model/GXPhotoMediaCollection.h"

#include "media/model/GXMediaAsset.h"
#include "media/model/GXMediaCollectionType.h"
#include "media/model/GXMediaType.h"
#include "media/model/GXPhotoMediaAsset.h"
#include "platform/base/Strings.h"

#include <functional>

GXPhotoMediaCollection::GXPhotoMediaCollection(pf::Value collectionInfo)
    : GXBaseMediaCollection(nullptr), _collectionInfo(std::move(collectionInfo)) {}

GXPhotoMediaCollection::~GXPhotoMediaCollection() = default;

pf::Ref<GXPhotoMediaCollection> GXPhotoMediaCollection::collectionWithCollectionInfo(pf::Value collectionInfo) {
    return pf::make<GXPhotoMediaCollection>(std::move(collectionInfo));
}

std::vector<pf::IRef<GXMediaAsset>> GXPhotoMediaCollection::mediaAssets() const {
    std::lock_guard guard(_lock);
    return _assets;
}

// A date given through setDate() before date() has worked one out survives this call, because
// _dateCalculated is then still unset.
void GXPhotoMediaCollection::setMediaAssets(std::vector<pf::IRef<GXMediaAsset>> assets) {
    std::lock_guard guard(_lock);
    _assets = std::move(assets);
    // The date follows the assets: the next date() works it out again.
    if (_dateCalculated) _date = 0;
}

std::optional<std::string> GXPhotoMediaCollection::collectionID() const {
    std::lock_guard guard(_lock);
    return _collectionID;
}

void GXPhotoMediaCollection::setCollectionID(std::optional<std::string> identifier) {
    std::lock_guard guard(_lock);
    _collectionID = std::move(identifier);
}

std::optional<std::string> GXPhotoMediaCollection::collectionName() const {
    std::lock_guard guard(_lock);
    return _collectionName;
}

void GXPhotoMediaCollection::setCollectionName(std::optional<std::string> name) {
    std::lock_guard guard(_lock);
    // A null name stays null rather than becoming empty, which matters to isEqual(): it needs a
    // name to be present.
    _collectionName = name ? std::optional<std::string>(pf::trim(*name)) : std::nullopt;
}

std::optional<std::string> GXPhotoMediaCollection::keyAssetID() const {
    std::lock_guard guard(_lock);
    return _keyAssetID;
}

void GXPhotoMediaCollection::setKeyAssetID(std::optional<std::string> identifier) {
    std::lock_guard guard(_lock);
    _keyAssetID = std::move(identifier);
}

std::optional<std::string> GXPhotoMediaCollection::collectionDescription() const {
    std::lock_guard guard(_lock);
    return _description;
}

void GXPhotoMediaCollection::setCollectionDescription(std::optional<std::string> text) {
    std::lock_guard guard(_lock);
    _description = std::move(text);
}

pf::Ref<GXMediaCollectionType> GXPhotoMediaCollection::collectionType() const {
    // The type set on this collection wins; the base class answers when there is none.
    return _collectionType ? _collectionType : GXBaseMediaCollection::collectionType();
}

void GXPhotoMediaCollection::setCollectionType(pf::Ref<GXMediaCollectionType> type) { _collectionType = std::move(type); }

std::optional<pf::Date> GXPhotoMediaCollection::date() const {
    if (_date == 0) {
        std::lock_guard guard(_lock);
        std::optional<pf::Date> latest;
        // mediaAssets() takes _lock again, so the lock must be re-entrant. Assets that are not
        // photos and photos without a date are passed over: with times 100, none and 300 the
        // result is 300.
        for (const auto& asset : mediaAssets()) {
            auto* photo = dynamic_cast<GXPhotoMediaAsset*>(asset.get());
            std::optional<pf::Date> taken = photo ? photo->dateTaken() : std::nullopt;
            if (!taken) continue;
            if (!latest || taken->timeIntervalSinceReferenceDate() > latest->timeIntervalSinceReferenceDate()) {
                latest = taken;
            }
        }
        // When no photo has a date this stays 0, so the result is none and the next call scans the
        // assets again.
        _date = latest ? latest->timeIntervalSinceReferenceDate() : 0;
        _dateCalculated = true;
    }
    if (_date == 0) return std::nullopt;
    return pf::Date(_date);
}

void GXPhotoMediaCollection::setDate(std::optional<pf::Date> date) {
    // Clearing the date does not make date() answer none for good: 0 means unknown, and the next
    // call works it out from the photos.
    _date = date ? date->timeIntervalSinceReferenceDate() : 0;
}

pf::Value GXPhotoMediaCollection::collectionInfo() const {
    std::lock_guard guard(_lock);
    return _collectionInfo;
}

void GXPhotoMediaCollection::setCollectionInfo(pf::Value info) {
    std::lock_guard guard(_lock);
    _collectionInfo = std::move(info);
}

pf::IRef<GXMediaAsset> GXPhotoMediaCollection::keyAsset() const {
    std::optional<std::string> key = keyAssetID();
    if (!key) return nullptr;
    for (const auto& asset : mediaAssets()) {
        // The key must have the form assetID() returns, which for a photo without an art id is its
        // cover-art id. The first match wins, and an asset without an id cannot match because the
        // key is set by now.
        if (asset->assetID() == key) return asset;
    }
    return nullptr;
}

std::vector<pf::Ref<GXMediaType>> GXPhotoMediaCollection::mediaTypes() const { return {GXMediaType::photo()}; }

bool GXPhotoMediaCollection::isEqual(const pf::Object& other) const {
    if (&other == this) return true;
    auto* collection = dynamic_cast<const GXPhotoMediaCollection*>(&other);
    if (!collection) return false;
    std::optional<std::string> identifier = collectionID();
    std::optional<std::string> name = collectionName();
    // Two separate collections are equal when both id and name are present and the same; one
    // lacking either equals just itself.
    return identifier && name && collection->collectionID() == identifier && collection->collectionName() == name;
}

size_t GXPhotoMediaCollection::hash() const {
    std::hash<std::string> hasher;
    // Equal collections have the same two strings and so the same hash. A missing string counts as
    // empty here, so unequal collections may share a hash.
    return hasher(collectionID().value_or("")) ^ hasher(collectionName().value_or(""));
}
