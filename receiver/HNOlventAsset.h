#pragma once

#include "media/model/GXXMLMediaAsset.h"

// The asset of a video a sender sends by URL: a dictionary asset whose keys the agent fills from
// the sender's parameters and metadata.
class HNOlventAsset final : public GXXMLMediaAsset {
public:
    HNOlventAsset() = default;

private:
    ~HNOlventAsset() override = default;
};
