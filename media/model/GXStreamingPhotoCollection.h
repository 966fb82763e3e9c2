#pragma once

#include "media/model/GXBaseMediaCollection.h"

class KRXDataClient;
class KRXDataCollection;

// A photo collection over a data-server collection (a computer's shared photo library, the cloud
// photo service): its assets are the collection's photos.
class GXStreamingPhotoCollection : public GXBaseMediaCollection {
public:
    GXStreamingPhotoCollection(pf::Ref<KRXDataCollection> collection, pf::Ref<KRXDataClient> client);
    // A collection of the items a query answered (data items of the client), in their order.
    static pf::Ref<GXStreamingPhotoCollection> initWithZOVItemsDataClient(const pf::Value& items,
                                                                         pf::Ref<KRXDataClient> client);
    static pf::Ref<GXStreamingPhotoCollection> collectionWithZOVMediaCollection(pf::Ref<KRXDataCollection> collection);

    std::vector<pf::IRef<GXMediaAsset>> mediaAssets() const override;
    // The data collection's identifier, as text.
    std::optional<std::string> collectionID() const override;
    // {"KRXDataPropertyID": the data collection's identifier}; null without a data collection.
    pf::Value archivableCollectionInfo() const override;
    // The screen saver shows these photos (they come from its own query).
    bool useForScreenSaver() const { return _useForScreenSaver; }
    void setUseForScreenSaver(bool use) { _useForScreenSaver = use; }
    // The data client that serves the collection.
    const pf::Ref<KRXDataClient>& dataClient() const { return _dataClient; }
    // The platform data collection wrapped.
    const pf::Ref<KRXDataCollection>& krxCollection() const { return _krxCollection; }

protected:
    ~GXStreamingPhotoCollection() override;

private:
    const pf::Ref<KRXDataCollection> _krxCollection;
    const pf::Ref<KRXDataClient> _dataClient;
    // The items given at creation; null for a collection over a data collection.
    pf::Value _items;
    bool _useForScreenSaver = false;
};
