/*
 * Supplies what sets a trailer apart from other XML-backed assets: its media type and the title it
 * is sorted by.
 */
#include "media/trailers/GXMovieTrailer.h"

#include "media/model/GXMediaType.h"
#include "media/player/GXLumoraLibraryUtilitiesAccess.h"
#include "media/trailers/GXMovieTrailersProvider.h"

GXMovieTrailer::GXMovieTrailer(pf::IRef<GXMediaProvider> provider) : GXXMLMediaAsset(std::move(provider)) {}

GXMovieTrailer::~GXMovieTrailer() = default;

pf::Ref<GXMovieTrailer> GXMovieTrailer::movieTrailerFromMediaProvider(const pf::Ref<GXMovieTrailersProvider>& provider) {
    return pf::make<GXMovieTrailer>(pf::IRef<GXMediaProvider>(provider));
}

pf::Ref<GXMediaType> GXMovieTrailer::mediaType() const { return GXMediaType::movieTrailer(); }

std::optional<std::string> GXMovieTrailer::titleForSorting() const {
    std::optional<std::string> name = title();
    if (!name) return std::nullopt;
    // The library's form is optional; when it gives none, the plain title is used, so a titled
    // trailer has a sort title either way.
    if (auto sorted = GXLumoraLibraryUtilitiesAccess::sharedInstance()->sortStringForString(*name)) return sorted;
    return name;
}
