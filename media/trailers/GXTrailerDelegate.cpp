/*
 * Builds trailers from the elements of one feed and hands each to the provider when its movieinfo
 * element ends. The base class forms a selector from the element name, and two tables map it to a
 * member function. In between, _movieTrailer is the trailer being filled; it is null outside a
 * movie and once a movie is rejected, and the handlers then ignore the movie's remaining elements.
 * Names inside cast and genre pass through one shared list.
 */
#include "media/trailers/GXTrailerDelegate.h"

#include "media/model/GXGenre.h"
#include "media/trailers/GXMovieTrailer.h"
#include "media/trailers/GXMovieTrailersProvider.h"
#include "ui/core/foundation/GXResolution.h"

#include <map>
#include <mutex>

namespace {

using StartHandler = void (GXTrailerDelegate::*)(const pf::Value&);
using EndHandler = void (GXTrailerDelegate::*)();

// The only handlers a feed's element names can reach.
const std::map<std::string, StartHandler>& startHandlers() {
    // Keys must match the base class's spelling to the letter: element "cast" becomes
    // "startCastWithAttributes:", with the colon. A new element needs its handler entered here or
    // in the end table.
    static const std::map<std::string, StartHandler> table = {
        {"startMovieinfoWithAttributes:", &GXTrailerDelegate::startMovieinfoWithAttributes},
        {"startCastWithAttributes:", &GXTrailerDelegate::startCastWithAttributes},
        {"startGenreWithAttributes:", &GXTrailerDelegate::startGenreWithAttributes},
    };
    return table;
}

const std::map<std::string, EndHandler>& endHandlers() {
    static const std::map<std::string, EndHandler> table = {
        {"endMovieinfo", &GXTrailerDelegate::endMovieinfo},   {"endTitle", &GXTrailerDelegate::endTitle},
        {"endRuntime", &GXTrailerDelegate::endRuntime},       {"endRating", &GXTrailerDelegate::endRating},
        {"endStudio", &GXTrailerDelegate::endStudio},         {"endPostdate", &GXTrailerDelegate::endPostdate},
        {"endReleasedate", &GXTrailerDelegate::endReleasedate}, {"endCopyright", &GXTrailerDelegate::endCopyright},
        {"endDirector", &GXTrailerDelegate::endDirector},     {"endDescription", &GXTrailerDelegate::endDescription},
        {"endName", &GXTrailerDelegate::endName},             {"endCast", &GXTrailerDelegate::endCast},
        {"endGenre", &GXTrailerDelegate::endGenre},           {"endLocation", &GXTrailerDelegate::endLocation},
        {"endXlarge", &GXTrailerDelegate::endXlarge},         {"endPoster", &GXTrailerDelegate::endPoster},
        {"endLarge", &GXTrailerDelegate::endLarge},
    };
    return table;
}

}  // namespace

GXTrailerDelegate::GXTrailerDelegate(pf::Ref<GXMovieTrailersProvider> provider, pf::Ref<GXResolution> resolution)
    : _provider(std::move(provider)), _resolution(std::move(resolution)) {}

GXTrailerDelegate::~GXTrailerDelegate() = default;

pf::Ref<GXTrailerDelegate> GXTrailerDelegate::initWithMediaProviderResolution(pf::Ref<GXMovieTrailersProvider> provider,
                                                                              pf::Ref<GXResolution> resolution) {
    return pf::make<GXTrailerDelegate>(std::move(provider), std::move(resolution));
}

bool GXTrailerDelegate::performStartSelector(const std::string& selector, const pf::Value& attributes) {
    auto handler = startHandlers().find(selector);
    // An unlisted element is normal, not an error; the base class ignores the result and goes on.
    if (handler == startHandlers().end()) return false;
    (this->*handler->second)(attributes);
    return true;
}

bool GXTrailerDelegate::performEndSelector(const std::string& selector) {
    auto handler = endHandlers().find(selector);
    if (handler == endHandlers().end()) return false;
    (this->*handler->second)();
    return true;
}

std::optional<std::string> GXTrailerDelegate::text() const {
    std::optional<std::string> gathered = characters();
    // Treats empty text as missing, so an element without content cannot store an empty string.
    if (gathered && gathered->empty()) return std::nullopt;
    return gathered;
}

// For optional fields: without text the key is left as it is and the movie is kept, unlike title,
// description and large, where missing text rejects it.
void GXTrailerDelegate::setText(const char* key) {
    if (!_movieTrailer) return;
    if (auto gathered = text()) _movieTrailer->setObjectForKey(*gathered, key);
}

