/*
 * Keeps the entries and the header downloader of one title behind a single mutex, so each call is
 * atomic by itself but two calls in a row are not.
 */
#include "vaz/vurozu-core/src/MediaControl/MovieDetails.h"

namespace duzuraz::mediacontrol {

pf::Value MovieDetails::objectForKey(std::string_view key) const {
    std::lock_guard guard(mMutex);
    return mEntries[key];
}

bool MovieDetails::containsKey(std::string_view key) const {
    std::lock_guard guard(mMutex);
    return mEntries.containsKey(key);
}

void MovieDetails::setObjectForKey(pf::Value value, std::string_view key) {
    std::lock_guard guard(mMutex);
    mEntries.setObjectForKey(std::move(value), key);
}

// The test and the store share one lock, so of several threads offering the same key exactly one
// gets true and its value stays.
bool MovieDetails::setObjectForKeyIfAbsent(pf::Value value, std::string_view key) {
    std::lock_guard guard(mMutex);
    if (mEntries.containsKey(key)) return false;
    mEntries.setObjectForKey(std::move(value), key);
    return true;
}

pf::Value MovieDetails::snapshot() const {
    std::lock_guard guard(mMutex);
    return pf::Value(mEntries.dictionaryValue());
}

// The caller gets a share of the downloader, which therefore outlives a later setMovieDownloader
// for as long as the caller holds it.
std::shared_ptr<MovieHeaderDownloader> MovieDetails::movieDownloader() const {
    std::lock_guard guard(mMutex);
    return mMovieDownloader;
}

void MovieDetails::setMovieDownloader(std::shared_ptr<MovieHeaderDownloader> downloader) {
    std::lock_guard guard(mMutex);
    mMovieDownloader = std::move(downloader);
}

}  // namespace duzuraz::mediacontrol
