#pragma once

#include "platform/base/Date.h"
#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <cstdint>
#include <optional>
#include <string>

namespace pf {

// Stand-in for the platform cloud photo framework (the box has none): one rendition of a photo
// or video of the cloud photo service, with the metadata the service sends. Set up before it is
// shared; read-only afterwards.
class CloudStreamAsset final : public Object {
public:
    // The framework's media-asset kinds; 4, 6 and 7 are its three video kinds.
    static constexpr int kMediaAssetTypeImage = 1;
    static constexpr int kMediaAssetTypeThumbnail = 2;
    static constexpr int kMediaAssetTypeVideoPoster = 3;
    static constexpr int kMediaAssetTypeVideoLow = 4;
    static constexpr int kMediaAssetTypeVideoMedium = 6;
    static constexpr int kMediaAssetTypeVideoHigh = 7;

    CloudStreamAsset() = default;

    // From the service's JSON ("hash", "width", "height", "size", "mediaType", "date", "type");
    // null when a field has the wrong type, a number is negative or too large, or "hash" is not
    // hex. `masterAssetHash` is the hash of the collection's master (its own for the master).
    static Ref<CloudStreamAsset> assetWithJSON(const Value& json, const std::optional<Bytes>& masterAssetHash);
    Ref<CloudStreamAsset> copy() const;

    // The stored form, a dictionary of fixed keys: the hashes, sizes, kind, content date and type,
    // and the downloaded file only by its name inside `streamFolder` (a file anywhere else is not
    // recorded). Reading it back checks every value and puts the file in `streamFolder` again;
    // null when a value has the wrong type, is out of range or names no file of that folder.
    Value storedDictionary(const std::string& streamFolder) const;
    static Ref<CloudStreamAsset> assetWithStoredDictionary(const Value& stored, const std::string& streamFolder);
    // The same as a binary property list.
    std::optional<Bytes> storedData(const std::string& streamFolder) const;
    static Ref<CloudStreamAsset> assetWithStoredData(const Bytes& data, const std::string& streamFolder);
    // Whether a stored form can hold the date: whole seconds within 32 bits of the reference date
    // (1933 to 2069). Dates outside it are refused on the way in, so nothing read fails to store.
    static bool isStorableDate(const Date& date);

    uint32_t pixelWidth() const { return _pixelWidth; }
    uint32_t pixelHeight() const { return _pixelHeight; }
    void setPixelSize(uint32_t width, uint32_t height) {
        _pixelWidth = width;
        _pixelHeight = height;
    }
    uint64_t fileSize() const { return _fileSize; }
    void setFileSize(uint64_t size) { _fileSize = size; }
    int mediaAssetType() const { return _mediaAssetType; }
    void setMediaAssetType(int type) { _mediaAssetType = type; }
    const std::optional<Date>& contentDate() const { return _contentDate; }
    void setContentDate(std::optional<Date> date) { _contentDate = date; }
    // The hash of the file this rendition is, by which the service serves it.
    const Bytes& fileHash() const { return _fileHash; }
    void setFileHash(Bytes hash) { _fileHash = std::move(hash); }
    // The hash of the collection's master: what names the photo to the service.
    const Bytes& masterAssetHash() const { return _masterAssetHash; }
    void setMasterAssetHash(Bytes hash) { _masterAssetHash = std::move(hash); }
    // Where the downloaded file is; "" until downloaded.
    const std::string& path() const { return _path; }
    void setPath(std::string path) { _path = std::move(path); }
    // The file's uniform type ("public.jpeg").
    const std::string& type() const { return _type; }
    void setType(std::string type) { _type = std::move(type); }
    // Album renditions only: the collection and album they belong to.
    const std::string& assetCollectionGUID() const { return _assetCollectionGUID; }
    void setAssetCollectionGUID(std::string guid) { _assetCollectionGUID = std::move(guid); }
    const std::string& albumGUID() const { return _albumGUID; }
    void setAlbumGUID(std::string guid) { _albumGUID = std::move(guid); }

    std::string description() const override;

private:
    ~CloudStreamAsset() override = default;

    uint32_t _pixelWidth = 0;
    uint32_t _pixelHeight = 0;
    uint64_t _fileSize = 0;
    int _mediaAssetType = 0;
    std::optional<Date> _contentDate;
    Bytes _fileHash;
    Bytes _masterAssetHash;
    std::string _path;
    std::string _type;
    std::string _assetCollectionGUID;
    std::string _albumGUID;
};

}  // namespace pf
