/*
 * Fills a data library with songs, videos and playlists built by fixed rules, and keeps a record
 * of each so that tests can compare what they read back. `fill` makes the record along with the
 * songs; `addVideos` is called on a record and appends to it, so a second call adds all the videos
 * again. Items go in before playlists, because a playlist is made from the IDs the library
 * returns. Songs depend only on the track count, while the videos' dates are set relative to the
 * current time.
 */
#include "tests/sharing/DAAPLibraryFixture.h"

#include "platform/services/KRXDataLibrary.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/foundation/Clock.h"
#include "platform/services/KRXDataType.h"

#include <algorithm>
#include <cstdio>
#include <tuple>

namespace shtest {

namespace {

// The format must take exactly one int. The result is cut at 63 characters, and numbers wider than
// the padding keep their digits: "Song %03d" gives "Song 001" and "Song 1000".
std::string numbered(const char* format, int n) {
    char text[64];
    std::snprintf(text, sizeof text, format, n);
    return text;
}

}  // namespace

DAAPLibraryFixture DAAPLibraryFixture::fill(KRXDataLibrary& library, int tracks) {
    DAAPLibraryFixture made;
    // Never below 1, because both are used as divisors in the loop: 5 tracks give 5 / 10 = 0
    // artists without the limit. 60 tracks make 6 artists and 10 albums.
    const int artists = std::max(1, tracks / 10), albums = std::max(1, tracks / 6);
    std::vector<int64_t> blue, firstTwenty, everyThird;
    for (int i = 0; i < tracks; ++i) {
        Track track;
        // Every seventh title starts with "Blue", from the first on: "Blue Song 001", "Song 002",
        // then "Blue Song 008".
        track.title = numbered(i % 7 == 0 ? "Blue Song %03d" : "Song %03d", i + 1);
        track.artist = numbered("Artist %02d", i % artists + 1);
        track.album = numbered("Album %02d", i % albums + 1);
        // Runs from 180 to 299 seconds and then repeats. The record keeps milliseconds while the
        // library gets seconds, so track 6 is 185000 here and 185.0 there.
        track.durationMilliseconds = (180 + i % 120) * 1000;
        // Counts 1 to 12 over all tracks, not within an album: with 60 tracks, "Album 01" holds
        // numbers 1, 11, 9 and so on.
        track.trackNumber = i % 12 + 1;
        pf::Value properties = pf::Value::dictionary({
            {kKRXDataPropertyName, track.title},
            {kKRXDataPropertyArtistName, track.artist},
            {kKRXDataPropertyCollectionName, track.album},
            {kKRXDataPropertyGenre, i % 2 ? "Jazz" : "Rock"},
            {kKRXDataPropertyDuration, double(track.durationMilliseconds) / 1000},
            {kKRXDataPropertyTrackNumber, int64_t(track.trackNumber)},
            {kKRXDataPropertyAlbumIDForItem, int64_t(i % albums + 1)},
            {kKRXDataPropertyArtistIDForMedia, int64_t(i % artists + 1)},
            {kKRXDataPropertyMediaType, kKRXDataTypeSong},
        });
        // Only tracks 1, 51, 101 and so on have artwork; the others get no identifier at all.
        if (i % 50 == 0) {
            track.artworkID = numbered("art-%03d", i + 1);
            properties.setObjectForKey(track.artworkID, kKRXDataPropertyArtworkIdentifier);
        }
        // The properties are moved into the library, so they have to be complete by now.
        track.id = library.addItem(std::move(properties));
        if (i % 7 == 0) blue.push_back(track.id);
        if (i < 20) firstTwenty.push_back(track.id);
        // The lists overlap: the first track is in all three, and the 22nd (i = 21) is in the blue
        // and every-third ones only.
        if (i % 3 == 0) everyThird.push_back(track.id);
        made.tracks.push_back(std::move(track));
    }
    for (auto& [name, members] : std::vector<std::pair<std::string, std::vector<int64_t>>>{
             {"Blue Songs", blue}, {"First Twenty", firstTwenty}, {"Every Third", everyThird}}) {
        // The size must be taken before the members are moved into the library on the next
        // statement.
        made.playlists.push_back({name, members.size()});
        (void)library.addPlaylist(pf::Value::dictionary({{kKRXDataPropertyName, name}}), std::move(members));
    }
    return made;
}

void DAAPLibraryFixture::addVideos(KRXDataLibrary& library) {
    // Taken once, so all dates below are measured from the same moment.
    const pf::Date now = pf::Clock::currentDate();
    constexpr double kDay = 86400;
    struct Made {
        const char* title;
        pf::Ref<KRXDataType> type;
        pf::Value::Dictionary extra;
    };
    // "Night Train" was rented a day ago for 30 days and has not been started. "Storm Watch" was
    // started an hour ago with two days to finish, so 47 hours are left. Both are therefore still
    // running whenever the tests are run.
    const std::vector<Made> made = {
        {"Harbour Lights", kKRXDataTypeMovie, {{kKRXDataPropertyGenre, "Drama"}, {kKRXDataPropertyIsHD, true}}},
        {"The Long Road", kKRXDataTypeMovie,
         {{kKRXDataPropertyGenre, "Drama"}, {kKRXDataPropertyHasBeenPlayed, true}, {kKRXDataPropertyUserPlayCount, 1}}},
        {"Quiet Water", kKRXDataTypeMovie, {}},
        {"Birthday by the Sea", kKRXDataTypeHomeVideo, {}},
        {"Night Train", kKRXDataTypeMovieRental,
         {{kKRXDataPropertyRentalStartDate, now.dateByAddingTimeInterval(-kDay)},
          {kKRXDataPropertyRentalDurationSeconds, 30 * kDay}}},
        {"Storm Watch", kKRXDataTypeTVShowRental,
         {{kKRXDataPropertyShowName, "Coastguard"}, {kKRXDataPropertySeasonNumber, 1},
          {kKRXDataPropertyEpisodeNumber, 4}, {kKRXDataPropertyRentalStartDate, now.dateByAddingTimeInterval(-kDay)},
          {kKRXDataPropertyRentalDurationSeconds, 30 * kDay},
          {kKRXDataPropertyRentalPlaybackStartDate, now.dateByAddingTimeInterval(-3600)},
          {kKRXDataPropertyRentalPlaybackDurationSeconds, 2 * kDay}}},
        {"The Lamp Room", kKRXDataTypeTVShow,
         {{kKRXDataPropertyShowName, "Keepers"}, {kKRXDataPropertySeasonNumber, 1}, {kKRXDataPropertyEpisodeNumber, 1}}},
        {"Fog Bank", kKRXDataTypeTVShow,
         {{kKRXDataPropertyShowName, "Keepers"}, {kKRXDataPropertySeasonNumber, 1}, {kKRXDataPropertyEpisodeNumber, 2}}},
        {"Pilot", kKRXDataTypeTVShow,
         {{kKRXDataPropertyShowName, "Tidewater"}, {kKRXDataPropertySeasonNumber, 1}, {kKRXDataPropertyEpisodeNumber, 1}}},
        {"Tide Tables", kKRXDataTypePodcast, {{kKRXDataPropertyShowName, "Sea Notes"}}},
    };
    // Shows and show rentals are grouped by album, as a library keeps a show's episodes.
    std::vector<std::string> shows;
    // IDs follow the order in which shows first appear: Coastguard 9000, Keepers 9001, Tidewater
    // 9002, Sea Notes 9003. Both Keepers episodes share one. They stay apart from the song albums,
    // numbered from 1, as long as there are fewer than 54000 tracks.
    auto albumOf = [&](const std::string& show) {
        auto at = std::find(shows.begin(), shows.end(), show);
        if (at == shows.end()) at = shows.insert(shows.end(), show);
        return int64_t(9000 + (at - shows.begin()));
    };
    std::vector<int64_t> movies, tvShows, rentals, podcasts;
    for (const Made& video : made) {
        pf::Value properties = pf::Value::dictionary({{kKRXDataPropertyName, video.title},
                                                      {kKRXDataPropertyMediaType, video.type},
                                                      {kKRXDataPropertyDuration, 2700.0},
                                                      {kKRXDataPropertyDateAdded, now.dateByAddingTimeInterval(-2 * kDay)}});
        // Applied after the common values, so an entry's own value would win over a common one
        // with the same key.
        for (const auto& [key, value] : video.extra) properties.setObjectForKey(value, key);
        // Copied out before the properties are moved away. It is empty for films and the home
        // video, which then get no album; the podcast has a show and is grouped too.
        const std::string show = properties[kKRXDataPropertyShowName].stringValue();
        if (!show.empty()) {
            properties.setObjectForKey(show, kKRXDataPropertyCollectionName);
            properties.setObjectForKey(albumOf(show), kKRXDataPropertyAlbumIDForItem);
        }
        const int64_t id = library.addItem(std::move(properties));
        videos.push_back({id, video.title, show, video.type->name()});
        if (video.type == kKRXDataTypeMovie || video.type == kKRXDataTypeHomeVideo) movies.push_back(id);
        if (video.type == kKRXDataTypeTVShow) tvShows.push_back(id);
        // The rented episode goes here and not under TV shows, which leaves four movies, three TV
        // shows, two rentals and one podcast.
        if (video.type == kKRXDataTypeMovieRental || video.type == kKRXDataTypeTVShowRental) rentals.push_back(id);
        if (video.type == kKRXDataTypePodcast) podcasts.push_back(id);
    }
    // The special playlists' kinds: podcasts 1, movies 4, TV shows 5, rentals 10.
    for (auto& [name, kind, members] : std::vector<std::tuple<std::string, int64_t, std::vector<int64_t>>>{
             {"Movies", 4, movies}, {"TV Shows", 5, tvShows}, {"Rentals", 10, rentals}, {"Podcasts", 1, podcasts}}) {
        playlists.push_back({name, members.size()});
        (void)library.addPlaylist(pf::Value::dictionary({{kKRXDataPropertyName, name}, {kKRXDataPropertyPlaylistKind, kind}}),
                                  std::move(members));
    }
}

// `kind` is the name of the item's data type, not a playlist's title: "Birthday by the Sea" sits
// in the "Movies" playlist but is recorded under the home video type. Titles come in the order
// they were added, and an unknown kind gives an empty list.
std::vector<std::string> DAAPLibraryFixture::titlesOfKind(const std::string& kind) const {
    std::vector<std::string> titles;
    for (const Video& video : videos)
        if (video.kind == kind) titles.push_back(video.title);
    return titles;
}

}  // namespace shtest