void GXTrailerDelegate::startMovieinfoWithAttributes(const pf::Value& attributes) {
    // Cleared before the ID is checked, so a movieinfo without a string ID is skipped whole and
    // cannot write into the movie before it.
    _movieTrailer = nullptr;
    const pf::Value& identifier = attributes["id"];
    if (!identifier.isString()) return;
    _movieTrailer = GXMovieTrailer::movieTrailerFromMediaProvider(_provider);
    // The resolution comes from the feed, not from the element: all trailers read by one delegate
    // carry the same one.
    _movieTrailer->setObjectForKey(pf::Value(_resolution), "resolution");
    _movieTrailer->setObjectForKey(identifier, "id");
}

void GXTrailerDelegate::endMovieinfo() {
    // A movie rejected by one of its elements ends here without reaching the provider, and parsing
    // goes on with the next.
    if (!_movieTrailer) return;
    pf::Ref<GXMovieTrailer> trailer = std::move(_movieTrailer);
    bool accepted;
    {
        // A concurrent unload waits for the hand-over and makes later ones fail.
        std::lock_guard guard(_provider->providerLock());
        accepted = _provider->_addMediaAsset(trailer);
    }
    // A refusal stops the whole feed, not just this movie: once the provider has left the loading
    // status, further trailers would be refused too.
    if (!accepted && _parser) _parser->abortParsing();
}

void GXTrailerDelegate::endTitle() {
    // The first title wins; a later title element, even an empty one, neither replaces it nor
    // rejects the movie.
    if (!_movieTrailer || _movieTrailer->title()) return;
    if (auto gathered = text()) _movieTrailer->setObjectForKey(*gathered, "title");
    else _movieTrailer = nullptr;
}

void GXTrailerDelegate::endRuntime() { setText("duration"); }
void GXTrailerDelegate::endRating() { setText("rating"); }
void GXTrailerDelegate::endStudio() { setText("studio"); }
void GXTrailerDelegate::endPostdate() { setText("postdate"); }
void GXTrailerDelegate::endReleasedate() { setText("releasedate"); }
void GXTrailerDelegate::endCopyright() { setText("copyright"); }
void GXTrailerDelegate::endDirector() { setText("director"); }

void GXTrailerDelegate::endDescription() {
    if (!_movieTrailer) return;
    if (auto gathered = text()) _movieTrailer->setObjectForKey(*gathered, "description");
    else _movieTrailer = nullptr;
}

// Cast and genre share the list, so each must start by emptying it; otherwise the genres would
// begin with the actors' names.
void GXTrailerDelegate::startCastWithAttributes(const pf::Value&) { _elementCollection.clear(); }
void GXTrailerDelegate::startGenreWithAttributes(const pf::Value&) { _elementCollection.clear(); }

void GXTrailerDelegate::endName() {
    if (!_movieTrailer) return;
    if (auto gathered = text()) _elementCollection.push_back(*gathered);
}

void GXTrailerDelegate::endCast() {
    if (!_movieTrailer) return;
    pf::Value names = pf::Value::array();
    for (const auto& name : _elementCollection) names.append(name);
    // Stored even when no name was found, as an empty array.
    _movieTrailer->setObjectForKey(names, "cast");
}

void GXTrailerDelegate::endGenre() {
    if (!_movieTrailer) return;
    pf::Value genres = pf::Value::array();
    for (const auto& name : _elementCollection) {
        pf::Ref<GXGenre> genre = GXGenre::typeForString(name);
        // A name that maps to the unknown genre gets a genre built from the name itself, so the
        // feed's wording is kept.
        if (genre == GXGenre::unknown()) genre = GXGenre::initWithString(name);
        genres.append(pf::Value(genre));
    }
    _movieTrailer->setObjectForKey(genres, "genre");
}

void GXTrailerDelegate::endLocation() { setText("previewURL"); }
// Writes the same key as location: if both carry text, the one that ends later wins, and an empty
// one leaves the other's value.
void GXTrailerDelegate::endXlarge() { setText("previewURL"); }

void GXTrailerDelegate::endPoster() {
    if (!_movieTrailer) return;
    // Checked when the poster element ends, so the preview address must have been stored by then,
    // or the movie is dropped.
    if (!_movieTrailer->previewURL()) _movieTrailer = nullptr;
}

void GXTrailerDelegate::endLarge() {
    if (!_movieTrailer) return;
    if (auto gathered = text()) _movieTrailer->setObjectForKey(*gathered, "mediaURL");
    else _movieTrailer = nullptr;
}
