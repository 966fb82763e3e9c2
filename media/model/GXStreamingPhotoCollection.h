#pragma once

#include "media/model/GXPhotoMediaCollection.h"

class GXStreamingPhotoAsset;
class KRXDataClient;
class KRXDataCollection;
class KRXDataItem;

// A photo collection over the data server: a data collection (an album, an event, a computer's
// whole library, a cloud photo stream), the items a query answered, or assets made already. Its
// values are read from the data collection on every call; the assets and the collection type are
// worked out once. Marked for the screen saver, its assets (made after the mark) and artwork use
// the screen saver's cache. Main thread.
class GXStreamingPhotoCollection : public GXPhotoMediaCollection {
public:
    GXStreamingPhotoCollection(pf::Ref<KRXDataCollection> collection, pf::Ref<KRXDataClient> client);
    static pf::Ref<GXStreamingPhotoCollection> collectionWithKRXMediaCollection(pf::Ref<KRXDataCollection> collection);
    // The client is the first item's.
    static pf::Ref<GXStreamingPhotoCollection> collectionWithKRXMediaItems(std::vector<pf::Ref<KRXDataItem>> items);
    static pf::Ref<GXStreamingPhotoCollection> initWithKRXItemsDataClient(std::vector<pf::Ref<KRXDataItem>> items,
                                                                         pf::Ref<KRXDataClient> client);
    static pf::Ref<GXStreamingPhotoCollection> initWithStreamingAssetsDataClient(
        std::vector<pf::Ref<GXStreamingPhotoAsset>> assets, pf::Ref<KRXDataClient> client);
    // The same for the values a query answered (data items among them) and for a collection that
    // may be missing, as the screen saver reads them.
    static pf::Ref<GXStreamingPhotoCollection> initWithZOVItemsDataClient(const pf::Value& items,
                                                                         pf::Ref<KRXDataClient> client);
    static pf::Ref<GXStreamingPhotoCollection> collectionWithZOVMediaCollection(pf::Ref<KRXDataCollection> collection);

    pf::IRef<GXImageProxy> imageProxy() const override;
    // The identifier set, else the data collection's, as text.
    std::optional<std::string> collectionID() const override;
    int32_t count() const override;
    std::vector<pf::IRef<GXMediaAsset>> mediaAssets() const override;
    // The assets that are photos, in order: the videos drop out.
    std::vector<pf::IRef<GXMediaAsset>> photoAssets() const override;
    pf::Ref<GXMediaCollectionType> collectionType() const override;
    std::optional<std::string> title() const override { return collectionName(); }
    std::optional<std::string> collectionName() const override;
    std::optional<std::string> keyAssetID() const override;
    bool isLibrary() const override;
    bool isLocal() const override { return false; }
    std::vector<pf::Ref<GXMediaType>> mediaTypes() const override;
    pf::Ref<pf::Object> preferredImageManager() const;
    // {"KRXDataPropertyID": the data collection's identifier}; null without a data collection.
    pf::Value archivableCollectionInfo() const override;
    std::string description() const override;

    bool useForScreenSaver() const { return _useForScreenSaver; }
    void setUseForScreenSaver(bool use) { _useForScreenSaver = use; }
    const pf::Ref<KRXDataClient>& dataClient() const { return _dataClient; }
    const pf::Ref<KRXDataCollection>& krxCollection() const { return _krxCollection; }

protected:
    ~GXStreamingPhotoCollection() override;

private:
    const pf::Ref<KRXDataCollection> _krxCollection;
    const pf::Ref<KRXDataClient> _dataClient;
    std::vector<pf::Ref<KRXDataItem>> _krxItems;
    mutable std::optional<std::vector<pf::IRef<GXMediaAsset>>> _assets;
    mutable pf::Ref<GXMediaCollectionType> _type;
    bool _useForScreenSaver = false;
};
