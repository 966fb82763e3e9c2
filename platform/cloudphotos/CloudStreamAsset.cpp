#include "platform/cloudphotos/CloudStreamAsset.h"

#include "platform/base/Digest.h"
#include "platform/cloudphotos/CloudAssetCollection.h"

#include <limits>

namespace pf {

namespace {

// A non-negative integer no larger than `limit`, or nullopt.
std::optional<uint64_t> boundedInteger(const Value& value, uint64_t limit) {
    if (value.isNull()) return 0;
    if (!value.isInteger() || value.intValue() < 0 || uint64_t(value.intValue()) > limit) return std::nullopt;
    return uint64_t(value.intValue());
}

}  // namespace

Ref<CloudStreamAsset> CloudStreamAsset::assetWithJSON(const Value& json, const std::optional<Bytes>& masterAssetHash) {
    if (!json.isDictionary() || !json["hash"].isString()) return nullptr;
    std::optional<Bytes> hash = bytesFromHexString(json["hash"].stringValue());
    auto width = boundedInteger(json["width"], std::numeric_limits<uint32_t>::max());
    auto height = boundedInteger(json["height"], std::numeric_limits<uint32_t>::max());
    auto size = boundedInteger(json["size"], std::numeric_limits<int64_t>::max());
    auto mediaType = boundedInteger(json["mediaType"], 1000);
    if (!hash || hash->empty() || !width || !height || !size || !mediaType) return nullptr;
    if (!json["type"].isNull() && !json["type"].isString()) return nullptr;
    auto asset = make<CloudStreamAsset>();
    asset->setFileHash(*hash);
    asset->setMasterAssetHash(masterAssetHash ? *masterAssetHash : *hash);
    asset->setPixelSize(uint32_t(*width), uint32_t(*height));
    asset->setFileSize(*size);
    asset->setMediaAssetType(int(*mediaType));
    asset->setType(json["type"].stringValue());
    if (json["date"].isString()) {
        std::optional<Date> date = Date::fromISO8601(json["date"].stringValue());
        if (!date) return nullptr;
        asset->setContentDate(date);
    }
    return asset;
}

Ref<CloudStreamAsset> CloudStreamAsset::copy() const {
    auto asset = make<CloudStreamAsset>();
    asset->_pixelWidth = _pixelWidth;
    asset->_pixelHeight = _pixelHeight;
    asset->_fileSize = _fileSize;
    asset->_mediaAssetType = _mediaAssetType;
    asset->_contentDate = _contentDate;
    asset->_fileHash = _fileHash;
    asset->_masterAssetHash = _masterAssetHash;
    asset->_path = _path;
    asset->_type = _type;
    asset->_assetCollectionGUID = _assetCollectionGUID;
    asset->_albumGUID = _albumGUID;
    return asset;
}

std::string CloudStreamAsset::description() const {
    return "CloudStreamAsset " + hexString(_fileHash) + " " + std::to_string(_pixelWidth) + "x" +
           std::to_string(_pixelHeight);
}

CloudAssetCollection::CloudAssetCollection(std::string identifier, Ref<CloudStreamAsset> masterAsset,
                                           std::vector<Ref<CloudStreamAsset>> derivedAssets, bool deleted,
                                           std::string fileName)
    : _identifier(std::move(identifier)), _masterAsset(std::move(masterAsset)),
      _derivedAssets(std::move(derivedAssets)), _deleted(deleted), _fileName(std::move(fileName)) {}

Ref<CloudAssetCollection> CloudAssetCollection::collectionWithMasterAssetFileName(Ref<CloudStreamAsset> masterAsset,
                                                                                  std::string fileName) {
    return make<CloudAssetCollection>(std::string(), std::move(masterAsset), std::vector<Ref<CloudStreamAsset>>{},
                                      false, std::move(fileName));
}

Ref<CloudAssetCollection> CloudAssetCollection::collectionWithJSON(const Value& json) {
    if (!json.isDictionary() || !json["id"].isString() || json["id"].stringValue().empty()) return nullptr;
    Ref<CloudStreamAsset> master = CloudStreamAsset::assetWithJSON(json["master"], std::nullopt);
    if (!master) return nullptr;
    std::vector<Ref<CloudStreamAsset>> derived;
    for (const Value& entry : json["derived"].arrayValue()) {
        Ref<CloudStreamAsset> asset = CloudStreamAsset::assetWithJSON(entry, master->fileHash());
        if (!asset) return nullptr;
        derived.push_back(asset);
    }
    return make<CloudAssetCollection>(json["id"].stringValue(), master, std::move(derived),
                                      json["deleted"].boolValue(false));
}

}  // namespace pf
