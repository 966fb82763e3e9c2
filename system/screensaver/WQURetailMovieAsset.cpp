#include "system/screensaver/WQURetailMovieAsset.h"

#include "media/model/GXMediaType.h"

WQURetailMovieAsset::WQURetailMovieAsset(pf::URL mediaURL) : GXBaseMediaAsset(nullptr), _mediaURL(std::move(mediaURL)) {}

WQURetailMovieAsset::~WQURetailMovieAsset() = default;

pf::Ref<GXMediaType> WQURetailMovieAsset::mediaType() const { return GXMediaType::movieTrailer(); }
