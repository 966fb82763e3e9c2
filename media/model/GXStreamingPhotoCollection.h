#pragma once

#include "media/model/GXBaseMediaCollection.h"

class KRXDataClient;
class KRXDataCollection;

// A photo collection over a data-server collection (a computer's shared photo library, the cloud
// photo service): its assets are the collection's photos.
class GXStreamingPhotoCollection : public GXBaseMediaCollection {
public:
    GXStreamingPhotoCollection(pf::Ref<KRXDataCollection> collection, pf::Ref<KRXDataClient> client);

    std::vector<pf::IRef<GXMediaAsset>> mediaAssets() const override;
    // The data client that serves the collection.
    const pf::Ref<KRXDataClient>& dataClient() const { return _dataClient; }
    // The platform data collection wrapped.
    const pf::Ref<KRXDataCollection>& krxCollection() const { return _krxCollection; }

protected:
    ~GXStreamingPhotoCollection() override;

private:
    const pf::Ref<KRXDataCollection> _krxCollection;
    const pf::Ref<KRXDataClient> _dataClient;
};
