/*
 * Keeps a movie's trailers in the order they were added and answers questions about the movie from
 * the first of them. The getters go through first(), which takes the lock just long enough to copy
 * a reference, and then ask that trailer without holding it. With no trailer they fall back to
 * none, zero, false or a default type.
 */
#include "media/trailers/GXMovieTrailerCollection.h"

#include "media/model/GXMediaCollectionType.h"
#include "media/model/GXMediaType.h"
#include "media/trailers/GXMovieTrailer.h"
#include "platform/services/KRXImage.h"

GXMovieTrailerCollection::GXMovieTrailerCollection(pf::IRef<GXMediaProvider> provider)
    : GXBaseMediaCollection(std::move(provider)) {}

GXMovieTrailerCollection::~GXMovieTrailerCollection() = default;

void GXMovieTrailerCollection::addObject(const pf::Ref<GXMovieTrailer>& trailer) {
    // Null trailers are dropped here, so the getters need to check only for an empty list.
    if (!trailer) return;
    std::lock_guard guard(_lock);
    _mediaAssets.push_back(trailer);
}

pf::Ref<GXMovieTrailer> GXMovieTrailerCollection::first() const {
    // The mutex is not recursive: calling first() from a method that already holds _lock would
    // deadlock.
    std::lock_guard guard(_lock);
    return _mediaAssets.empty() ? nullptr : _mediaAssets.front();
}

std::vector<pf::IRef<GXMediaAsset>> GXMovieTrailerCollection::mediaAssets() const {
    std::lock_guard guard(_lock);
    // Builds a new list under the lock, so a caller can walk it while further trailers are being
    // added.
    return {_mediaAssets.begin(), _mediaAssets.end()};
}

int32_t GXMovieTrailerCollection::count() const {
    std::lock_guard guard(_lock);
    return int32_t(_mediaAssets.size());
}

pf::Ref<GXMediaCollectionType> GXMovieTrailerCollection::collectionType() const {
    return GXMediaCollectionType::movieTrailer();
}

std::optional<std::string> GXMovieTrailerCollection::collectionID() const {
    // Later additions go to the back, so the ID stays that of the trailer added first.
    auto trailer = first();
    return trailer ? trailer->assetID() : std::nullopt;
}

std::optional<std::string> GXMovieTrailerCollection::title() const {
    auto trailer = first();
    return trailer ? trailer->title() : std::nullopt;
}

std::optional<std::string> GXMovieTrailerCollection::titleForSorting() const {
    auto trailer = first();
    return trailer ? trailer->titleForSorting() : std::nullopt;
}

std::optional<std::string> GXMovieTrailerCollection::artist() const {
    auto trailer = first();
    return trailer ? trailer->artist() : std::nullopt;
}

std::optional<std::string> GXMovieTrailerCollection::artistForSorting() const {
    auto trailer = first();
    return trailer ? trailer->artistForSorting() : std::nullopt;
}

int32_t GXMovieTrailerCollection::duration() const {
    auto trailer = first();
    return trailer ? trailer->duration() : 0;
}

pf::Ref<GXMediaType> GXMovieTrailerCollection::mediaType() const {
    auto trailer = first();
    // An empty collection still reports the trailer type, so callers get a type in both cases.
    return trailer ? trailer->mediaType() : GXMediaType::movieTrailer();
}

bool GXMovieTrailerCollection::isLocal() const {
    auto trailer = first();
    return trailer && trailer->isLocal();
}

pf::Value GXMovieTrailerCollection::primaryGenre() const {
    auto trailer = first();
    return trailer ? trailer->primaryGenre() : pf::Value();
}

pf::Ref<KRXImage> GXMovieTrailerCollection::coverArt() const {
    auto trailer = first();
    return trailer ? trailer->coverArt() : nullptr;
}

bool GXMovieTrailerCollection::hasCoverArt() const {
    auto trailer = first();
    return trailer && trailer->hasCoverArt();
}
