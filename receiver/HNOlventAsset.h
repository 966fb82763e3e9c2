#pragma once

#include "media/model/GXXMLMediaAsset.h"

class HNLumoraMetadataRetrieval;

// The asset of a video a sender sends by URL: a dictionary asset whose keys the agent fills from
// the sender's parameters and metadata. While it plays, the title, artist and artwork embedded
// in the media come first.
class HNOlventAsset final : public GXXMLMediaAsset {
public:
    HNOlventAsset() = default;

    std::optional<std::string> title() const override;
    std::optional<std::string> artist() const override;
    pf::IRef<GXImageProxy> imageProxy() const override;

private:
    ~HNOlventAsset() override = default;

    // The active player when it plays this asset and reads embedded metadata; else none.
    HNLumoraMetadataRetrieval* _metadataRetriever(pf::Ref<pf::Object>* keepAlive) const;
};
