#pragma once

#include "media/model/GXXMLMediaAsset.h"

#include <atomic>

// The item of a web feed (and, below it, the store's podcast episode).
class GXRSSMediaAsset : public GXXMLMediaAsset {
public:
    static pf::Ref<GXRSSMediaAsset> mediaAssetFromMediaProvider(pf::IRef<GXMediaProvider> provider);
    using GXXMLMediaAsset::GXXMLMediaAsset;

    // Feeds write fractional seconds; rounded to the nearest second, halves away from zero.
    int32_t duration() const override;
    // Only a song preview is audio-only.
    bool hasVideoContent() const override;
    pf::Ref<KRXImage> coverArt() const override;

    // Set by the store catalog on the assets it makes for its offers.
    bool needsVolumeFading() const { return _needsVolumeFading; }
    void setNeedsVolumeFading(bool fading) { _needsVolumeFading = fading; }

protected:
    ~GXRSSMediaAsset() override;

private:
    std::atomic<bool> _needsVolumeFading{false};
};
