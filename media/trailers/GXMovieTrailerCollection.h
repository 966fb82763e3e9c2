#pragma once

#include "media/model/GXBaseMediaCollection.h"

#include <mutex>
#include <vector>

class GXMovieTrailer;
class KRXImage;

// The trailers of one movie, one per resolution's feed; its values are those of the trailer
// added first. The provider never leaves one empty.
class GXMovieTrailerCollection final : public GXBaseMediaCollection {
public:
    explicit GXMovieTrailerCollection(pf::IRef<GXMediaProvider> provider);

    void addObject(const pf::Ref<GXMovieTrailer>& trailer);
    std::vector<pf::IRef<GXMediaAsset>> mediaAssets() const override;
    int32_t count() const override;
    pf::Ref<GXMediaCollectionType> collectionType() const override;
    bool isCompilation() const override { return false; }
    // The first trailer's assetID.
    std::optional<std::string> collectionID() const override;
    std::optional<std::string> title() const override;
    std::optional<std::string> titleForSorting() const override;
    std::optional<std::string> artist() const override;
    std::optional<std::string> artistForSorting() const override;
    int32_t duration() const override;
    pf::Ref<GXMediaType> mediaType() const override;
    bool isLocal() const override;
    pf::Value primaryGenre() const;
    pf::Ref<KRXImage> coverArt() const;
    bool hasCoverArt() const;

private:
    ~GXMovieTrailerCollection() override;
    pf::Ref<GXMovieTrailer> first() const;

    mutable std::mutex _lock;
    std::vector<pf::Ref<GXMovieTrailer>> _mediaAssets;
};
