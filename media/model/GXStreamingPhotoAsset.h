#pragma once

#include "media/model/GXKRXMediaItem.h"
#include "media/model/GXPhotoMediaAsset.h"

class KRXDataClient;
class KRXDataCollection;
class KRXDataObject;

// A photo (or video) that lives on the data server (cloud photos, a computer's photo library,
// album covers, photos sent to the box), or a data-server collection standing as one photo. Values
// are read from the wrapped object on every call; the art id is looked up once. Marked for the
// screen saver, its artwork goes to the screen saver's cache. Main thread.
class GXStreamingPhotoAsset : public GXPhotoMediaAsset, public GXKRXMediaItem {
public:
    GXStreamingPhotoAsset(pf::Ref<KRXDataItem> item, pf::Ref<KRXDataCollection> collection,
                          pf::Ref<KRXDataClient> client);
    static pf::Ref<GXStreamingPhotoAsset> assetWithKRXMediaItemDataClient(pf::Ref<KRXDataItem> item,
                                                                          pf::Ref<KRXDataClient> client);
    static pf::Ref<GXStreamingPhotoAsset> initWithKRXMediaCollectionDataClient(pf::Ref<KRXDataCollection> collection,
                                                                               pf::Ref<KRXDataClient> client);
    // A proxy of the data server over the asset's item (or collection); the group type is the
    // server's and changes nothing here.
    static pf::IRef<GXImageProxy> newImageProxyForStreamingPhotoAssetWithGroupType(const GXStreamingPhotoAsset& asset,
                                                                                  int32_t groupType);

    const pf::Ref<KRXDataItem>& mediaItem() const { return _mediaItem; }
    const pf::Ref<KRXDataCollection>& mediaCollection() const { return _mediaCollection; }
    const pf::Ref<KRXDataClient>& dataClient() const { return _dataClient; }
    bool useForScreenSaver() const { return _useForScreenSaver; }
    void setUseForScreenSaver(bool use) { _useForScreenSaver = use; }

    pf::Ref<KRXDataItem> mediaItemRef() const override { return _mediaItem; }
    // A cloud photo is never local; others are while marked for the screen saver.
    bool isLocal() const override;
    pf::Ref<pf::Object> preferredImageManager() const override;
    std::optional<pf::Date> dateTaken() const override;
    pf::IRef<GXImageProxy> imageProxy() const override;
    pf::IRef<GXImageProxy> subImageProxyWithRect(const pf::Rect& rect) const override;
    pf::Value faces() const override;
    // The face of that face album with 60 % of its size added on each side, kept inside the
    // picture; the zero rectangle when none matches.
    pf::Rect faceRectForFaceCollectionID(const std::string& faceCollectionID) const override;
    static pf::Rect _paddedFaceRectFromFaceRect(const pf::Rect& rect);
    pf::Ref<GXMediaType> mediaType() const override;
    std::optional<std::string> mediaURL() const override;
    bool hasVideoContent() const override;

protected:
    ~GXStreamingPhotoAsset() override;
    std::optional<std::string> artIDWhenNoneIsStored() const override;

private:
    pf::Ref<KRXDataObject> wrapped() const;

    const pf::Ref<KRXDataItem> _mediaItem;
    const pf::Ref<KRXDataCollection> _mediaCollection;
    const pf::Ref<KRXDataClient> _dataClient;
    bool _useForScreenSaver = false;
};
