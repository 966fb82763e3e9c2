#include "platform/cloudphotos/CloudStreamAsset.h"

#include "platform/base/Digest.h"
#include "platform/base/Strings.h"
#include "platform/cloudphotos/CloudAssetCollection.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/PropertyList.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace pf {

namespace {

// A non-negative integer no larger than `limit`, or nullopt.
std::optional<uint64_t> boundedInteger(const Value& value, uint64_t limit) {
    if (value.isNull()) return 0;
    if (!value.isInteger() || value.intValue() < 0 || uint64_t(value.intValue()) > limit) return std::nullopt;
    return uint64_t(value.intValue());
}

// The stored form's keys.
constexpr const char* kMasterHashKey = "masterAssetHash";
constexpr const char* kFileHashKey = "fileHash";
constexpr const char* kFileSizeKey = "fileSize";
constexpr const char* kPixelWidthKey = "pixelWidth";
constexpr const char* kPixelHeightKey = "pixelHeight";
constexpr const char* kMediaAssetTypeKey = "mediaAssetType";
constexpr const char* kContentDateKey = "contentDate";
constexpr const char* kFileNameKey = "fileName";
constexpr const char* kTypeKey = "type";

// A uniform type name ("public.jpeg"): printable ASCII without spaces, so that every form it is
// kept in can write it again.
bool isTypeName(const std::string& text) {
    return text.size() <= 255 &&
           std::all_of(text.begin(), text.end(), [](unsigned char c) { return c > 0x20 && c < 0x7f; });
}

// Stored counts are present: a missing one is as wrong as a negative one.
std::optional<uint64_t> storedCount(const Value& value, uint64_t limit) {
    if (!value.isInteger() || value.intValue() < 0 || uint64_t(value.intValue()) > limit) return std::nullopt;
    return uint64_t(value.intValue());
}

}  // namespace

bool CloudStreamAsset::isStorableDate(const Date& date) {
    double seconds = std::floor(date.timeIntervalSinceReferenceDate());
    return std::isfinite(seconds) && seconds >= double(std::numeric_limits<int32_t>::min()) &&
           seconds <= double(std::numeric_limits<int32_t>::max());
}

Value CloudStreamAsset::storedDictionary(const std::string& streamFolder) const {
    Value stored = Value::dictionary({
        {kMasterHashKey, _masterAssetHash},
        {kFileHashKey, _fileHash},
        {kFileSizeKey, int64_t(std::min<uint64_t>(_fileSize, uint64_t(std::numeric_limits<int64_t>::max())))},
        {kPixelWidthKey, int64_t(_pixelWidth)},
        {kPixelHeightKey, int64_t(_pixelHeight)},
        {kMediaAssetTypeKey, int64_t(_mediaAssetType)},
        {kTypeKey, _type},
    });
    if (_contentDate) stored.setObjectForKey(*_contentDate, kContentDateKey);
    if (!_path.empty() && !streamFolder.empty()) {
        std::string prefix = streamFolder + "/";
        if (_path.rfind(prefix, 0) == 0 && isSafeFileName(_path.substr(prefix.size())))
            stored.setObjectForKey(_path.substr(prefix.size()), kFileNameKey);
    }
    return stored;
}

Ref<CloudStreamAsset> CloudStreamAsset::assetWithStoredDictionary(const Value& stored,
                                                                  const std::string& streamFolder) {
    if (!stored.isDictionary()) return nullptr;
    const Value& master = stored[kMasterHashKey];
    const Value& file = stored[kFileHashKey];
    auto size = storedCount(stored[kFileSizeKey], uint64_t(std::numeric_limits<int64_t>::max()));
    auto width = storedCount(stored[kPixelWidthKey], std::numeric_limits<uint32_t>::max());
    auto height = storedCount(stored[kPixelHeightKey], std::numeric_limits<uint32_t>::max());
    auto mediaType = storedCount(stored[kMediaAssetTypeKey], 1000);
    const Value& type = stored[kTypeKey];
    const Value& date = stored[kContentDateKey];
    const Value& fileName = stored[kFileNameKey];
    if (!master.isData() || master.dataValue().empty() || !file.isData() || !size || !width || !height ||
        !mediaType || !type.isString() || !isTypeName(type.stringValue()) ||
        !(date.isNull() || (date.isDate() && isStorableDate(date.dateValue()))) ||
        !(fileName.isNull() || fileName.isString()))
        return nullptr;
    std::string path;
    if (fileName.isString()) {
        if (streamFolder.empty()) return nullptr;
        path = childPath(streamFolder, fileName.stringValue());
        if (path.empty()) return nullptr;
    }
    auto asset = make<CloudStreamAsset>();
    asset->setMasterAssetHash(master.dataValue());
    asset->setFileHash(file.dataValue());
    asset->setFileSize(*size);
    asset->setPixelSize(uint32_t(*width), uint32_t(*height));
    asset->setMediaAssetType(int(*mediaType));
    asset->setType(type.stringValue());
    if (date.isDate()) asset->setContentDate(date.dateValue());
    asset->setPath(path);
    return asset;
}

std::optional<Bytes> CloudStreamAsset::storedData(const std::string& streamFolder) const {
    return dataWithPropertyList(storedDictionary(streamFolder), PropertyListFormat::Binary);
}

Ref<CloudStreamAsset> CloudStreamAsset::assetWithStoredData(const Bytes& data, const std::string& streamFolder) {
    return assetWithStoredDictionary(propertyListWithData(data), streamFolder);
}

Ref<CloudStreamAsset> CloudStreamAsset::assetWithJSON(const Value& json, const std::optional<Bytes>& masterAssetHash) {
    if (!json.isDictionary() || !json["hash"].isString()) return nullptr;
    std::optional<Bytes> hash = bytesFromHexString(json["hash"].stringValue());
    auto width = boundedInteger(json["width"], std::numeric_limits<uint32_t>::max());
    auto height = boundedInteger(json["height"], std::numeric_limits<uint32_t>::max());
    auto size = boundedInteger(json["size"], std::numeric_limits<int64_t>::max());
    auto mediaType = boundedInteger(json["mediaType"], 1000);
    if (!hash || hash->empty() || !width || !height || !size || !mediaType) return nullptr;
    if (!json["type"].isNull() && !(json["type"].isString() && isTypeName(json["type"].stringValue()))) return nullptr;
    auto asset = make<CloudStreamAsset>();
    asset->setFileHash(*hash);
    asset->setMasterAssetHash(masterAssetHash ? *masterAssetHash : *hash);
    asset->setPixelSize(uint32_t(*width), uint32_t(*height));
    asset->setFileSize(*size);
    asset->setMediaAssetType(int(*mediaType));
    asset->setType(json["type"].stringValue());
    if (json["date"].isString()) {
        std::optional<Date> date = Date::fromISO8601(json["date"].stringValue());
        if (!date || !isStorableDate(*date)) return nullptr;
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
    // The identifier names a database row and an image file: text without NULs.
    if (!json.isDictionary() || !json["id"].isString() || json["id"].stringValue().empty() ||
        json["id"].stringValue().find('\0') != std::string::npos || !isValidUTF8(json["id"].stringValue()))
        return nullptr;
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
