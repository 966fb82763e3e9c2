#pragma once

#include "media/model/GXXMLMediaAsset.h"

class GXMovieTrailersProvider;

// One trailer of one movie at one resolution, read from a trailer feed: a dictionary-backed
// asset of the trailers provider.
class GXMovieTrailer final : public GXXMLMediaAsset {
public:
    explicit GXMovieTrailer(pf::IRef<GXMediaProvider> provider);
    static pf::Ref<GXMovieTrailer> movieTrailerFromMediaProvider(const pf::Ref<GXMovieTrailersProvider>& provider);

    pf::Ref<GXMediaType> mediaType() const override;
    // The library's sort form of the title, else the title.
    std::optional<std::string> titleForSorting() const override;

private:
    ~GXMovieTrailer() override;
};
