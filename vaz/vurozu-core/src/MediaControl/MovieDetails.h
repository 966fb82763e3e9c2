#pragma once

#include "platform/base/Value.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace duzuraz::mediacontrol {

class MovieHeaderDownloader;

// What is known of one opened title on its way to the player: the playlists handed out (each
// key with the downloadable id it stands for), the master playlist and its URL, the subtitle
// tracks offered, and the header downloads of the title. Made per open, filled while the master
// playlist is built, read by whoever answers the player's playlist requests; any thread.
class MovieDetails {
public:
    // The keys of the entries not named by a playlist key.
    static constexpr const char* kUsedSubtitleTracks = "usedSubtitleTracks";
    static constexpr const char* kNoUsedSubtitleTracks = "noUsedSubtitleTracks";
    static constexpr const char* kUrl = "url";
    static constexpr const char* kAudio = "audio";
    static constexpr const char* kDefaultTrackCombinations = "defaultTrackCombinations";
    static constexpr const char* kBookmark = "bookmark";
    static constexpr const char* kWatchedDate = "watchedDate";

    // Null when absent.
    pf::Value objectForKey(std::string_view key) const;
    bool containsKey(std::string_view key) const;
    void setObjectForKey(pf::Value value, std::string_view key);
    // Stores only when nothing is there yet; true when it stored.
    bool setObjectForKeyIfAbsent(pf::Value value, std::string_view key);
    // A copy of every entry.
    pf::Value snapshot() const;

    std::shared_ptr<MovieHeaderDownloader> movieDownloader() const;
    void setMovieDownloader(std::shared_ptr<MovieHeaderDownloader> downloader);

private:
    mutable std::mutex mMutex;
    pf::Value mEntries = pf::Value::dictionary();
    std::shared_ptr<MovieHeaderDownloader> mMovieDownloader;
};

}  // namespace duzuraz::mediacontrol
