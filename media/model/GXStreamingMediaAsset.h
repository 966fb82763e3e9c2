#pragma once

#include "media/model/GXBaseMediaAsset.h"
#include "media/model/GXKRXMediaItem.h"

// An asset over a data-server item: what lists of the data clients play.
class GXStreamingMediaAsset : public GXBaseMediaAsset, public GXKRXMediaItem {
public:
    // Null without an item.
    static pf::Ref<GXStreamingMediaAsset> streamingMediaAssetWithMediaItem(pf::Ref<KRXDataItem> item);

    explicit GXStreamingMediaAsset(pf::Ref<KRXDataItem> item);

    pf::Ref<KRXDataItem> mediaItemRef() const override { return _item; }
    // The media type of the item's data type.
    pf::Ref<GXMediaType> mediaType() const override;

protected:
    ~GXStreamingMediaAsset() override;

private:
    const pf::Ref<KRXDataItem> _item;
};
