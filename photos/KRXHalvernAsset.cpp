/*
 * Holds one asset's identifier, state, date and stream asset, and carries them into and out of an
 * archive. Getters return copies taken under the lock, so each value is whole, but several read in
 * a row are no joint snapshot. Encoding and decoding share the same keys, and decoding makes a
 * record only when every check passes. Equality and hash rest on the identifier, with a kind test
 * that subclasses narrow.
 */
#include "photos/KRXHalvernAsset.h"

#include "platform/base/Strings.h"
#include "platform/cloudphotos/CloudStreamAsset.h"
#include "platform/cloudphotos/CloudStreamDaemon.h"
#include "platform/cloudphotos/CloudStreamPlatform.h"

#include <functional>

namespace {

constexpr const char* kAssetKey = "asset";
constexpr const char* kAssetIDKey = "assetID";
constexpr const char* kStateKey = "state";
constexpr const char* kDateKey = "dateContentCreated";

// Downloaded files live in the stream framework's folder; without a framework none is named.
std::string streamFolder() {
    pf::IRef<pf::CloudStreamPlatform> platform = pf::CloudStreamDaemon::platform();
    return platform ? platform->streamFolder() : std::string();
}

// One template serves the three record classes, which store the same fields and differ only in the
// type made.
template <class Record>
pf::Ref<pf::Object> decodeRecord(pf::KeyedUnarchiver& coder) {
    std::optional<std::string> identifier = coder.decodeStringForKey(kAssetIDKey);
    int32_t state = coder.decodeInt32ForKey(kStateKey);
    std::optional<pf::Date> date = coder.decodeDateForKey(kDateKey);
    pf::Value stored = coder.decodeDictionaryForKey(kAssetKey);
    // Everything is read first, so this one test covers a failure in any of the reads above.
    if (coder.hasFailed() || !identifier || identifier->empty()) return nullptr;
    if (identifier->find('\0') != std::string::npos || !pf::isValidUTF8(*identifier)) return nullptr;
    if (state < KRXHalvernAsset::kStateNew || state > KRXHalvernAsset::kStateWriteFailed) return nullptr;
    // The date may be missing, but one that is present must be storable.
    if (date && !pf::CloudStreamAsset::isStorableDate(*date)) return nullptr;
    pf::Ref<pf::CloudStreamAsset> asset;
    // A record without a stream asset is valid. A stored one that fails its checks refuses the
    // whole record instead of being dropped quietly.
    if (!stored.isNull()) {
        asset = pf::CloudStreamAsset::assetWithStoredDictionary(stored, streamFolder());
        if (!asset) return nullptr;
    }
    auto record = pf::make<Record>();
    record->setAssetID(*identifier);
    record->setState(state);
    record->setDateContentCreated(date);
    record->setAsset(asset);
    return record;
}

}  // namespace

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

// A missing stream asset or date is simply not written, which the decoder accepts. Each getter
// locks for itself, so no lock is held while the coder works.
void KRXHalvernAsset::encodeWithCoder(pf::KeyedArchiver& coder) const {
    if (pf::Ref<pf::CloudStreamAsset> held = asset()) coder.encodeDictionaryForKey(held->storedDictionary(streamFolder()), kAssetKey);
    coder.encodeStringForKey(assetID(), kAssetIDKey);
    coder.encodeInt32ForKey(state(), kStateKey);
    if (std::optional<pf::Date> date = dateContentCreated()) coder.encodeDateForKey(*date, kDateKey);
}

// Each name must equal the class's className(), which is what the archiver writes; otherwise
// stored records no longer find their decoder.
void KRXHalvernAsset::registerArchiveClasses(pf::KeyedArchiveClassRegistry& registry) {
    registry.registerClass({"KRXHalvernAsset", decodeRecord<KRXHalvernAsset>});
    registry.registerClass({"KRXHalvernMyZFAsset", decodeRecord<KRXHalvernMyZFAsset>});
    registry.registerClass({"KRXHalvernSharedZFAsset", decodeRecord<KRXHalvernSharedZFAsset>});
}

bool KRXHalvernAsset::isSameKind(const pf::Object& other) const {
    return dynamic_cast<const KRXHalvernAsset*>(&other) != nullptr;
}

// The receiver's class decides what may match, so a personal and a shared record with the same
// identifier are unequal either way round.
bool KRXHalvernAsset::isEqual(const pf::Object& other) const {
    if (!isSameKind(other)) return false;
    // Each identifier is copied under its own lock, never both at once, so two threads comparing
    // the same pair in opposite order cannot deadlock.
    return static_cast<const KRXHalvernAsset&>(other).assetID() == assetID();
}

// Uses the identifier alone, like isEqual. Changing it while the record sits in a hashed
// collection would make the record unfindable there.
size_t KRXHalvernAsset::hash() const { return std::hash<std::string>()(assetID()); }

std::string KRXHalvernAsset::description() const { return descriptionPrefix() + assetID(); }

bool KRXHalvernMyZFAsset::isSameKind(const pf::Object& other) const {
    return dynamic_cast<const KRXHalvernMyZFAsset*>(&other) != nullptr;
}

bool KRXHalvernSharedZFAsset::isSameKind(const pf::Object& other) const {
    return dynamic_cast<const KRXHalvernSharedZFAsset*>(&other) != nullptr;
}
