#pragma once

#include "platform/base/Error.h"
#include "platform/base/Object.h"
#include "platform/media/MediaTime.h"

class PFAsset;

namespace pf {

class Image;

// Pictures of an asset's video at given times, one at a time, opened afresh for each; the call
// blocks (bounded) until the picture is decoded, so it belongs off the main thread for anything
// but single frames.
class AssetImageGenerator final : public Object {
public:
    static Ref<AssetImageGenerator> assetImageGeneratorWithAsset(Ref<PFAsset> asset);
    explicit AssetImageGenerator(Ref<PFAsset> asset);

    // Null with an error when the asset has no picture there or cannot be opened.
    Ref<Image> copyImageAtTimeActualTimeError(MediaTime time, MediaTime* actualTime, Ref<Error>* error = nullptr);

private:
    ~AssetImageGenerator() override;
    Ref<PFAsset> _asset;
};

}  // namespace pf
