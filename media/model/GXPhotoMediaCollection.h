#pragma once

#include "media/model/GXBaseMediaCollection.h"
#include "platform/base/Date.h"
#include "platform/base/Value.h"

#include <mutex>
#include <optional>
#include <string>
#include <vector>

class GXMediaAsset;

// An album, event or other set of photo assets with a name, a key asset and a date, made whole
// from what a caller already holds (built-in sets, photos named by URL). The dictionary it is
// made with is what it archives. Creators may fill it on a background thread while views read
// it, so the strings, the assets and the date's computation are guarded by its own lock.
class GXPhotoMediaCollection : public GXBaseMediaCollection {
public:
    explicit GXPhotoMediaCollection(pf::Value collectionInfo);
    static pf::Ref<GXPhotoMediaCollection> collectionWithCollectionInfo(pf::Value collectionInfo);

    std::vector<pf::IRef<GXMediaAsset>> mediaAssets() const override;
    void setMediaAssets(std::vector<pf::IRef<GXMediaAsset>> assets);
    // The assets that are photos; a plain collection holds nothing else.
    virtual std::vector<pf::IRef<GXMediaAsset>> photoAssets() const { return mediaAssets(); }
    std::optional<std::string> collectionID() const override;
    void setCollectionID(std::optional<std::string> identifier);
    std::optional<std::string> title() const override { return collectionName(); }
    virtual std::optional<std::string> collectionName() const;
    // Stored without the blanks and line breaks around it.
    void setCollectionName(std::optional<std::string> name);
    virtual std::optional<std::string> keyAssetID() const;
    void setKeyAssetID(std::optional<std::string> identifier);
    std::optional<std::string> collectionDescription() const;
    void setCollectionDescription(std::optional<std::string> text);
    pf::Ref<GXMediaCollectionType> collectionType() const override;
    void setCollectionType(pf::Ref<GXMediaCollectionType> type);
    // The latest date a photo was taken, worked out once and again after the assets change.
    std::optional<pf::Date> date() const override;
    void setDate(std::optional<pf::Date> date);
    pf::Value collectionInfo() const;
    void setCollectionInfo(pf::Value info);
    // The asset whose assetID is keyAssetID.
    pf::IRef<GXMediaAsset> keyAsset() const;
    std::vector<pf::Ref<GXMediaType>> mediaTypes() const override;
    pf::Value archivableCollectionInfo() const override { return collectionInfo(); }
    pf::Value playbackOptions() const { return {}; }
    virtual bool isLibrary() const { return false; }

    // Equal to a photo collection with the same identifier and name; always to itself.
    bool isEqual(const pf::Object& other) const override;
    size_t hash() const override;

protected:
    ~GXPhotoMediaCollection() override;
    std::recursive_mutex& lock() const { return _lock; }

private:
    mutable std::recursive_mutex _lock;
    pf::Value _collectionInfo;
    std::vector<pf::IRef<GXMediaAsset>> _assets;
    std::optional<std::string> _collectionID;
    std::optional<std::string> _collectionName;
    std::optional<std::string> _keyAssetID;
    std::optional<std::string> _description;
    pf::Ref<GXMediaCollectionType> _collectionType;
    // Seconds since the reference date; 0 means not known yet.
    mutable double _date = 0;
    mutable bool _dateCalculated = false;
};
