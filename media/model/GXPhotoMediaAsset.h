#pragma once

#include "media/model/GXBaseMediaAsset.h"

// A photo or picture-like video asset; the streaming and photo assets fill it in.
class GXPhotoMediaAsset : public GXBaseMediaAsset {
public:
    explicit GXPhotoMediaAsset(pf::IRef<GXMediaProvider> provider) : GXBaseMediaAsset(std::move(provider)) {}

protected:
    ~GXPhotoMediaAsset() override = default;
};
