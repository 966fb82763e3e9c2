#pragma once

#include "media/model/GXStreamingMediaAsset.h"

class KRXHalvernSharedFotorillItem;

// A video of a shared album, played as a streaming asset whose URL the cloud photo data client
// resolves.
class KRXHalvernVideoMediaAsset final : public GXStreamingMediaAsset {
public:
    static pf::Ref<KRXHalvernVideoMediaAsset> mediaAssetWithHalvernVideo(const pf::Ref<KRXHalvernSharedFotorillItem>& item);
    // Such assets are made only from a shared-album video.
    static pf::Ref<GXStreamingMediaAsset> streamingMediaAssetWithMediaItem(pf::Ref<KRXDataItem>) { return nullptr; }

    explicit KRXHalvernVideoMediaAsset(pf::Ref<KRXDataItem> item) : GXStreamingMediaAsset(std::move(item)) {}

    // Asks the item's cloud photo client for the URL and keeps it on the item, whatever it is;
    // an item of another client resolves nothing and reports no error. The completion may be null.
    void resolveMediaURL(Completion completion) override;

protected:
    ~KRXHalvernVideoMediaAsset() override = default;
};
