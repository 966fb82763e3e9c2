#pragma once

#include "media/images/GXImageLoader.h"

// The parade's image loader: pictures enter the queue at most 600 x 600, cut free of letterbox
// bars when asked, so the compositor moves a handful of small bitmaps.
class GXMediaParadeProvider : public GXImageLoader {
public:
    static constexpr double kMaximumSide = 600;

    GXMediaParadeProvider() = default;

    bool deletterboxAssetArtwork() const { return _artworkNeedsDeletterboxing; }
    void setDeletterboxAssetArtwork(bool deletterbox) { _artworkNeedsDeletterboxing = deletterbox; }

    bool isImageFinalForm(const KRXImage& image) const override;
    pf::Ref<KRXImage> finalFormForImage(const pf::Ref<KRXImage>& image) const override;

protected:
    ~GXMediaParadeProvider() override;

private:
    // Read by the worker that converts images; set on the main thread before loading starts.
    std::atomic<bool> _artworkNeedsDeletterboxing{false};
};
