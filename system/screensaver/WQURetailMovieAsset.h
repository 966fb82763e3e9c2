#pragma once

#include "media/model/GXBaseMediaAsset.h"
#include "platform/foundation/URL.h"

// The store demo's attract-loop movie, a file on the box, as the players see a movie trailer.
class WQURetailMovieAsset final : public GXBaseMediaAsset {
public:
    explicit WQURetailMovieAsset(pf::URL mediaURL);

    // The file URL's absolute string, also as the asset's identifier.
    std::optional<std::string> mediaURL() const override { return _mediaURL.absoluteString(); }
    std::optional<std::string> assetID() const override { return _mediaURL.absoluteString(); }
    pf::Ref<GXMediaType> mediaType() const override;
    bool hasVideoContent() const override { return true; }

private:
    ~WQURetailMovieAsset() override;

    const pf::URL _mediaURL;
};
