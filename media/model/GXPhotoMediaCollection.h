#pragma once

#include "media/model/GXBaseMediaCollection.h"
#include "platform/base/Value.h"

// A photo collection of given assets, made whole: photos a caller already holds (built-in sets,
// photos named by URL). The dictionary it is made with is what it archives.
class GXPhotoMediaCollection : public GXBaseMediaCollection {
public:
    explicit GXPhotoMediaCollection(pf::Value collectionInfo);

    std::vector<pf::IRef<GXMediaAsset>> mediaAssets() const override { return _assets; }
    void setMediaAssets(std::vector<pf::IRef<GXMediaAsset>> assets) { _assets = std::move(assets); }
    std::optional<std::string> collectionID() const override { return _collectionID; }
    void setCollectionID(std::optional<std::string> identifier) { _collectionID = std::move(identifier); }
    std::optional<std::string> title() const override { return _collectionName; }
    const std::optional<std::string>& collectionName() const { return _collectionName; }
    void setCollectionName(std::optional<std::string> name) { _collectionName = std::move(name); }
    std::vector<pf::Ref<GXMediaType>> mediaTypes() const override;
    pf::Value archivableCollectionInfo() const override { return _collectionInfo; }

protected:
    ~GXPhotoMediaCollection() override;

private:
    const pf::Value _collectionInfo;
    std::vector<pf::IRef<GXMediaAsset>> _assets;
    std::optional<std::string> _collectionID;
    std::optional<std::string> _collectionName;
};
