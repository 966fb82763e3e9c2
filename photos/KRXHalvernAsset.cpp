#include "photos/KRXHalvernAsset.h"

#include "platform/cloudphotos/CloudStreamAsset.h"

#include <functional>

pf::Ref<pf::CloudStreamAsset> KRXHalvernAsset::asset() const {
    std::lock_guard lock(_mutex);
    return _asset;
}

void KRXHalvernAsset::setAsset(pf::Ref<pf::CloudStreamAsset> asset) {
    std::lock_guard lock(_mutex);
    _asset = std::move(asset);
}

std::string KRXHalvernAsset::assetID() const {
    std::lock_guard lock(_mutex);
    return _assetID;
}

void KRXHalvernAsset::setAssetID(std::string assetID) {
    std::lock_guard lock(_mutex);
    _assetID = std::move(assetID);
}

std::optional<pf::Date> KRXHalvernAsset::dateContentCreated() const {
    std::lock_guard lock(_mutex);
    return _dateContentCreated;
}

void KRXHalvernAsset::setDateContentCreated(std::optional<pf::Date> date) {
    std::lock_guard lock(_mutex);
    _dateContentCreated = date;
}

bool KRXHalvernAsset::isSameKind(const pf::Object& other) const {
    return dynamic_cast<const KRXHalvernAsset*>(&other) != nullptr;
}

bool KRXHalvernAsset::isEqual(const pf::Object& other) const {
    if (!isSameKind(other)) return false;
    return static_cast<const KRXHalvernAsset&>(other).assetID() == assetID();
}

size_t KRXHalvernAsset::hash() const { return std::hash<std::string>()(assetID()); }

std::string KRXHalvernAsset::description() const { return descriptionPrefix() + assetID(); }

bool KRXHalvernMyZFAsset::isSameKind(const pf::Object& other) const {
    return dynamic_cast<const KRXHalvernMyZFAsset*>(&other) != nullptr;
}

bool KRXHalvernSharedZFAsset::isSameKind(const pf::Object& other) const {
    return dynamic_cast<const KRXHalvernSharedZFAsset*>(&other) != nullptr;
}
