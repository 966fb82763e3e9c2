#pragma once

#include "media/model/GXBaseMediaAsset.h"
#include "platform/base/Date.h"

#include <optional>

// A photo or picture-like video asset; the streaming and photo assets fill it in.
class GXPhotoMediaAsset : public GXBaseMediaAsset {
public:
    explicit GXPhotoMediaAsset(pf::IRef<GXMediaProvider> provider) : GXBaseMediaAsset(std::move(provider)) {}

    // The faces found in the photo (an array, null or empty when none are known) and when it was
    // taken.
    virtual pf::Value faces() const { return {}; }
    virtual std::optional<pf::Date> dateTaken() const { return std::nullopt; }

protected:
    ~GXPhotoMediaAsset() override = default;
};
